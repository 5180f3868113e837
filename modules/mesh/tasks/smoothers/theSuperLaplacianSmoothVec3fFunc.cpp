/*
 * Takes an ordinary ring step, then sets the vertex's height along its normal from the mean of
 * wider rings. Apply grows those rings breadth first: frontier_ holds the last ring reached, next_
 * the one being collected, and visited_ the vertices met, which later seed the re-constraint. A
 * vertex counts as met when its stamp equals current_, so a new number replaces clearing the
 * stamps.
 */
#include "theSuperLaplacianSmoothVec3fFunc.h"

#include "twPointSet.h"

#include <algorithm>
#include <cmath>

theSuperLaplacianSmoothVec3fFunc::theSuperLaplacianSmoothVec3fFunc(int attribute, float step, int extraRings,
                                                                   bool reConstrainMoved)
    : theSuperLaplacianSmoothVec3fFunc(attribute, -1, step, extraRings, reConstrainMoved)
{
}

theSuperLaplacianSmoothVec3fFunc::theSuperLaplacianSmoothVec3fFunc(int attribute, int weightAttribute, float step,
                                                                   int extraRings, bool reConstrainMoved)
    : thePositionSmoother(attribute, weightAttribute, step, reConstrainMoved), extraRings_(std::max(extraRings, 0))
{
}

void theSuperLaplacianSmoothVec3fFunc::Begin()
{
  FetchArrays(true);
  const size_t n = vertexSet ? static_cast<size_t>(vertexSet->GetNumElements()) : 0;
  // With an unchanged vertex count the stamps carry over between passes, because current_ keeps
  // counting up.
  if (stamp_.size() != n) {
    stamp_.assign(n, 0);
    current_ = 0;
  }
}

bool theSuperLaplacianSmoothVec3fFunc::Visit(int q)
{
  if (q < 0 || static_cast<size_t>(q) >= stamp_.size() || stamp_[q] == current_)
    return false;
  stamp_[q] = current_;
  visited_.push_back(q);
  return true;
}

bool theSuperLaplacianSmoothVec3fFunc::Apply(int v)
{
  const std::span<const int> ring = rings_.List(v);
  if (ring.empty())
    return true;
  // After the counter wraps, old stamps could match new numbers, so they are wiped; 0 stays
  // reserved for unvisited.
  if (++current_ == 0) {
    std::fill(stamp_.begin(), stamp_.end(), 0u);
    current_ = 1;
  }
  visited_.clear();
  frontier_.clear();
  twVec3f sum(0.0f, 0.0f, 0.0f);
  for (const int q : ring) {
    sum += positions_[q];
    if (Visit(q))
      frontier_.push_back(q);
  }
  twVec3f& x = positions_[v];
  x += (sum / static_cast<float>(ring.size()) - x) * (step_ * Weight(v));
  // Marks v before the rings grow; its neighbours list it in turn, and it would otherwise be
  // counted in the outer mean.
  Visit(v);
  const twVec3f moved = x;
  const twVec3f normal = vertexSet->GetNormal(v, 0);

  twVec3f outer(0.0f, 0.0f, 0.0f);
  int count = 0;
  for (int k = 0; k < extraRings_ && !frontier_.empty(); ++k) {
    next_.clear();
    for (const int f : frontier_)
      for (const int r : rings_.List(f))
        if (Visit(r)) {
          outer += positions_[r];
          ++count;
          next_.push_back(r);
        }
    frontier_.swap(next_);
  }
  if (count > 0) {
    const twVec3f a = outer / static_cast<float>(count);
    const float length = normal.Length();
    const twVec3f d = length > 1e-16f ? normal / length : twVec3f(0.0f, 0.0f, 1.0f);
    // Only the part along d changes, and neither step nor weight scales it: with d = (0, 0, 1),
    // moved (1, 2, 3) and a (5, 5, 7), x becomes (1, 2, 7).
    x = moved + d * (a - moved).Dot(d);
  }
  ReConstrainMoved(v, visited_);
  return true;
}
