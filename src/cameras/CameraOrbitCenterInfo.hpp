#pragma once
// The framing of one orbit centre for the orbit camera (CameraController): where the pivot sits beside
// the centre and where the camera sits in its normal and zoomed views. Data only; set in the scene and
// read by CameraController::ChangeOrbitCenter. Distances in scene units, in the orbit's frames (see
// CameraController.hpp).
#include <glm/vec3.hpp>

#include "platform/scene/Component.hpp"

namespace cameras {

class CameraOrbitCenterInfo : public platform::Behaviour {
 public:
  glm::vec3 closeOffset{0.5f, 0.0f, 0.0f};
  glm::vec3 zoomOffset{0.5f, 0.3f, -2.4f};
  glm::vec3 normalOffset{0.0f, 0.0f, -2.4f};
};

}  // namespace cameras
