#pragma once
// What one frame draws, gathered from the world's renderers, cameras and sun by the render system
// (RenderSystem::gatherFrame) and handed to the GL renderer. Holds references to meshes, materials and
// textures, so a frame stays drawable after its objects are gone (the screenshot redraws it).
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/Camera.hpp"
#include "platform/render/Mesh.hpp"

namespace platform {

class Material;

// The light and sky of a scene. Colours as on screen (sRGB), 0..1.
struct Environment {
  glm::vec3 skyZenith{0.18f, 0.40f, 0.80f};
  glm::vec3 skyHorizon{0.70f, 0.81f, 0.93f};
  glm::vec3 groundColor{0.42f, 0.40f, 0.37f};  // light bounced up from the ground
  float ambientIntensity = 0.75f;
  float fogDensity = 0.008f;  // per metre; fog = 1 - exp(-(density x distance)^2), horizon-coloured
  float exposure = 1.0f;
  // The sun used when the scene has no Light: shining along this direction.
  glm::vec3 defaultSunDirection{-0.45f, -0.75f, 0.5f};
  glm::vec3 defaultSunColor{1.0f, 0.95f, 0.86f};
  float defaultSunIntensity = 1.0f;
  // Shadows cover this far in front of the camera, metres.
  float shadowDistance = 40.0f;
  // Width of the soft shadow edge, in shadow-map texels.
  float shadowSoftness = 2.0f;
};

struct DrawItem {
  std::shared_ptr<const Mesh> mesh;
  int subMesh = 0;
  std::shared_ptr<const Material> material;
  glm::mat4 model{1.0f};
  Bounds worldBounds;
  bool castShadows = true;
  bool receiveShadows = true;
  bool transparent = false;
  // Sprites: tint on top of the material's colour and the picture's part of the texture (u0, v0, u1, v1).
  glm::vec4 tint{1.0f};
  glm::vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};
  std::shared_ptr<const class Texture> textureOverride;
};

struct CameraView {
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::vec3 position{0.0f};
  glm::vec3 forward{0.0f, 0.0f, 1.0f};
  float fieldOfView = 60.0f;
  float nearPlane = 0.3f;
  float farPlane = 1000.0f;
  glm::ivec4 viewport{0};  // pixels, from the bottom left
  Camera::Clear clear = Camera::Clear::Sky;
  glm::vec4 background{0.0f};
};

struct SunLight {
  glm::vec3 direction{0.0f, -1.0f, 0.0f};  // the way the light travels, unit length
  glm::vec3 color{1.0f};
  float intensity = 1.0f;
  bool shadows = true;
  float shadowStrength = 0.85f;
};

struct FrameData {
  glm::ivec2 size{1280, 720};
  std::vector<DrawItem> items;
  std::vector<CameraView> cameras;  // in drawing order
  SunLight sun;
  Environment environment;
};

}  // namespace platform
