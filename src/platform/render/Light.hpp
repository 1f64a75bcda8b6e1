#pragma once
// The sun: a directional light shining along its object's +z. The first active, enabled light lights
// the scene and casts the shadows; with none, the render system's environment supplies a default sun.
#include <glm/vec3.hpp>

#include "platform/scene/Component.hpp"

namespace platform {

class Light : public Component {
 public:
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }

  glm::vec3 color{1.0f, 0.95f, 0.86f};  // as on screen, 0..1
  float intensity = 1.0f;               // 1 = the usual midday sun
  bool shadows = true;
  float shadowStrength = 0.85f;  // 0 no darkening .. 1 only ambient light in shadow

  void describe(nlohmann::json& out) const override;

 private:
  bool enabled_ = true;
};

}  // namespace platform
