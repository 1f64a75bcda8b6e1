/*
 * Keeps the list of characters inside the zone from trigger reports and, while calculateClosest is
 * set, picks the nearest one each frame. SetCharacterInteraction freezes that choice for the
 * character using the object, and RemoveCharacterInteraction lets the search run again.
 */
#include "character/InteractiveObject.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "character/CharacterInteraction.hpp"
#include "character/Facing.hpp"

namespace character {

void InteractiveObject::describe(nlohmann::json& out) const {
  out["calculateClosest"] = calculateClosest;
  out["isInterruptable"] = isInterruptable;
  out["available"] = availableCharacterInteractions.size();
}

void InteractiveObject::update() {
  if (calculateClosest) CalculateClosestInteractiveObject();
}

void InteractiveObject::CalculateClosestInteractiveObject() {
  // References to destroyed characters must go first, because the code below dereferences the
  // entries without checking them.
  std::erase_if(availableCharacterInteractions, [](const auto& c) { return !c; });
  if (availableCharacterInteractions.empty()) {
    closestCharacterInteraction = nullptr;
    return;
  }
  const glm::vec3 here = transform().position();
  closestCharacterInteraction = availableCharacterInteractions.front();
  float best = glm::distance(here, closestCharacterInteraction->transform().position());
  for (std::size_t i = 1; i < availableCharacterInteractions.size(); ++i) {
    const float d = glm::distance(here, availableCharacterInteractions[i]->transform().position());
    if (d < best) {
      best = d;
      closestCharacterInteraction = availableCharacterInteractions[i];
    }
  }
}

void InteractiveObject::onTriggerEnter(platform::Collider& other) {
  auto found = other.gameObject().getRef<CharacterInteraction>();
  // A repeated enter report for a listed character adds nothing, so each appears once.
  if (found &&
      std::ranges::find(availableCharacterInteractions, found) == availableCharacterInteractions.end())
    availableCharacterInteractions.push_back(found);
}

void InteractiveObject::onTriggerExit(platform::Collider& other) {
  if (CharacterInteraction* found = other.gameObject().getComponent<CharacterInteraction>())
    std::erase_if(availableCharacterInteractions, [&](const auto& c) { return c.get() == found; });
}

void InteractiveObject::SetCharacterInteraction(CharacterInteraction& interaction) {
  // With the search off, update can neither hand the object to a nearer character nor clear the
  // choice when the list runs empty.
  calculateClosest = false;
  closestCharacterInteraction = platform::refOf(interaction);
}

void InteractiveObject::RemoveCharacterInteraction(CharacterInteraction& interaction) {
  calculateClosest = true;
  // closestCharacterInteraction keeps its value until the next update recomputes it from the
  // remaining entries.
  std::erase_if(availableCharacterInteractions, [&](const auto& c) { return c.get() == &interaction; });
}

}  // namespace character
