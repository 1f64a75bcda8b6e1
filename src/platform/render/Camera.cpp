/*
 * Builds a camera's left-handed view and projection matrices from its object's pose and lens
 * fields, and converts between world points and window pixels. Both conversions use the same
 * matrices over the same pixel rectangle, so one undoes the other, and both flip y between GL's
 * bottom-up rows and the window's top-down ones.
 */
#include "platform/render/Camera.hpp"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "platform/scene/GameObject.hpp"

namespace platform {

glm::mat4 Camera::viewMatrix() const {
  // Rigid part of the pose only: a scaled parent must not squash the view.
  const glm::vec3 eye = transform().position();
  const glm::quat rotation = transform().rotation();
  return glm::lookAtLH(eye, eye + rotation * glm::vec3(0, 0, 1), rotation * glm::vec3(0, 1, 0));
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
  // The lens fields are public and unchecked, so they are limited here: equal near and far planes,
  // for one, would divide by zero.
  const float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
  const float nearPlane = std::max(nearClipPlane, 1e-4f);
  const float farPlane = std::max(farClipPlane, nearPlane * 1.001f);
  return glm::perspectiveLH_NO(glm::radians(fov), std::max(aspect, 1e-4f), nearPlane, farPlane);
}

glm::vec4 Camera::viewportPixels(glm::ivec2 screen) const {
  const glm::vec2 s(screen);
  // At least one pixel each way, as the callers divide by the width and height.
  return {viewport.x * s.x, viewport.y * s.y, std::max(viewport.z * s.x, 1.0f),
          std::max(viewport.w * s.y, 1.0f)};
}

glm::vec3 Camera::worldToScreenPoint(const glm::vec3& world, glm::ivec2 screen) const {
  const glm::vec4 vp = viewportPixels(screen);
  const glm::vec4 viewPos = viewMatrix() * glm::vec4(world, 1.0f);
  const glm::vec4 clip = projectionMatrix(vp.z / vp.w) * viewPos;
  // A point level with the eye has w near 0; the substitute keeps the division finite.
  const float w = std::abs(clip.w) > 1e-8f ? clip.w : 1e-8f;
  const glm::vec2 ndc(clip.x / w, clip.y / w);
  const float xFromLeft = vp.x + (ndc.x * 0.5f + 0.5f) * vp.z;
  const float yFromBottom = vp.y + (ndc.y * 0.5f + 0.5f) * vp.w;
  return {xFromLeft, static_cast<float>(screen.y) - yFromBottom, viewPos.z};
}

Ray Camera::screenPointToRay(glm::vec2 pixel, glm::ivec2 screen) const {
  const glm::vec4 vp = viewportPixels(screen);
  const float yFromBottom = static_cast<float>(screen.y) - pixel.y;
  const glm::vec2 ndc((pixel.x - vp.x) / vp.z * 2.0f - 1.0f, (yFromBottom - vp.y) / vp.w * 2.0f - 1.0f);
  const glm::mat4 inverse = glm::inverse(projectionMatrix(vp.z / vp.w) * viewMatrix());
  // Depths -1 and 1 are the ends of this projection's range, so the ray starts on the near plane,
  // not at the eye.
  glm::vec4 nearPoint = inverse * glm::vec4(ndc, -1.0f, 1.0f);
  glm::vec4 farPoint = inverse * glm::vec4(ndc, 1.0f, 1.0f);
  nearPoint /= nearPoint.w;
  farPoint /= farPoint.w;
  Ray ray;
  ray.origin = glm::vec3(nearPoint);
  ray.direction = glm::normalize(glm::vec3(farPoint - nearPoint));
  return ray;
}

void Camera::describe(nlohmann::json& out) const {
  out["enabled"] = enabled_;
  out["fieldOfView"] = fieldOfView;
  out["near"] = nearClipPlane;
  out["far"] = farClipPlane;
  out["depth"] = depth;
}

}  // namespace platform
