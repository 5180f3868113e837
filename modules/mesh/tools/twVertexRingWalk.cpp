#include "twVertexRingWalk.h"

#include "twTriMesh.h"

#include <algorithm>

twVertexRingWalk::twVertexRingWalk(twTriMesh& mesh, int start, bool startMet) : mesh_(mesh)
{
  next_.push_back(start);
  if (startMet)
    met_.insert(start);
}

const std::vector<int>& twVertexRingWalk::Grow()
{
  front_.swap(next_);
  next_.clear();
  candidates_.clear();
  for (const int v : front_) {
    if (met_.insert(v).second)
      candidates_.push_back(v);
    // A vertex without a fan has no ring: the growth stops there alone.
    for (const int n : mesh_.GetVertexNeighbours(v))
      if (met_.insert(n).second)
        candidates_.push_back(n);
  }
  std::sort(candidates_.begin(), candidates_.end());
  return candidates_;
}
