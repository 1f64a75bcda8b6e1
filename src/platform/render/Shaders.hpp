/*
 * Holds the GLSL text for four kinds of drawing: lit surfaces, flat-coloured surfaces, the sky,
 * and depth as seen from the light. kCommon must stand before kStandardFragment and kSkyFragment,
 * which call its functions and read uniforms declared only there; the other strings compile
 * without it. No string has a #version line or a default precision, so whatever text goes in front
 * must supply them. The shadow pair and kStandardVertex share uLightViewProjection, so the depth
 * drawn by the one can be compared in the other. Lit surfaces and sky both end in toneMap, which
 * lets fog melt into the horizon without a seam.
 */
#pragma once
// GLSL sources of the GL renderer (internal to platform/render).

namespace platform::shaders {

// Directions passed in must have unit length, or the powers of the dot product and the disc's
// thresholds go wrong; the disc fades in between about 1.9 and 1.3 degrees from the sun. At d.y =
// 0 both branches of skyColor give uSkyHorizon, so the halves meet. Below it the ground takes over
// fast: d.y = -0.1 leaves 0.9^8 = 0.43 of the horizon, d.y = -0.5 only 0.004. toneMap clamps
// before pow, which is undefined for negatives, and its result is gamma encoded, so lighting and
// fog must be finished before it.
inline constexpr const char* kCommon = R"(
uniform vec3 uSkyZenith;
uniform vec3 uSkyHorizon;
uniform vec3 uGround;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform float uExposure;

// The sun's glow around its direction: s^8 and s^96 by repeated squaring, which every GPU (and a
// software renderer above all) does faster than pow's log and exp, with the same result.
vec3 sunGlow(vec3 d) {
  float s = max(dot(d, uToSun), 0.0);
  float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s32 = s16 * s16;
  return uSunColor * (s8 * 0.10 + s32 * s32 * s32 * 0.30);
}

// The sky above the horizon (d.y >= 0), without the sun's disc: what fog fades into.
vec3 skyAbove(vec3 d) {
  return mix(uSkyHorizon, uSkyZenith, sqrt(max(d.y, 0.0))) + sunGlow(d);
}

vec3 skyColor(vec3 d, bool withSunDisc) {
  float up = clamp(d.y, -1.0, 1.0);
  float below = 1.0 + min(up, 0.0);  // (1 + up)^8 below the horizon
  below *= below;
  below *= below;
  below *= below;
  vec3 c = up >= 0.0 ? mix(uSkyHorizon, uSkyZenith, sqrt(max(up, 0.0)))
                     : mix(uSkyHorizon, uGround * 0.55, 1.0 - below);
  c += sunGlow(d);
  if (withSunDisc) c += uSunColor * smoothstep(0.99945, 0.99975, max(dot(d, uToSun), 0.0)) * 12.0;
  return c;
}

vec3 toneMap(vec3 c) {
  c *= uExposure;
  c = clamp((c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);
  return pow(c, vec3(1.0 / 2.2));
}
)";

// The light-space position is taken from a point pushed uNormalBias along the normal, so that a
// surface does not shadow itself; gl_Position uses the point as it is. uMainTexST holds scale in
// xy and offset in zw: a uv of (0.5, 0.5) with (2, 2, 0.25, 0) becomes (1.25, 1). The fragment
// shader flips v after this step, so scale and offset count from the picture's bottom.
inline constexpr const char* kStandardVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform vec4 uMainTexST;
uniform float uNormalBias;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLight;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = normalize(uNormalMatrix * aNormal);
  vUv = aUv * uMainTexST.xy + uMainTexST.zw;
  vLight = uLightViewProjection * vec4(world.xyz + vNormal * uNormalBias, 1.0);
  gl_Position = uViewProjection * world;
}
)";

// The Standard fragment shader's cheaper form for the low quality tier, defined before it:
//   CHEAP_SHADING  the shadow map is read at four points of a fixed square instead of the pattern of
//                  uShadowTaps turned a pixel (whose loop and turn cost a software renderer most), and
//                  glossy surfaces take the sky's mean colour instead of mirroring the sky
inline constexpr const char* kStandardFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLight;
out vec4 fragColor;
uniform vec4 uColor;
uniform vec3 uDetail;
uniform vec3 uEmission;
uniform float uGlossiness;
uniform float uMetallic;
uniform sampler2D uMainTex;
uniform sampler2DShadow uShadowMap;
uniform float uShadowOn;
uniform float uShadowTexel;
uniform float uShadowSoftness;
uniform int uShadowTaps;  // 1 to 12 samples of the pattern below
uniform float uShadowStrength;
uniform vec3 uSkyAmbient;
uniform float uAmbient;
uniform vec3 uCamera;
uniform float uFogDensity;
uniform float uTransparent;

const vec2 kPoisson[12] = vec2[](
  vec2(-0.326, -0.406), vec2(-0.840, -0.074), vec2(-0.696, 0.457), vec2(-0.203, 0.621),
  vec2(0.962, -0.195), vec2(0.473, -0.480), vec2(0.519, 0.767), vec2(0.185, -0.893),
  vec2(0.507, 0.064), vec2(0.896, 0.412), vec2(-0.322, -0.933), vec2(-0.792, -0.598));

float sunVisibility() {
  if (uShadowOn < 0.5) return 1.0;
  vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
  if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
#ifdef CHEAP_SHADING
  // Four filtered lookups a texel apart in a fixed square (each compares four texels): a soft edge
  // without the pattern's turn.
  float d = uShadowTexel;
  float shade = 0.25 * (texture(uShadowMap, vec3(p.xy + vec2(-d, -d), p.z)) +
                        texture(uShadowMap, vec3(p.xy + vec2(d, -d), p.z)) +
                        texture(uShadowMap, vec3(p.xy + vec2(-d, d), p.z)) +
                        texture(uShadowMap, vec3(p.xy + vec2(d, d), p.z)));
#else
  // A per-pixel turn of the sample pattern trades banding for fine noise that the eye smooths out.
  float a = 6.2831853 * fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
  mat2 turn = mat2(cos(a), sin(a), -sin(a), cos(a));
  float radius = uShadowTexel * uShadowSoftness;
  float sum = 0.0;
  for (int i = 0; i < 12; ++i) {
    if (i >= uShadowTaps) break;
    sum += texture(uShadowMap, vec3(p.xy + turn * kPoisson[i] * radius, p.z));
  }
  float shade = sum / float(uShadowTaps);
#endif
  vec2 edge = min(p.xy, 1.0 - p.xy);
  return mix(1.0, shade, clamp(min(edge.x, edge.y) * 25.0, 0.0, 1.0));
}

void main() {
  vec4 tex = texture(uMainTex, vec2(vUv.x, 1.0 - vUv.y));
  vec3 albedo = pow(tex.rgb, vec3(2.2)) * uColor.rgb;
  float alpha = tex.a * uColor.a;
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 toEye = uCamera - vWorld;
  float dist = length(toEye);
  vec3 v = toEye / max(dist, 1e-4);
  float ndl = max(dot(n, uToSun), 0.0);
  // Faces turned from the sun need no shadow lookups.
  float direct = ndl > 0.0 ? ndl * (1.0 - uShadowStrength * (1.0 - sunVisibility())) : 0.0;
  vec3 h = normalize(uToSun + v);
  float ndh = max(dot(n, h), 0.0);
  float ndv = max(dot(n, v), 1e-3);
  float gloss = clamp(uGlossiness, 0.0, 1.0);
  float power = exp2(gloss * 11.0 + 1.0);
  vec3 f0 = mix(vec3(0.04), albedo, clamp(uMetallic, 0.0, 1.0));
  float rim = 1.0 - ndv, rim2 = rim * rim;
  vec3 fresnel = f0 + (1.0 - f0) * (rim2 * rim2 * rim);
  vec3 diffuse = albedo * (1.0 - clamp(uMetallic, 0.0, 1.0));
  vec3 specular = fresnel * ((power + 8.0) / 25.13) * pow(ndh, power) * gloss;
  vec3 ambient = mix(uGround, uSkyAmbient, n.y * 0.5 + 0.5) * uAmbient;
  vec3 color = diffuse * (uSunColor * direct + ambient) + specular * uSunColor * direct;
#ifdef CHEAP_SHADING
  color += uSkyAmbient * fresnel * gloss * gloss * uDetail;
#else
  color += skyColor(reflect(-v, n), false) * fresnel * gloss * gloss * uDetail;
#endif
  color += uEmission;
  vec3 viewRay = -v;
  viewRay.y = max(viewRay.y, 0.0);
  // Fog grows with the square of the distance: the lot stays clear, the far ground melts into the horizon.
  float fogAmount = uFogDensity * dist;
  color = mix(color, skyAbove(normalize(viewRay + vec3(0.0, 0.02, 0.0))), 1.0 - exp(-fogAmount * fogAmount));
  fragColor = vec4(toneMap(color), uTransparent > 0.5 ? alpha : 1.0);
}
)";

// Attribute locations 0 and 2 match kStandardVertex, so one vertex layout serves both. Here the
// matrices are multiplied together before the position, there one after the other, so depths for
// the same point may differ in the last bits: do not rely on an equal-depth test between the two.
inline constexpr const char* kUnlitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform vec4 uMainTexST;
out vec2 vUv;
void main() {
  vUv = aUv * uMainTexST.xy + uMainTexST.zw;
  gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0);
}
)";

// Writes the colour without toneMap, so uColor and the texture are taken as already encoded for
// display, and exposure, sun and fog have no effect. Alpha goes out as computed, where the lit
// shader writes 1 unless uTransparent is set. With uTextured at 0 the sampler is not read.
inline constexpr const char* kUnlitFragment = R"(
in vec2 vUv;
out vec4 fragColor;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform float uTextured;
void main() {
  vec4 c = uColor;
  if (uTextured > 0.5) c *= texture(uMainTex, vec2(vUv.x, 1.0 - vUv.y));
  fragColor = c;
}
)";

// Needs no vertex attributes, just a draw of three vertices: ids 0, 1 and 2 give (-1, -1), (3, -1)
// and (-1, 3), one triangle that covers the whole screen. Depth comes out as exactly 1, the far
// plane, so against a buffer cleared to 1 the depth test must accept equal values; a strict less
// would drop the sky.
inline constexpr const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Turns each pixel back into a view ray: the point on the far plane is brought to world space,
// divided by w, and the camera's position is taken away. The matrix must therefore be the inverse
// of the full view-projection, camera translation included, and uCamera must belong to the same
// view.
inline constexpr const char* kSkyFragment = R"(
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInverseViewProjection;
uniform vec3 uCamera;
void main() {
  vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
  vec3 d = normalize(far.xyz / far.w - uCamera);
  fragColor = vec4(toneMap(skyColor(d, true)), 1.0);
}
)";

// Must get the same uLightViewProjection as kStandardVertex, or the lit pass looks up the wrong
// place in the shadow map. No normal bias is applied here: only the receiving side is shifted.
inline constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * uModel * vec4(aPosition, 1.0); }
)";

// Empty because the depth write needs no shader code, yet OpenGL ES will not link a program
// without a fragment stage. No texture is read, so a caster's alpha does not cut holes in its
// shadow.
inline constexpr const char* kShadowFragment = R"(
void main() {}
)";

}  // namespace platform::shaders
