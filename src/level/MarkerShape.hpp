#pragma once
// The bay markers' shape, which tells the parking state apart without its colour (for a player who
// cannot tell red from green): while the car is parked the markers stand up as posts, 16 times their
// height; while the car is in the bay but not parked they lie as wide discs, 2.5 times their width;
// once the car has left they return to the layout's shape. PlayerCar sets the state together with the
// colour; the component keeps the marker's own scale from the first time it is shaped.
#include <glm/vec3.hpp>

#include "platform/scene/Component.hpp"

namespace platform {
class GameObject;
}

namespace level {

enum class MarkerState { Parked, InsideNotParked, Left };

// The factor on the layout's scale for each state.
glm::vec3 markerScale(MarkerState state);

class MarkerShape : public platform::Component {
 public:
  // Shapes `marker` for `state`, adding the component on its first use.
  static void apply(platform::GameObject& marker, MarkerState state);

 private:
  glm::vec3 base_{1.0f};
};

}  // namespace level
