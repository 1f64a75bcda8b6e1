/*
 * Scales a bay marker by a factor for its parking state, starting from the scale saved when the
 * component was added, so repeated calls never compound.
 */
#include "level/MarkerShape.hpp"

#include "platform/scene/GameObject.hpp"

namespace level {

glm::vec3 markerScale(MarkerState state) {
  switch (state) {
    case MarkerState::Parked:
      return {1.0f, 16.0f, 1.0f};
    case MarkerState::InsideNotParked:
      return {2.5f, 1.0f, 2.5f};
    case MarkerState::Left:
      break;
  }
  return glm::vec3(1.0f);
}

void MarkerShape::apply(platform::GameObject& marker, MarkerState state) {
  MarkerShape* shape = marker.getComponent<MarkerShape>();
  if (!shape) {
    shape = &marker.addComponent<MarkerShape>();
    shape->base_ = marker.transform().localScale();
  }
  // A base height of 0.5 becomes 8 when parked and 0.5 again afterwards.
  marker.transform().setLocalScale(shape->base_ * markerScale(state));
}

}  // namespace level
