// The menu's driving settings: steering side, control-type marks and tilt sensitivity.
#include <cstdio>
#include <string>

#include "game/StaticVariables.hpp"
#include "game/StoredKeys.hpp"
#include "menu/Menu.hpp"
#include "platform/ui/Widgets.hpp"
#include "platform/vehicle/CarSettings.hpp"

namespace menu {

namespace {

// An unset button, or one with too few children, is skipped, so a scene may leave out a mark. The
// index must not be negative; the callers pass 0 and 1.
void showChild(const platform::Ref<platform::GameObject>& button, int index, bool shown) {
  platform::GameObject* b = button.get();
  if (!b || index >= b->transform().childCount()) return;
  b->transform().child(index)->gameObject().setActive(shown);
}

void tint(const platform::Ref<platform::ui::Image>& image, const glm::vec4& color) {
  if (platform::ui::Image* i = image.get()) i->color = color;
}

}  // namespace

// Rounding comes before the leading zero is dropped, so 0.96 becomes "1.0" and keeps its digit,
// while -0.5 becomes "-.5".
std::string sensitivityText(float value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(value));
  std::string text = buffer;
  if (text.starts_with("0."))
    text.erase(0, 1);
  else if (text.starts_with("-0."))
    text.erase(1, 1);
  return text;
}

// Passing -1 reloads the stored side without writing it; any other value is stored as given. Both
// ways end in StaticVariables, which Play reads to choose the scene.
void Menu::SteerPositionSettings(int steerPosition) {
  if (steerPosition == -1)
    steerPosition = game::read(world(), game::kSteerPosition);
  else
    game::write(world(), game::kSteerPosition, steerPosition);
  game::StaticVariables::steerPosition = steerPosition;
  // Any other value keeps the marks as they are; Play still takes it as the right-hand side.
  if (steerPosition == 0 || steerPosition == 1) {
    // Each button shows exactly one of its two looks: for 1, the right button shows child 1 and
    // the left one child 0.
    const bool left = steerPosition == 0;
    showChild(imageSteerLeft, 1, left);
    showChild(imageSteerLeft, 0, !left);
    showChild(imageSteerRight, 1, !left);
    showChild(imageSteerRight, 0, left);
  }
}

// Ids are 0 for the sensor, 1 for the buttons and 2 for the wheel, and -1 reloads the stored one.
// An id such as 5 is not stored, sets the wheel and leaves all three images grey. The cast passes
// the id on as the enum's number, so the ids and ControlType must stay in step.
void Menu::CarControlSettings(int controlId) {
  if (controlId == -1)
    controlId = game::read(world(), game::kControl);
  else if (controlId >= 0 && controlId <= 2)
    game::write(world(), game::kControl, controlId);
  // The package steers by the chosen type; an unknown stored value keeps the wheel.
  CarSettings().setControlType(controlId >= 0 && controlId <= 2
                                   ? static_cast<platform::vehicle::ControlType>(controlId)
                                   : platform::vehicle::ControlType::Wheel);
  // All three go grey first, so the previous choice loses its tint without being remembered.
  tint(imageSensor, colorGrey);
  tint(imageButton, colorGrey);
  tint(imageSteer, colorGrey);
  if (controlId == 0) tint(imageSensor, colorGreen);
  if (controlId == 1) tint(imageButton, colorGreen);
  if (controlId == 2) tint(imageSteer, colorGreen);
}

// The slider is set without a notification, so showing the kept value does not count as a change
// by the player.
void Menu::ShowTiltSensitivity() {
  const float kept = CarSettings().tiltSensitivity();
  if (platform::ui::Slider* slider = sliderSensitivity.get()) slider->setValueWithoutNotify(kept);
  if (platform::ui::Label* label = textSliderSensitivityRate.get()) label->text = sensitivityText(kept);
}

// Without a slider there is no value to take, so the settings and the label both stay as they are.
void Menu::ChangeGyroSensitivity() {
  const platform::ui::Slider* slider = sliderSensitivity.get();
  if (!slider) return;
  CarSettings().setTiltSensitivity(slider->value());
  if (platform::ui::Label* label = textSliderSensitivityRate.get())
    label->text = sensitivityText(slider->value());
}

}  // namespace menu
