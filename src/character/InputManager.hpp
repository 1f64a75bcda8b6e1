#pragma once
// The key bindings of the walking character, on the character's body. The character reads no keys:
// the key codes and the three flags are kept for the scene, and `vertical` is the lean factor of the
// walk (AnimatorMovement), which keeps the value the scene gives it (0 by default). Key codes are key
// names as the input layer knows them ("w", "space").
#include <string>

#include "platform/scene/Component.hpp"
#include "platform/scene/Handle.hpp"

namespace character {

class Character;

class InputManager : public platform::Behaviour {
 public:
  platform::Ref<Character> character;
  std::string forward;
  std::string backward;
  std::string right;
  std::string left;
  std::string sprint;
  std::string startInteraction;
  std::string stopInteraction;
  float vertical = 0.0f;
  float horizontal = 0.0f;
  bool isAim = false;
  bool isMove = false;
  bool isShootHold = false;

  // Sets the key codes: W, S, D, A, Space, E, Q.
  void awake() override;

  float speedMultiplier() const { return speedMultiplyer; }

 private:
  float speedMultiplyer = 0.0f;
};

}  // namespace character
