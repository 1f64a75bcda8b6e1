/*
 * Assigns the key names on waking, replacing any set on the component before then.
 */
#include "character/InputManager.hpp"

namespace character {

void InputManager::awake() {
  forward = "w";
  backward = "s";
  right = "d";
  left = "a";
  sprint = "space";
  startInteraction = "e";
  stopInteraction = "q";
}

}  // namespace character
