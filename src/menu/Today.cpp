/*
 * Gives the local day of the month, from the override when one is set and otherwise from the
 * clock.
 */
#include "menu/Today.hpp"

#include <ctime>

namespace menu {

namespace {
std::optional<int> dayOverride;
}

int todayDayOfMonth() {
  if (dayOverride) return *dayOverride;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // A failed conversion counts as the 1st.
  if (!localtime_r(&now, &local)) return 1;
  return local.tm_mday;
}

void setTodayDayOfMonth(std::optional<int> day) {
  dayOverride = day;
}

}  // namespace menu
