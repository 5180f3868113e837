#include "twSliceChainOrder.h"

#include <cmath>
#include <limits>
#include <set>

namespace {

struct XyzLess {
  bool operator()(const twVec3f& a, const twVec3f& b) const
  {
    if (a.x != b.x)
      return a.x < b.x;
    if (a.y != b.y)
      return a.y < b.y;
    return a.z < b.z;
  }
};

}  // namespace

std::vector<twVec3f> twSliceChainOrder::Order(std::span<const twVec3f> positions)
{
  // NaN would break the strict order the set relies on.
  std::set<twVec3f, XyzLess> left;
  for (const twVec3f& p : positions)
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
      left.insert(p);

  std::vector<twVec3f> chain;
  chain.reserve(left.size());
  if (left.empty())
    return chain;
  chain.push_back(*left.begin());
  left.erase(left.begin());

  while (!left.empty()) {
    const twVec3f last = chain.back();
    // Unbounded start: a far point is still the nearest when it is the only
    // one left.
    double bestDistance = std::numeric_limits<double>::infinity();
    double bestSquare = bestDistance;
    auto best = left.end();
    auto consider = [&](std::set<twVec3f, XyzLess>::iterator it, bool laterWinsTie) {
      const double dx = static_cast<double>(it->x) - last.x;
      const double dy = static_cast<double>(it->y) - last.y;
      if (std::fabs(dy) > bestDistance)
        return;
      const double square = dx * dx + dy * dy;
      if (square < bestSquare || (laterWinsTie && square == bestSquare)) {
        best = it;
        bestSquare = square;
        bestDistance = std::sqrt(square);
      }
    };
    const auto split = left.lower_bound(last);
    // Forward: each point is later in the order than every one seen, so it
    // takes a tie.
    for (auto it = split; it != left.end(); ++it) {
      if (std::fabs(static_cast<double>(it->x) - last.x) > bestDistance)
        break;
      consider(it, true);
    }
    // Backward: each point is earlier than every one seen, so a tie keeps
    // the one found before.
    for (auto it = split; it != left.begin();) {
      --it;
      if (std::fabs(static_cast<double>(it->x) - last.x) > bestDistance)
        break;
      consider(it, false);
    }
    chain.push_back(*best);
    left.erase(best);
  }
  return chain;
}
