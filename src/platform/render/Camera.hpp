#pragma once
// A camera: renders the scene from its object's pose, looking along the object's +z with +y up and +x
// on the right of the screen (left-handed view and projection). Cameras render in order of `depth`
// (lowest first); the first one drawn into a region clears it as `clear` says.
//
// Screen pixels in this header have their origin at the top left of the window, x right, y down, as
// SDL's and ImGui's do.
#include <glm/glm.hpp>

#include "platform/scene/Component.hpp"

namespace platform {

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};

class Camera : public Component {
 public:
  enum class Clear { Sky, SolidColor, DepthOnly, Nothing };

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }

  float fieldOfView = 60.0f;     // vertical, degrees, 1..179
  float nearClipPlane = 0.3f;    // metres, above 0
  float farClipPlane = 1000.0f;  // metres, above near
  float depth = 0.0f;
  Clear clear = Clear::Sky;
  glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  // Part of the window drawn into, as fractions: x, y of the bottom-left corner, width, height.
  glm::vec4 viewport{0.0f, 0.0f, 1.0f, 1.0f};

  // World to view (the camera at the origin looking along +z).
  glm::mat4 viewMatrix() const;
  // View to clip space for a drawing surface of this aspect ratio (width / height).
  glm::mat4 projectionMatrix(float aspect) const;
  // The pixel of a world point and its distance along the view (z, metres; negative = behind).
  glm::vec3 worldToScreenPoint(const glm::vec3& world, glm::ivec2 screenPixels) const;
  // The ray from the camera through a pixel.
  Ray screenPointToRay(glm::vec2 pixel, glm::ivec2 screenPixels) const;

  // {"enabled", "fieldOfView", "near", "far", "depth"}
  void describe(nlohmann::json& out) const override;

 private:
  glm::vec4 viewportPixels(glm::ivec2 screenPixels) const;
  bool enabled_ = true;
};

}  // namespace platform
