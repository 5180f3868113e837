/*
 * Bisects in place: Solve narrows the object's own lower and upper, so both need setting again
 * before another search.
 */
#include "root_finder.h"

#include <cmath>

namespace {

int Sign(double v) { return v < 0 ? -1 : 1; }

}  // namespace

void root_finder::Solve()
{
  int s_hi = Sign(f(upper));
  const int s_lo = Sign(f(lower));
  if (s_lo * s_hi > 0) {
    status = 1;
    return;
  }
  double mid;
  for (;;) {
    mid = (upper + lower) / 2;
    // From 0..1 with tolerance 0.0001, the half width first passes at the 14th midpoint, 1/16384.
    if (std::fabs(upper - mid) <= tolerance)
      break;
    const double value = f(mid);
    if (value == 0)
      break;
    if (Sign(value) * s_hi > 0) {
      upper = mid;
      s_hi = Sign(value);
    } else {
      lower = mid;
    }
  }
  result = mid;
  status = 0;
}
