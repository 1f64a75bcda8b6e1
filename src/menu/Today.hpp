#pragma once
// Today's day of the month (1 to 31, the device's local date), as the daily skip reset reads it.
// Tests (and tools) may set the day the game sees; nullopt goes back to the clock. Main thread only.
#include <optional>

namespace menu {

int todayDayOfMonth();
void setTodayDayOfMonth(std::optional<int> day);

}  // namespace menu
