#pragma once
// Something the character can walk to and use: in this game the driver's door of the player's car. The
// script sits on the car object; any trigger collider on that object is the interaction zone, and
// `interactionStartCollider` (a small trigger at the door) is the start trigger: its object's pose is
// where entering begins, and its object is the seat point the character's rig rides on in the car.
//
// Each frame while calculateClosest: the closest character in the zone (distance from this object's
// position to each character's body; ties keep the earlier entry; an empty list gives none). Trigger
// enter and exit reports keep availableCharacterInteractions. Main thread only.
#include <string>
#include <vector>

#include "character/CarDriversSeatVariables.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Handle.hpp"

namespace character {

class CharacterInteraction;

class InteractiveObject : public platform::Behaviour {
 public:
  platform::Ref<platform::Collider> interactionStartCollider;  // the start trigger (scene)
  std::string animatorTriggerStart;  // the character animator's trigger that starts entering (scene)
  CarDriversSeatVariables carDriversSeatVariables;  // (scene)
  std::vector<platform::Ref<CharacterInteraction>> availableCharacterInteractions;
  platform::Ref<CharacterInteraction> closestCharacterInteraction;
  bool calculateClosest = true;
  bool isInterruptable = false;  // the character may get out again (scene)

  void update() override;
  void onTriggerEnter(platform::Collider& other) override;
  void onTriggerExit(platform::Collider& other) override;
  // {"calculateClosest", "isInterruptable", "available": count}
  void describe(nlohmann::json& out) const override;

  // The character that uses this object: stops the closest computation and keeps that character.
  void SetCharacterInteraction(CharacterInteraction& interaction);
  // Starts the closest computation again and forgets the character.
  void RemoveCharacterInteraction(CharacterInteraction& interaction);
  void CalculateClosestInteractiveObject();
};

}  // namespace character
