/*
 * Keeps the entries sorted by key through a binary search on each insert, so copying them front to
 * back gives the seeds nearest first.
 */
#include "twTentacleNeighbourMap.h"

#include <algorithm>

void twTentacleNeighbourMap::Put(float key, const ConstrainedPointEx& tentacle)
{
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), key,
                                   [](const std::pair<float, ConstrainedPointEx>& e, float k) { return e.first < k; });
  // With keys 1 and 4 held, 2 goes in between them, while a second 4 overwrites the first.
  if (at != entries_.end() && at->first == key)
    at->second = tentacle;
  else
    entries_.insert(at, {key, tentacle});
}

void twTentacleNeighbourMap::CopySeeds(std::vector<ConstrainedPointEx>& out) const
{
  out.clear();
  for (const auto& entry : entries_)
    out.push_back(entry.second);
}
