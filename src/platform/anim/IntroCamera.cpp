/*
 * Builds a controller of two states: a clip of eased keys from the start pose to the end pose,
 * then a looping clip with a single key that holds the end pose.
 */
#include "platform/anim/IntroCamera.hpp"

#include <cmath>

#include "platform/core/Log.hpp"

namespace platform {

std::shared_ptr<const AnimatorController> makeIntroCameraController(const LocalPose& start,
                                                                    const LocalPose& end, float seconds) {
  // Written as a negation so that NaN is caught as well.
  if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
    log::error("Intro camera: the move needs a positive duration");
    seconds = 0.001f;
  }
  auto move = std::make_shared<AnimationClip>();
  move->name = "StartCamera";
  move->length = seconds;
  PartCurve self;
  // Keys along a smoothstep so the camera eases out of the start pose and into the end pose.
  constexpr int kSteps = 8;
  // The bound is inclusive, giving nine keys, so both the start and the end pose are keyed.
  for (int i = 0; i <= kSteps; ++i) {
    const float f = static_cast<float>(i) / kSteps;
    // Key times stay evenly spaced and only the pose is eased: f = 0.25 gives 0.0625 x 2.5, about
    // 0.156 of the way, and f = 0.5 gives half.
    const float eased = f * f * (3.0f - 2.0f * f);
    self.position.push_back({seconds * f, glm::mix(start.position, end.position, eased)});
    self.rotation.push_back({seconds * f, glm::normalize(glm::slerp(start.rotation, end.rotation, eased))});
  }
  move->curves.push_back(std::move(self));

  auto rest = std::make_shared<AnimationClip>();
  rest->name = "StartCameraEnded";
  rest->length = 1.0f;
  rest->loop = true;
  // The empty part name makes the curve pose the animated object itself.
  rest->curves.push_back({"", {{0.0f, end.position}}, {{0.0f, end.rotation}}});

  auto controller = std::make_shared<AnimatorController>("IntroCamera");
  controller->addState({.name = "startcamera", .motion = Motion::single(move)});
  controller->addState({.name = kIntroCameraEndState, .motion = Motion::single(rest)});
  controller->addTransition("startcamera", kIntroCameraEndState,
                            {.conditions = {}, .hasExitTime = true, .exitTime = 1.0f, .duration = 0.0f});
  return controller;
}

}  // namespace platform
