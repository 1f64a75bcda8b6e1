/*
 * Publishes the counter at awake and copies the stored token balance into its label on enable.
 */
#include "menu/Printtokens.hpp"

#include <memory>
#include <string>

#include "game/StoredKeys.hpp"
#include "platform/ui/Widgets.hpp"

namespace menu {

void Printtokens::awake() {
  instance = platform::Ref<Printtokens>(std::static_pointer_cast<Printtokens>(shared_from_this()));
}

// A balance that changes while the object stays enabled is not picked up here until the next
// enable.
void Printtokens::onEnable() {
  if (platform::ui::Label* label = text.get())
    label->text = std::to_string(game::read(world(), game::kTokenBalance));
}

}  // namespace menu
