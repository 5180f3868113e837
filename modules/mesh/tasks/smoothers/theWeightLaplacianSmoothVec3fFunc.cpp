/*
 * Moves each position in place toward the mean of its ring set; a step of 0.5 and a weight factor
 * of 0.5 cover a quarter of the way. ReConstrainMoved comes last, as it deals with the vertex
 * after the move.
 */
#include "theWeightLaplacianSmoothVec3fFunc.h"

theWeightLaplacianSmoothVec3fFunc::theWeightLaplacianSmoothVec3fFunc(int attribute, int weightAttribute, float step,
                                                                     bool reConstrainMoved)
    : thePositionSmoother(attribute, weightAttribute, step, reConstrainMoved)
{
}

bool theWeightLaplacianSmoothVec3fFunc::Apply(int v)
{
  const std::span<const int> ring = rings_.Set(v);
  if (ring.empty())
    return true;
  twVec3f sum(0.0f, 0.0f, 0.0f);
  for (const int q : ring)
    sum += positions_[q];
  const twVec3f mean = sum / static_cast<float>(ring.size());
  twVec3f& x = positions_[v];
  x += (mean - x) * (step_ * Weight(v));
  ReConstrainMoved(v, ring);
  return true;
}
