#pragma once
// The rate-this-app button: when its object starts it finds the Button on its own object and adds a
// click listener that asks the ad facade of that moment for RateUs(). Without a facade then, the
// button gets no listener and a click does nothing. Main thread only.
#include "platform/scene/Component.hpp"
#include "platform/scene/Handle.hpp"

namespace platform::ui {
class Button;
}

namespace menu {

class RateUS : public platform::Behaviour {
 public:
  platform::Ref<platform::ui::Button> RateUSButton;  // found at start

  void start() override;
};

}  // namespace menu
