#pragma once
// The order in which the planner tests the poses along a closing curve.

namespace autopilot {

// Calls test(k) for every k = 0 .. count - 1 once, and stops at the first call that answers true
// (returning true; false when none does). The order: `lead` first (when it is one of them), then
// k = 1 .. count - 1 coarse to fine, then k = 0. Coarse to fine is the bisection order: the largest
// power of two below `count`, then at each pass the points halfway between those tested already.
// What a test finds along a curve (an obstacle in the way) covers a stretch of many poses, so it is
// met after a few calls where a walk from one end would take the stretch's distance. Cost: count calls
// at most, no memory.
template <class Test>
bool anyCoarseToFine(int count, int lead, Test&& test) {
  if (count <= 0) return false;
  if (lead > 0 && lead < count && test(lead)) return true;
  int top = 1;
  while (top < (count + 1) / 2) top *= 2;
  for (int k = top; k < count; k += top)
    if (k != lead && test(k)) return true;
  // Each pass the odd multiples of its spacing: every k below count is one spacing's odd multiple.
  for (int spacing = top / 2; spacing >= 1; spacing /= 2)
    for (int k = spacing; k < count; k += 2 * spacing)
      if (k != lead && test(k)) return true;
  return test(0);
}

}  // namespace autopilot
