#pragma once
// Tentacles of a vertex's neighbours ordered by a key (a squared distance),
// the nearest first, handed to the target's surface walks as seeds.  A
// vertex has a handful of neighbours, so a sorted buffer beats a tree; it
// keeps its capacity between vertices, so filling it allocates nothing once
// the walk is warm.  Putting a key that is already there replaces its
// entry: of two neighbours exactly as far away the one met later stays.

#include "twAttributeTypes.h"

#include <utility>
#include <vector>

class twTentacleNeighbourMap {
public:
  void Clear() { entries_.clear(); }
  bool Empty() const { return entries_.empty(); }
  size_t Size() const { return entries_.size(); }
  void Put(float key, const ConstrainedPointEx& tentacle);
  // The tentacles in ascending key order; `out` is cleared first.
  void CopySeeds(std::vector<ConstrainedPointEx>& out) const;

private:
  std::vector<std::pair<float, ConstrainedPointEx>> entries_;
};
