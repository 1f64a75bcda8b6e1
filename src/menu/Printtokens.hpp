#pragma once
// The skip-token counter: its label shows the stored "tokenBalance" each time its object is enabled.
// The counter created last is `instance` (one per scene that has one); the menu's first-run grant
// writes the label through it. Main thread only.
#include "platform/scene/Component.hpp"
#include "platform/scene/Handle.hpp"

namespace platform::ui {
class Label;
}

namespace menu {

class Printtokens : public platform::Behaviour {
 public:
  platform::Ref<platform::ui::Label> text;  // set in the scene
  // Empty once its object is gone (a scene load).
  static inline platform::Ref<Printtokens> instance;

  void awake() override;
  void onEnable() override;
};

}  // namespace menu
