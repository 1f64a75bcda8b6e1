#pragma once
// The help overlay in the screen's top-left corner, drawn with the immediate-mode GUI. F1 switches
// between one "F1 - show/hide help" button and the full list of key bindings; the buttons do nothing
// when pressed. Each frame the script also locks and hides the pointer while the primary button is
// held, frees it while Escape is held (Escape wins when both are), and reloads the current scene (by
// its build index) when R is pressed.
//
// Rows are 250 x 30 GUI units at x = 0, stacked from y = 0 downward (Gui.hpp's top-left units).
// Cost: a few key reads per frame and at most ten buttons per GUI pass. Main thread only.
#include <memory>
#include <span>
#include <string_view>

#include "platform/scene/Component.hpp"
#include "platform/ui/Gui.hpp"

namespace overlay {

// One button of the overlay: its top edge in GUI units and its text.
struct HelpRow {
  float y = 0.0f;
  std::string_view text;
};

class CGUI : public platform::Behaviour {
 public:
  static constexpr float kRowWidth = 250.0f;
  static constexpr float kRowHeight = 30.0f;

  // The look of the buttons, shared with the scene; empty leaves the GUI's default look.
  std::shared_ptr<const platform::ui::gui::Skin> mySkin;
  // The full list a scene shows instead of the default one, so that it names only keys that work there
  // (rows as above; the texts must outlive the script). Empty: the default list.
  std::span<const HelpRow> sceneHelp;

  void update() override;
  void onGUI() override;
  // {"showHelp", "rows": the texts the next GUI pass draws}
  void describe(nlohmann::json& out) const override;

  bool helpShown() const { return showHelp; }
  // The rows the next GUI pass draws, top to bottom; valid for the life of the program.
  std::span<const HelpRow> rows() const;

 private:
  bool showHelp = false;
};

}  // namespace overlay
