/*
 * Polls the keys each frame and draws a column of help rows. update() flips showHelp, and rows()
 * turns that flag into a list of rows. onGUI() and describe() both take their rows from there, so
 * the drawn and the reported texts agree.
 */
#include "overlay/CGUI.hpp"

#include <array>

#include <nlohmann/json.hpp>

#include "platform/input/Input.hpp"
#include "platform/scene/World.hpp"

namespace overlay {
namespace {

// The tops are 30 apart, equal to kRowHeight, so the rows touch without overlapping; a new row
// needs the next multiple of 30 and a larger array size.
constexpr std::array<HelpRow, 10> kFullHelp{{
    {0.0f, "WASD - move"},
    {30.0f, "E - get in the car"},
    {60.0f, "Q - get out the car"},
    {90.0f, "Space - sprint"},
    {120.0f, "Escape - show cursor"},
    {150.0f, "R - reload level"},
    {180.0f, "In car:"},
    {210.0f, "F - float/land"},
    {240.0f, "Middle mouse - handbrake"},
    {270.0f, "Space - jump"},
}};
constexpr std::array<HelpRow, 1> kCollapsedHelp{{{0.0f, "F1 - show/hide help"}}};

}  // namespace

void CGUI::update() {
  platform::Input& input = platform::Input::of(world());
  if (input.getMouseButton(0)) {
    input.setCursorLockMode(platform::CursorLockMode::Locked);
    input.setCursorVisible(false);
  }
  // After the pointer lock, so that Escape held with the button pressed leaves the pointer free.
  if (input.getKey("escape")) {
    input.setCursorLockMode(platform::CursorLockMode::None);
    input.setCursorVisible(true);
  }
  // With no active scene the key does nothing.
  if (input.getKeyDown("r")) {
    if (const platform::SceneInfo* scene = world().activeScene()) world().loadScene(scene->buildIndex);
  }
  // Reacts to the press and not to the held key, so holding F1 does not make the list flicker.
  if (input.getKeyDown("f1")) showHelp = !showHelp;
}

void CGUI::onGUI() {
  if (mySkin) platform::ui::gui::setSkin(*mySkin);
  for (const HelpRow& row : rows()) {
    // The rows are a reference card: pressing one does nothing.
    platform::ui::gui::button({0.0f, row.y, kRowWidth, kRowHeight}, row.text);
  }
}

void CGUI::describe(nlohmann::json& out) const {
  out["showHelp"] = showHelp;
  nlohmann::json texts = nlohmann::json::array();
  for (const HelpRow& row : rows()) texts.push_back(std::string(row.text));
  out["rows"] = std::move(texts);
}

// sceneHelp replaces only the full list; the collapsed row is the same in every scene.
std::span<const HelpRow> CGUI::rows() const {
  if (showHelp) return sceneHelp.empty() ? std::span<const HelpRow>(kFullHelp) : sceneHelp;
  return kCollapsedHelp;
}

}  // namespace overlay
