#pragma once
// The points of one slice as a chain: start at the smallest position (by x,
// then y, then z), then step each time to the nearest point not yet taken,
// measured in the xy plane; among equally near points the one later in
// (x, y, z) order wins.  Equal positions are taken once.  Positions that
// are not finite have no place in a chain and are left out.
//
// The remaining points stay sorted by x, so a step only looks at the points
// whose x lies within the best distance found so far, on both sides of the
// last point: a few neighbours on a slice contour instead of the whole slice.

#include "twVec3.h"

#include <span>
#include <vector>

class twSliceChainOrder {
public:
  static std::vector<twVec3f> Order(std::span<const twVec3f> positions);
};
