/*
 * Reports the start of a level through a delayed call: enabling schedules start_analytics by name,
 * and the operations table ties that name to the method, so the string must stay the same in both
 * places.
 */
#include "publisher/ads/starting_analytics.hpp"

#include <string>

#include "game/StaticVariables.hpp"
#include "platform/core/Log.hpp"
#include "publisher/ads/CustomAnalytics.hpp"

namespace ads {

void starting_analytics::onEnable() {
  invoke("start_analytics", 1.0f);
}

void starting_analytics::start_analytics() {
  // With currentLevel 0 the event is "LevlStarted1".
  CustomAnalytics::logDesignEvent(world(),
                                  "LevlStarted" + std::to_string(game::StaticVariables::currentLevel + 1));
  platform::log::info("Level start analytics sent");
}

const platform::OperationTable& starting_analytics::operations() const {
  static const platform::OperationTable table =
      platform::OperationTable().call("start_analytics", &starting_analytics::start_analytics);
  return table;
}

}  // namespace ads
