/*
 * Draws a gathered frame with OpenGL: the shadow map first, then for each camera the opaque items,
 * the sky and the transparent items, and last the resolve of a multisampled target into the
 * window. init() has to succeed before drawFrame(), and setQuality() may rebuild the targets, the
 * shadow map and the Standard program later. Meshes and textures are uploaded at first use and
 * cached by id behind weak references, which drawFrame() sweeps. Drawing binds through GlState;
 * uploads and quality changes bind directly and then call forget(), so that it does not trust
 * outdated bindings.
 */
#include "platform/render/GlRenderer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Log.hpp"
#include "platform/render/GlApi.hpp"
#include "platform/render/GlProgram.hpp"
#include "platform/render/GlState.hpp"
#include "platform/render/GuiRenderer.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/Shaders.hpp"

namespace platform {

namespace {

// Turns a screen colour into linear light with a plain 2.2 power, so 0.5 becomes about 0.22.
// Negative parts are cut to 0 first, as their power is undefined.
glm::vec3 linear(const glm::vec3& c) {
  return glm::pow(glm::max(c, glm::vec3(0.0f)), glm::vec3(2.2f));
}

// `defines` (whole "#define" lines) go before the fragment shader's text.
GLuint link(const char* vertex, const char* fragment, const char* label, bool common,
            const std::string& defines = {}) {
  // Built at the first call, which therefore needs a current context, and kept for later links. It
  // holds the #version line, which GLSL wants ahead of all other code, so the defines can only
  // follow it.
  static const std::string head = gl::glslHeader(gl::isEs());
  const std::string shared = common ? shaders::kCommon : "";
  return gl::linkProgram(head + vertex, head + defines + shared + fragment, label);
}

// Planes of a view-projection matrix (Gribb and Hartmann), for culling boxes.
struct Frustum {
  // Left, right, bottom, top, near and far, with normals pointing inwards: a point is inside when
  // dot(n, point) + w is not negative. They are not normalised, as only the sign is used.
  std::array<glm::vec4, 6> planes;
  explicit Frustum(const glm::mat4& m) {
    // glm stores columns; after the transpose t[i] is row i of the matrix, which the plane sums
    // need.
    const glm::mat4 t = glm::transpose(m);
    planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  }
  // Tests, for each plane, the box corner that lies farthest along the normal; when even that one
  // is outside, the whole box is. For the plane x >= -5 and a box with max.x = -6 the sum is -1,
  // so the box is dropped. A box near a frustum corner may pass although it is not visible, which
  // costs a draw but loses nothing.
  bool sees(const Bounds& b) const {
    for (const glm::vec4& p : planes) {
      const glm::vec3 n(p);
      const glm::vec3 corner(n.x >= 0 ? b.max.x : b.min.x, n.y >= 0 ? b.max.y : b.min.y,
                             n.z >= 0 ? b.max.z : b.min.z);
      if (glm::dot(n, corner) + p.w < 0.0f) return false;
    }
    return true;
  }
};

// The lit program with its uniform locations, which hold nothing usable until resolve() has run on
// a linked id.
struct StandardProgram {
  GLuint id = 0;
  GLint model, normalMatrix, viewProjection, lightViewProjection, mainTexST, normalBias, color, detail,
      emission, glossiness, metallic, mainTex, shadowMap, shadowOn, shadowTexel, shadowSoftness, shadowTaps,
      shadowStrength, skyAmbient, ambient, camera, fogDensity, transparent, skyZenith, skyHorizon, ground,
      toSun, sunColor, exposure;
  // Locations belong to one linked program, so this runs again after each relink. A uniform the
  // driver removed gives -1, which the glUniform calls ignore.
  void resolve() {
    const auto u = [this](const char* name) { return glGetUniformLocation(id, name); };
    model = u("uModel");
    normalMatrix = u("uNormalMatrix");
    viewProjection = u("uViewProjection");
    lightViewProjection = u("uLightViewProjection");
    mainTexST = u("uMainTexST");
    normalBias = u("uNormalBias");
    color = u("uColor");
    detail = u("uDetail");
    emission = u("uEmission");
    glossiness = u("uGlossiness");
    metallic = u("uMetallic");
    mainTex = u("uMainTex");
    shadowMap = u("uShadowMap");
    shadowOn = u("uShadowOn");
    shadowTexel = u("uShadowTexel");
    shadowSoftness = u("uShadowSoftness");
    shadowTaps = u("uShadowTaps");
    shadowStrength = u("uShadowStrength");
    skyAmbient = u("uSkyAmbient");
    ambient = u("uAmbient");
    camera = u("uCamera");
    fogDensity = u("uFogDensity");
    transparent = u("uTransparent");
    skyZenith = u("uSkyZenith");
    skyHorizon = u("uSkyHorizon");
    ground = u("uGround");
    toSun = u("uToSun");
    sunColor = u("uSunColor");
    exposure = u("uExposure");
  }
};

struct UnlitProgram {
  GLuint id = 0;
  GLint model, viewProjection, mainTexST, color, mainTex, textured;
  void resolve() {
    model = glGetUniformLocation(id, "uModel");
    viewProjection = glGetUniformLocation(id, "uViewProjection");
    mainTexST = glGetUniformLocation(id, "uMainTexST");
    color = glGetUniformLocation(id, "uColor");
    mainTex = glGetUniformLocation(id, "uMainTex");
    textured = glGetUniformLocation(id, "uTextured");
  }
};

struct SkyProgram {
  GLuint id = 0;
  GLint inverseViewProjection, camera, skyZenith, skyHorizon, ground, toSun, sunColor, exposure;
  void resolve() {
    inverseViewProjection = glGetUniformLocation(id, "uInverseViewProjection");
    camera = glGetUniformLocation(id, "uCamera");
    skyZenith = glGetUniformLocation(id, "uSkyZenith");
    skyHorizon = glGetUniformLocation(id, "uSkyHorizon");
    ground = glGetUniformLocation(id, "uGround");
    toSun = glGetUniformLocation(id, "uToSun");
    sunColor = glGetUniformLocation(id, "uSunColor");
    exposure = glGetUniformLocation(id, "uExposure");
  }
};

struct ShadowProgram {
  GLuint id = 0;
  GLint model, lightViewProjection;
  void resolve() {
    model = glGetUniformLocation(id, "uModel");
    lightViewProjection = glGetUniformLocation(id, "uLightViewProjection");
  }
};

// GPU copy of one mesh. The weak reference lets sweep() notice that the mesh is gone without
// keeping it alive; a vao of 0 means there is nothing to draw.
struct GpuMesh {
  std::weak_ptr<const Mesh> source;
  GLuint vao = 0, vbo = 0, ebo = 0;
};

// GPU copy of one texture; `version` is the Texture's version at the last upload, and a difference
// makes texture() upload again under the same name.
struct GpuTexture {
  std::weak_ptr<Texture> source;
  GLuint name = 0;
  std::uint32_t version = 0;
};

}  // namespace

// Holds the GL objects and the state shared by the drawing steps. Its functions and its destructor
// need the GL context to be current.
struct GlRenderer::Impl {
  StandardProgram standard;
  UnlitProgram unlit;
  SkyProgram sky;
  ShadowProgram shadow;
  // A vertex array without attributes for the sky: a core profile does not draw with none bound.
  GLuint emptyVao = 0;
  // One white pixel, bound for items that have no texture.
  GLuint whiteTexture = 0;
  bool anisotropic = false;  // the context filters textures anisotropically

  // Samples per pixel of the scene target; below 2 the scene is drawn straight into the window.
  int msaa = 0;
  // Size the targets were made for; zero makes ensureTargets() build them again.
  glm::ivec2 targetSize{0};
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  GLuint resolveFbo = 0, resolveColor = 0;
  // Set once a direct blit into the window raised an error, and kept, so later frames go straight
  // to the two-step resolve.
  bool directResolveFailed = false;

  // Side of the square shadow map in texels; 0 means shadows are off.
  int shadowSize = 0;
  GLuint shadowFbo = 0, shadowTexture = 0;

  std::unordered_map<std::uint64_t, GpuMesh> meshes;
  std::unordered_map<std::uint64_t, GpuTexture> textures;

  std::unique_ptr<GuiRenderer> gui;
  GlState gl;
  // Written by beginCamera() and read by drawItem(), where it is combined with each item's own
  // receiveShadows.
  bool shadowsThisCamera = false;
  // Per-pixel detail of the quality tier: the filtering of smooth textures and the shadow's samples.
  float anisotropy = 8.0f;
  // Kept within 1..12 by setQuality().
  int shadowTaps = 12;
  // The Standard program's cheaper forms (Shaders.hpp) it was linked with.
  std::string standardDefines;

  // (Re)links the Standard program in its full or its cheaper form; false when it does not link (the
  // program linked before stays).
  bool linkStandard(bool cheapShading) {
    const std::string defines = cheapShading ? "#define CHEAP_SHADING\n" : "";
    // The same form is already linked, so setQuality() can ask each time at no cost.
    if (standard.id && defines == standardDefines) return true;
    const GLuint id = link(shaders::kStandardVertex, shaders::kStandardFragment, "Standard", true, defines);
    // The old program is deleted only after the new one has linked, so a failure leaves a working
    // one in place.
    if (!id) return false;
    if (standard.id) glDeleteProgram(standard.id);
    standard.id = id;
    standard.resolve();
    standardDefines = defines;
    // GlState may still remember the deleted program's name, which GL is free to hand out again.
    gl.forget();
    return true;
  }

  ~Impl() {
    for (auto& [id, m] : meshes) release(m);
    for (auto& [id, t] : textures) glDeleteTextures(1, &t.name);
    releaseTargets();
    if (shadowTexture) glDeleteTextures(1, &shadowTexture);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (whiteTexture) glDeleteTextures(1, &whiteTexture);
    if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
    for (GLuint p : {standard.id, unlit.id, sky.id, shadow.id})
      if (p) glDeleteProgram(p);
  }

  // Entries that were never uploaded hold zeros, which the glDelete calls ignore.
  static void release(GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
  }

  // Works on half-built targets too, since each name is checked; clearing the names and the size
  // prevents a second delete and forces a rebuild.
  void releaseTargets() {
    if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
    if (sceneColor) glDeleteRenderbuffers(1, &sceneColor);
    if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
    if (resolveFbo) glDeleteFramebuffers(1, &resolveFbo);
    if (resolveColor) glDeleteRenderbuffers(1, &resolveColor);
    sceneFbo = sceneColor = sceneDepth = resolveFbo = resolveColor = 0;
    targetSize = glm::ivec2(0);
  }

  // The multisampled scene target; drawn straight into the window when anti-aliasing is off.
  void ensureTargets(glm::ivec2 size) {
    // Nothing to do for an unchanged size, so the targets are built again only after a resize or a
    // quality change.
    if (msaa < 2 || size == targetSize) return;
    releaseTargets();
    targetSize = size;
    glGenFramebuffers(1, &sceneFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glGenRenderbuffers(1, &sceneColor);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaa, GL_RGBA8, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
    glGenRenderbuffers(1, &sceneDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaa, GL_DEPTH_COMPONENT24, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    // On failure msaa becomes 0, and drawFrame(), which picks its target after this call, draws
    // into the window in the same frame.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      log::error("Renderer: no multisampled target; anti-aliasing is off");
      releaseTargets();
      msaa = 0;
    } else {
      // A single-sampled target of the same format and size for the two-step resolve. It needs no
      // depth, as only colour is copied.
      glGenFramebuffers(1, &resolveFbo);
      glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
      glGenRenderbuffers(1, &resolveColor);
      glBindRenderbuffer(GL_RENDERBUFFER, resolveColor);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  // Frees the GPU copies of meshes and textures whose last owner is gone. Draw items own theirs,
  // so nothing in the frame about to be drawn is dropped. erase() returns the next entry, hence
  // the loops without a step.
  void sweep() {
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (it->second.source.expired()) {
        release(it->second);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = textures.begin(); it != textures.end();) {
      if (it->second.source.expired()) {
        glDeleteTextures(1, &it->second.name);
        it = textures.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Returns the GPU copy of a mesh, uploading it at first use. A cached entry is returned without
  // looking at the geometry again. The reference stays valid while other meshes are added, since
  // an unordered_map does not move its elements.
  const GpuMesh& mesh(const std::shared_ptr<const Mesh>& m) {
    auto it = meshes.find(m->id());
    if (it != meshes.end()) return it->second;
    GpuMesh g;
    g.source = m;
    if (m->vertices().empty() && m->triangleCount() > 0) {
      // A draw-only mesh that an earlier renderer uploaded and freed: nothing is left to draw here.
      log::error("Renderer: mesh " + m->name() + " has no geometry left to upload; it is not drawn");
      // The empty entry is cached as well, so the error is logged once and callers skip the mesh
      // by its vao of 0.
      return meshes.emplace(m->id(), g).first->second;
    }
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->vertices().size() * sizeof(Vertex)),
                 m->vertices().data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.ebo);
    // The index buffer binding is stored in the vertex array, so it has to be made while that
    // array is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(m->indices().size() * sizeof(std::uint32_t)), m->indices().data(),
                 GL_STATIC_DRAW);
    // With a buffer bound, GL reads the pointer argument as a byte offset into it.
    const auto offset = [](std::size_t bytes) { return reinterpret_cast<const void*>(bytes); };
    // Locations 0, 1 and 2 carry position, normal and texture coordinates; the vertex shaders have
    // to use the same numbers.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset(offsetof(Vertex, uv)));
    glBindVertexArray(0);
    gl.forget();  // the upload bound its own vertex array
    // The GPU holds a draw-only mesh's geometry now; nothing on this side reads it again.
    if (m->drawOnly()) std::const_pointer_cast<Mesh>(m)->releaseGeometry();
    return meshes.emplace(m->id(), g).first->second;
  }

  // Returns the GL name of a texture, uploading it when it is new or its version has changed. The
  // lookup creates an entry with name 0 for an unknown id, which then takes the upload path.
  GLuint texture(const std::shared_ptr<Texture>& t) {
    auto& g = textures[t->id()];
    if (g.name && g.version == t->version()) return g.name;
    if (!g.name) glGenTextures(1, &g.name);
    g.source = t;
    g.version = t->version();
    glBindTexture(GL_TEXTURE_2D, g.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Pixels released by an earlier renderer are gone: the texture is then made at its size, unfilled.
    const auto& pixels = t->image().rgba;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.empty() ? nullptr : pixels.data());
    // The GPU holds the picture now; a second copy on this side would only take memory.
    t->releasePixels();
    // Wrapping and filtering are set with the upload only, so a change of `wrap` or `smooth` shows
    // at the next one.
    const GLint wrap = t->wrap == Texture::Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (t->smooth) {
      // The mipmaps come from the level just uploaded, so this has to follow glTexImage2D.
      glGenerateMipmap(GL_TEXTURE_2D);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      if (anisotropic) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
    } else {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    gl.forget();  // the upload bound the texture
    return g.name;
  }

  GLuint textureOf(const std::shared_ptr<const Texture>& t) {
    if (!t) return whiteTexture;
    // The cache keeps a weak reference of the mutable texture; draw items hold it alive.
    return texture(std::const_pointer_cast<Texture>(t));
  }

  // Sets the light, sky and fog values that the frame's cameras share. glUniform writes to the
  // program in use, so `p` has to be bound before the call.
  void setFrameUniforms(const StandardProgram& p, const FrameData& f) {
    const Environment& e = f.environment;
    glUniform3fv(p.skyZenith, 1, glm::value_ptr(linear(e.skyZenith)));
    glUniform3fv(p.skyHorizon, 1, glm::value_ptr(linear(e.skyHorizon)));
    glUniform3fv(p.ground, 1, glm::value_ptr(linear(e.groundColor)));
    // The shader gets the direction towards the sun, the reverse of the way the light travels.
    glUniform3fv(p.toSun, 1, glm::value_ptr(-f.sun.direction));
    glUniform3fv(p.sunColor, 1, glm::value_ptr(linear(f.sun.color) * f.sun.intensity * 3.0f));
    glUniform1f(p.exposure, e.exposure);
    // Ambient light from the sky is the mean of the zenith and horizon colours, averaged after
    // both were made linear.
    glUniform3fv(p.skyAmbient, 1, glm::value_ptr((linear(e.skyZenith) + linear(e.skyHorizon)) * 0.5f));
    glUniform1f(p.ambient, e.ambientIntensity * 0.9f);
    glUniform1f(p.fogDensity, e.fogDensity);
  }

  glm::mat4 shadowMatrix(const FrameData& f, const CameraView& cam, float& texelWorld) const {
    // A sphere around the part of the view that gets shadows: its size does not change as the camera
    // turns, and the light's grid is snapped to whole texels, so shadow edges stand still.
    const float distance = std::min(f.environment.shadowDistance, cam.farPlane);
    const float aspect =
        static_cast<float>(std::max(cam.viewport.z, 1)) / static_cast<float>(std::max(cam.viewport.w, 1));
    const float tanY = std::tan(glm::radians(cam.fieldOfView) * 0.5f), tanX = tanY * aspect;
    // Half the diagonal of the view's cross-section at the shadow distance, that is how far its
    // corners lie from the view axis.
    const float farHalfDiagonal = distance * std::sqrt(tanX * tanX + tanY * tanY);
    // The point on the view axis equally far from the eye and from the far corners, which gives
    // the smallest sphere. With distance 40 and a half diagonal of 20 it is (1600 + 400) / 80 =
    // 25, and the radius is 25 as well. For wide views the result would lie beyond the far end, so
    // it stops there and the half diagonal becomes the radius.
    const float centreDepth =
        std::min(distance, (distance * distance + farHalfDiagonal * farHalfDiagonal) / (2.0f * distance));
    const float radius =
        std::sqrt((distance - centreDepth) * (distance - centreDepth) + farHalfDiagonal * farHalfDiagonal);
    glm::vec3 centre = cam.position + cam.forward * centreDepth;
    const glm::vec3 dir = glm::normalize(f.sun.direction);
    // A nearly vertical sun would be parallel to the y axis and leave lookAt without a sideways
    // direction, so z takes over as up.
    const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const float back = radius + 60.0f;  // casters between the sun and the sphere
    // The light's view sits at the world origin, not at the camera. Its axes then stay fixed while
    // the camera moves, and the snapping below works on one unmoving grid.
    glm::mat4 view = glm::lookAtLH(glm::vec3(0.0f), dir, up);
    // World size of one shadow texel: a radius of 47 and a map of 2048 give about 0.046 metres.
    // The caller also uses it for the normal bias.
    texelWorld = 2.0f * radius / static_cast<float>(shadowSize);
    glm::vec3 lightCentre = glm::vec3(view * glm::vec4(centre, 1.0f));
    // Rounds down to a whole texel: with texels of 0.05, 1.23 becomes 1.20. Without it shadow
    // edges would crawl as the camera moves.
    lightCentre.x = std::floor(lightCentre.x / texelWorld) * texelWorld;
    lightCentre.y = std::floor(lightCentre.y / texelWorld) * texelWorld;
    // z grows along the light's travel, so the near side reaches `back` towards the sun and the
    // far side ends at the sphere.
    const glm::mat4 projection =
        glm::orthoLH_NO(lightCentre.x - radius, lightCentre.x + radius, lightCentre.y - radius,
                        lightCentre.y + radius, lightCentre.z - back, lightCentre.z + radius);
    return projection * view;
  }

  // Fills the shadow map with the depth of the casting items as the sun sees them. Transparent
  // items cast nothing.
  void drawShadows(const FrameData& f, const glm::mat4& lightViewProjection, RenderSystem::Stats& stats) {
    gl.bindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    // A scissor or a closed depth mask would limit or block the clear below, so both are reset
    // first.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Both sides of a triangle are drawn, so open, single-sided meshes cast a shadow from either
    // side.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth away from the light, more on steep faces, so that lit surfaces do
    // not shadow themselves.
    glPolygonOffset(1.5f, 3.0f);
    gl.counted(8);  // the viewport, the switches and the offset above
    gl.useProgram(shadow.id);
    glUniformMatrix4fv(shadow.lightViewProjection, 1, GL_FALSE, glm::value_ptr(lightViewProjection));
    const Frustum frustum(lightViewProjection);
    const auto casts = [&](const DrawItem& item) { return item.castShadows && !item.transparent; };
    // There is no step here: `i` jumps to the end of the run found below.
    for (std::size_t i = 0; i < f.items.size();) {
      const DrawItem& item = f.items[i];
      const SubMesh& s = item.mesh->subMeshes()[static_cast<std::size_t>(item.subMesh)];
      // Depth needs no material: the sub-meshes of one renderer (they follow each other in the frame)
      // that lie end to end in the mesh's index list are drawn as one range.
      std::uint32_t count = s.indexCount;
      std::size_t next = i + 1;
      // Extends the run while mesh and model are equal and the next range starts where this one
      // ends: 300 indices from 0 and then 60 from 300 become one draw of 360. An item that does
      // not cast stays a run of one and is skipped below.
      while (next < f.items.size() && casts(item)) {
        const DrawItem& n = f.items[next];
        const SubMesh& ns = n.mesh->subMeshes()[static_cast<std::size_t>(n.subMesh)];
        if (n.mesh != item.mesh || n.model != item.model || !casts(n) ||
            ns.firstIndex != s.firstIndex + count)
          break;
        count += ns.indexCount;
        ++next;
      }
      i = next;
      // The first item's bounds are tested for the whole run, so they have to cover its other
      // sub-meshes too.
      if (!casts(item) || !frustum.sees(item.worldBounds)) continue;
      const GpuMesh& g = mesh(item.mesh);
      if (!g.vao) continue;
      glUniformMatrix4fv(shadow.model, 1, GL_FALSE, glm::value_ptr(item.model));
      gl.bindVertexArray(g.vao);
      // The last argument is an offset in bytes: firstIndex 300 gives 1200.
      glDrawElements(
          GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
          reinterpret_cast<const void*>(static_cast<std::size_t>(s.firstIndex) * sizeof(std::uint32_t)));
      ++stats.shadowDrawCalls;
      stats.shadowTriangles += count / 3;
    }
    // Left on, the offset would shift the depth of the scene drawn next.
    glDisable(GL_POLYGON_OFFSET_FILL);
    gl.counted();
  }

  // Uniforms that stay the same for every draw of one camera, set once per program.
  void beginCamera(const FrameData& f, const glm::mat4& viewProjection, const CameraView& cam, bool shadowsOn,
                   const glm::mat4& lightViewProjection, float texelWorld) {
    // The uniforms below go to the program in use, so each group has to follow its own useProgram.
    gl.useProgram(standard.id);
    setFrameUniforms(standard, f);
    glUniformMatrix4fv(standard.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniformMatrix4fv(standard.lightViewProjection, 1, GL_FALSE, glm::value_ptr(lightViewProjection));
    glUniform3fv(standard.camera, 1, glm::value_ptr(cam.position));
    // Texture units: 0 for the item's picture, bound by drawItem(), and 1 for the shadow map,
    // bound by drawFrame().
    glUniform1i(standard.mainTex, 0);
    glUniform1i(standard.shadowMap, 1);
    // The size is 0 while shadows are off; the limit avoids a division by zero.
    glUniform1f(standard.shadowTexel, 1.0f / static_cast<float>(std::max(shadowSize, 1)));
    glUniform1f(standard.shadowSoftness, f.environment.shadowSoftness);
    glUniform1i(standard.shadowTaps, shadowTaps);
    glUniform1f(standard.shadowStrength, f.sun.shadowStrength);
    // One and a half shadow texels in world units, so the bias grows and shrinks with the
    // resolution of the map. It is 0 in a frame without shadows.
    glUniform1f(standard.normalBias, texelWorld * 1.5f);
    shadowsThisCamera = shadowsOn;
    gl.useProgram(unlit.id);
    glUniformMatrix4fv(unlit.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform1i(unlit.mainTex, 0);
  }

  // Draws one sub-mesh with its material, using the per-camera uniforms that beginCamera() has
  // set. Both passes use it; blending, culling and depth writes are the caller's business.
  void drawItem(const DrawItem& item, RenderSystem::Stats& stats) {
    const Material& m = *item.material;
    // A first use uploads here and binds a vertex array of its own, so the lookup comes before
    // this item's bindings.
    const GpuMesh& g = mesh(item.mesh);
    if (!g.vao) return;
    const SubMesh& s = item.mesh->subMeshes()[static_cast<std::size_t>(item.subMesh)];
    // Texture scale in xy and offset in zw, packed into one uniform.
    const glm::vec4 st(m.mainTextureScale, m.mainTextureOffset);
    // A sprite's own texture wins over the material's.
    const auto& texture =
        item.textureOverride ? item.textureOverride : std::shared_ptr<const Texture>(m.mainTexture());
    gl.bindTexture(0, textureOf(texture));
    // Any shader name other than "Standard" is drawn by the unlit program.
    if (m.shader() == "Standard") {
      gl.useProgram(standard.id);
      glUniform1f(standard.shadowOn, shadowsThisCamera && item.receiveShadows ? 1.0f : 0.0f);
      glUniformMatrix4fv(standard.model, 1, GL_FALSE, glm::value_ptr(item.model));
      // The inverse transpose keeps normals at right angles to the surface when the model is
      // scaled unevenly.
      const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
      glUniformMatrix3fv(standard.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
      glUniform4fv(standard.mainTexST, 1, glm::value_ptr(st));
      // The colours and the tint are multiplied as screen colours, and the product is then made
      // linear. Alpha is coverage, not light, and stays as it is.
      const glm::vec4 c = m.getColor("_Color") * m.getColor("_BaseColor") * item.tint;
      glUniform4f(standard.color, std::pow(std::max(c.r, 0.0f), 2.2f), std::pow(std::max(c.g, 0.0f), 2.2f),
                  std::pow(std::max(c.b, 0.0f), 2.2f), c.a);
      glUniform3fv(standard.detail, 1, glm::value_ptr(linear(glm::vec3(m.getColor("_DetailColor")))));
      glUniform3fv(standard.emission, 1, glm::value_ptr(linear(glm::vec3(m.getColor("_EmissionColor")))));
      glUniform1f(standard.glossiness, m.getFloat("_Glossiness"));
      glUniform1f(standard.metallic, m.getFloat("_Metallic"));
      glUniform1f(standard.transparent, item.transparent ? 1.0f : 0.0f);
    } else {
      gl.useProgram(unlit.id);
      glUniformMatrix4fv(unlit.model, 1, GL_FALSE, glm::value_ptr(item.model));
      glUniform4fv(unlit.mainTexST, 1, glm::value_ptr(st));
      glm::vec4 c = m.getColor("_Color") * item.tint;
      // "Unlit/Color" is a flat opaque colour: its alpha is forced to 1 and the shader's texture
      // switch is turned off.
      if (m.shader() == "Unlit/Color") c.a = 1.0f;
      glUniform4fv(unlit.color, 1, glm::value_ptr(c));
      glUniform1f(unlit.textured, m.shader() == "Unlit/Color" ? 0.0f : 1.0f);
    }
    gl.bindVertexArray(g.vao);
    glDrawElements(
        GL_TRIANGLES, static_cast<GLsizei>(s.indexCount), GL_UNSIGNED_INT,
        reinterpret_cast<const void*>(static_cast<std::size_t>(s.firstIndex) * sizeof(std::uint32_t)));
    ++stats.drawCalls;
    stats.triangles += s.indexCount / 3;
  }

  void drawSky(const FrameData& f, const CameraView& cam, const glm::mat4& viewProjection) {
    gl.useProgram(sky.id);
    const Environment& e = f.environment;
    // The shader gets the inverse so that it can go from screen positions back to world
    // directions.
    glUniformMatrix4fv(sky.inverseViewProjection, 1, GL_FALSE, glm::value_ptr(glm::inverse(viewProjection)));
    glUniform3fv(sky.camera, 1, glm::value_ptr(cam.position));
    glUniform3fv(sky.skyZenith, 1, glm::value_ptr(linear(e.skyZenith)));
    glUniform3fv(sky.skyHorizon, 1, glm::value_ptr(linear(e.skyHorizon)));
    glUniform3fv(sky.ground, 1, glm::value_ptr(linear(e.groundColor)));
    glUniform3fv(sky.toSun, 1, glm::value_ptr(-f.sun.direction));
    glUniform3fv(sky.sunColor, 1, glm::value_ptr(linear(f.sun.color) * f.sun.intensity * 3.0f));
    glUniform1f(sky.exposure, e.exposure);
    gl.bindVertexArray(emptyVao);
    // Three vertices without any buffer, so nothing needs uploading for the sky.
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
// Defined here because deleting the unique_ptr's Impl needs the complete type.
GlRenderer::~GlRenderer() = default;

// Links the four programs, makes the helper objects and applies the quality settings. False when a
// program does not link; what was made by then is freed by the destructor.
bool GlRenderer::init(int msaaSamples, int shadowMapSize, float anisotropy, int shadowTaps,
                      bool cheapShading) {
  Impl& r = *impl_;
  r.linkStandard(cheapShading);
  r.unlit.id = link(shaders::kUnlitVertex, shaders::kUnlitFragment, "Unlit", false);
  r.sky.id = link(shaders::kSkyVertex, shaders::kSkyFragment, "Sky", true);
  r.shadow.id = link(shaders::kShadowVertex, shaders::kShadowFragment, "Shadow", false);
  if (!r.standard.id || !r.unlit.id || !r.sky.id || !r.shadow.id) return false;
  // Standard is missing here because linkStandard() has resolved it already.
  r.unlit.resolve();
  r.sky.resolve();
  r.shadow.resolve();
  glGenVertexArrays(1, &r.emptyVao);

  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &r.whiteTexture);
  glBindTexture(GL_TEXTURE_2D, r.whiteTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  // Asks for the same Standard form again, which returns at once, and builds the shadow map and
  // the sample count.
  setQuality(msaaSamples, shadowMapSize, anisotropy, shadowTaps, cheapShading);
  return true;
}

// Applies a quality tier, at start-up or between frames. The shadow map is rebuilt here, while the
// multisampled target is only dropped and comes back with the next frame.
void GlRenderer::setQuality(int msaaSamples, int shadowMapSize, float anisotropy, int shadowTaps,
                            bool cheapShading) {
  Impl& r = *impl_;
  r.shadowTaps = std::clamp(shadowTaps, 1, 12);
  if (!r.linkStandard(cheapShading))
    log::error("Renderer: the tier's Standard shader did not link; the one before stays");
  r.anisotropy = std::max(1.0f, anisotropy);
  r.anisotropic = gl::hasExtension("GL_EXT_texture_filter_anisotropic");
  // Textures already uploaded are updated here; later uploads read the new value in texture().
  if (r.anisotropic)
    for (auto& [id, t] : r.textures)
      if (const auto source = t.source.lock(); source && source->smooth) {
        glBindTexture(GL_TEXTURE_2D, t.name);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, r.anisotropy);
      }
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // A request below 2 turns anti-aliasing off, and a larger one is cut to what the driver offers:
  // 8 samples with a maximum of 4 gives 4.
  r.msaa = msaaSamples >= 2 ? std::min(msaaSamples, static_cast<int>(maxSamples)) : 0;
  r.releaseTargets();  // made again at the next frame's size, with the new samples

  if (r.shadowTexture) glDeleteTextures(1, &r.shadowTexture);
  if (r.shadowFbo) glDeleteFramebuffers(1, &r.shadowFbo);
  r.shadowTexture = r.shadowFbo = 0;
  r.shadowSize = 0;
  if (shadowMapSize > 0) {
    r.shadowSize = shadowMapSize;
    glGenTextures(1, &r.shadowTexture);
    glBindTexture(GL_TEXTURE_2D, r.shadowTexture);
    // Unsigned integers: the one type OpenGL ES accepts for a 24-bit depth texture (the desktop does too).
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowMapSize, shadowMapSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a lookup return the result of a depth comparison instead of the depth, as a shadow
    // sampler requires.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &r.shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, r.shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, r.shadowTexture, 0);
    // Depth only; glDrawBuffers is the form both OpenGL 3.3 and OpenGL ES 3.0 have.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      log::error("Renderer: no shadow map; shadows are off");
      // drawFrame() tests this size before it uses the map. The texture and framebuffer stay until
      // the next quality change or the destructor.
      r.shadowSize = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  // The code above bound and deleted objects without telling GlState.
  r.gl.forget();
}

// Blocks until the GPU has completed the commands issued so far.
void GlRenderer::finish() {
  glFinish();
}

// Draws the whole frame into the window and fills `stats` from zero. It sets the GL state it needs
// itself, since other code draws between frames.
void GlRenderer::drawFrame(const FrameData& f, RenderSystem::Stats& stats) {
  Impl& r = *impl_;
  stats = {};
  // ImGui's backend drew since the last frame and left its own bindings.
  r.gl.forget();
  r.gl.resetCount();
  // Uploads bind to whichever unit is active, so the frame starts on unit 0.
  glActiveTexture(GL_TEXTURE0);
  r.sweep();
  r.ensureTargets(f.size);

  // There is one shadow map for all cameras, fitted to the one drawn last.
  const CameraView* shadowCamera = f.cameras.empty() ? nullptr : &f.cameras.back();
  // A frame with nothing that casts (a screen of UI only) neither clears nor draws the shadow map.
  const bool anyCaster = std::any_of(f.items.begin(), f.items.end(), [](const DrawItem& item) {
    return item.castShadows && !item.transparent;
  });
  const bool shadowsOn = r.shadowSize > 0 && f.sun.shadows && shadowCamera && anyCaster;
  float texelWorld = 0.0f;
  glm::mat4 lightViewProjection(1.0f);
  if (shadowsOn) {
    lightViewProjection = r.shadowMatrix(f, *shadowCamera, texelWorld);
    r.drawShadows(f, lightViewProjection, stats);
  }

  // Read after ensureTargets(), which may just have turned anti-aliasing off.
  const GLuint target = r.msaa >= 2 ? r.sceneFbo : 0;
  r.gl.bindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, f.size.x, f.size.y);
  glDisable(GL_SCISSOR_TEST);
  // glClear obeys the write masks, so they are opened before it.
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  r.gl.counted(4);
  // With no camera the player sees the sky colour, not last frame's pixels.
  const glm::vec3 empty = f.environment.skyHorizon;
  glClearColor(empty.r, empty.g, empty.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  r.gl.bindTexture(1, r.shadowTexture);

  // Kept outside the camera loop so that later cameras reuse the memory. The pointers refer into
  // f.items, which does not change during the frame.
  std::vector<const DrawItem*> opaque, transparent;
  for (const CameraView& cam : f.cameras) {
    glViewport(cam.viewport.x, cam.viewport.y, cam.viewport.z, cam.viewport.w);
    // glClear ignores the viewport; the scissor keeps a camera's clear inside its own part of the
    // window.
    glScissor(cam.viewport.x, cam.viewport.y, cam.viewport.z, cam.viewport.w);
    glEnable(GL_SCISSOR_TEST);
    r.gl.counted(3);
    GLbitfield clear = 0;
    if (cam.clear == Camera::Clear::SolidColor) {
      glClearColor(cam.background.r, cam.background.g, cam.background.b, cam.background.a);
      clear |= GL_COLOR_BUFFER_BIT;
    }
    // Sky and DepthOnly clear depth without colour: the sky is painted over the background later,
    // and DepthOnly keeps the earlier cameras' picture.
    if (cam.clear != Camera::Clear::Nothing) clear |= GL_DEPTH_BUFFER_BIT;
    glDepthMask(GL_TRUE);
    if (clear) glClear(clear);

    const glm::mat4 viewProjection = cam.projection * cam.view;
    const Frustum frustum(viewProjection);
    opaque.clear();
    transparent.clear();
    for (const DrawItem& item : f.items) {
      if (!frustum.sees(item.worldBounds)) continue;
      (item.transparent ? transparent : opaque).push_back(&item);
    }
    // Farthest first, by the centre of the bounds, because blending is only right when nearer
    // surfaces go on top. Large or crossing items are ordered by that one point as well.
    std::sort(transparent.begin(), transparent.end(), [&](const DrawItem* a, const DrawItem* b) {
      return glm::distance(cam.position, a->worldBounds.center()) >
             glm::distance(cam.position, b->worldBounds.center());
    });

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The left-handed view turns the meshes' outward (counter-clockwise in a right-handed sense) faces
    // clockwise on screen.
    glFrontFace(GL_CW);
    r.gl.counted(7);  // the depth test, its function, blending, culling and its faces, the depth mask above
    r.beginCamera(f, viewProjection, cam, shadowsOn, lightViewProjection, texelWorld);
    for (const DrawItem* item : opaque) r.drawItem(*item, stats);

    // The sky comes after the opaque items. It writes no depth, so the transparent items are still
    // tested against the opaque ones alone.
    if (cam.clear == Camera::Clear::Sky) {
      glDepthMask(GL_FALSE);
      glDisable(GL_CULL_FACE);
      r.gl.counted(2);
      r.drawSky(f, cam, viewProjection);
    }

    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: 0.5 drawn over 1 gives 0.5
    // + 1 x 0.5 = 1.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent items are still hidden by nearer opaque ones, but without depth writes they do
    // not cut each other out.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    r.gl.counted(4);
    for (const DrawItem* item : transparent) r.drawItem(*item, stats);
    // The next camera's depth clear, and its opaque items, need depth writes on and blending off.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    r.gl.counted(2);
  }
  // The blits below obey the scissor too, and would otherwise copy only the last camera's region.
  glDisable(GL_SCISSOR_TEST);
  r.gl.counted();
  r.gl.bindVertexArray(0);

  if (target) {
    // Resolve the samples into the window. Some drivers refuse a multisampled blit into a window of a
    // different pixel format; then the samples go through a plain target first.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r.sceneFbo);
    if (!r.directResolveFailed) {
      // Empties the queue of older errors, so that the check after the blit sees only the blit's
      // own.
      while (glGetError() != GL_NO_ERROR) {
      }
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      glBlitFramebuffer(0, 0, f.size.x, f.size.y, 0, 0, f.size.x, f.size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      if (glGetError() != GL_NO_ERROR) r.directResolveFailed = true;
    }
    // Also entered in the frame where the direct blit has just failed, so that frame still reaches
    // the window.
    if (r.directResolveFailed) {
      // The first blit merges the samples between targets of equal format; the second copies
      // single samples, where a change of format is allowed.
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, r.resolveFbo);
      glBlitFramebuffer(0, 0, f.size.x, f.size.y, 0, 0, f.size.x, f.size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, r.resolveFbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      glBlitFramebuffer(0, 0, f.size.x, f.size.y, 0, 0, f.size.x, f.size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    r.gl.counted(3);  // the resolve's framebuffers, at the least
  }
  glViewport(0, 0, f.size.x, f.size.y);
  r.gl.counted();
  stats.stateChanges = r.gl.changes();
}

// Gives the GL name for code that draws by name, uploading the texture if needed, and 0 for none.
// The name holds as long as the texture is alive; after that sweep() deletes it.
std::uintptr_t GlRenderer::textureName(const std::shared_ptr<Texture>& texture) {
  if (!texture) return 0;
  return impl_->texture(texture);
}

// Copies the window's back buffer into an image whose first row is the top one. It has to run
// before the buffers are swapped, as their content is undefined afterwards. An empty size gives an
// empty image.
Image GlRenderer::readBackBuffer(glm::ivec2 size) {
  Image image;
  if (size.x <= 0 || size.y <= 0) return image;
  image.width = size.x;
  image.height = size.y;
  const std::size_t row = static_cast<std::size_t>(size.x) * 4;
  std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(size.y));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  // Rows are packed without padding, to match the buffer's row size.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  image.rgba.resize(bottomUp.size());
  // GL returns the bottom row first: with a height of 720, image row 0 is taken from row 719.
  for (int y = 0; y < size.y; ++y)
    std::copy_n(
        bottomUp.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(size.y - 1 - y)), row,
        image.rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)));
  // The window has no alpha worth keeping; a PNG of it should be opaque.
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  return image;
}

bool GlRenderer::initGui() {
  impl_->gui = std::make_unique<GuiRenderer>();
  if (impl_->gui->init()) return true;
  log::error("Renderer: the GUI renderer did not start");
  // Dropped after a failed start, so guiDraw() does nothing instead of using a half-started
  // renderer.
  impl_->gui.reset();
  return false;
}

void GlRenderer::guiDraw() {
  if (impl_->gui) impl_->gui->draw();
}

void GlRenderer::shutdownGui() {
  // Calling this again, or without a GUI, does nothing. It needs the context while a GUI renderer
  // exists, as that one may hold GL objects.
  impl_->gui.reset();
}

}  // namespace platform
