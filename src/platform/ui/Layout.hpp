#pragma once
// Rect layout shared by the UI system and RectTransform's on-demand queries (private to platform/ui).
// 2D affine maps are glm::mat3 acting on (x, y, 1).
#include <optional>

#include <glm/glm.hpp>

namespace platform {
class GameObject;
class Transform;
}  // namespace platform

namespace platform::ui {
class RectTransform;
}

namespace platform::ui::layout {

// A node's own space: the map to canvas units and its rect there (x, y of the bottom-left, w, h).
struct Frame {
  glm::mat3 toCanvas{1.0f};
  glm::vec4 rect{0.0f};
};

glm::vec2 canvasSize(glm::ivec2 screenPixels);
Frame canvasFrame(glm::vec2 canvasSize);
// The frame of a child placed by `rect` (nullptr: the parent's frame unchanged) and turned and scaled
// by its Transform.
Frame childFrame(const Frame& parent, const RectTransform* rect, const Transform& transform);
// A Canvas with no Canvas above it.
bool isRootCanvas(const GameObject& object);
// The object's frame, walking up to its root canvas; an object under no canvas is placed in a canvas
// of the reference resolution.
Frame frameOf(const GameObject& object, glm::vec2 canvasSize);

inline glm::vec2 apply(const glm::mat3& m, glm::vec2 p) {
  const glm::vec3 r = m * glm::vec3(p, 1.0f);
  return {r.x, r.y};
}
inline glm::mat3 scaling(glm::vec2 s) {
  glm::mat3 m(1.0f);
  m[0][0] = s.x;
  m[1][1] = s.y;
  return m;
}

}  // namespace platform::ui::layout
