#pragma once
// Stores the publisher's id of this game under "GameId" when its object is created (and writes it to
// the log), so that every start step after it forms the publisher file names with it. Set in the scene.
#include <string>

#include "platform/scene/Component.hpp"

namespace ads {

class GameId : public platform::Behaviour {
 public:
  std::string gameid;

  void awake() override;
};

}  // namespace ads
