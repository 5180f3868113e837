/*
 * Steps one coordinate of a position toward its ring mean, scaled by step and weight. Both
 * constructors lead to the weighted one, the public one passing -1 as the weight attribute. Apply
 * writes in place and then calls ReConstrainMoved, even when the axis is out of range.
 */
#include "theLaplacianDirectionalSmoothVec3fFunc.h"

theLaplacianDirectionalSmoothVec3fFunc::theLaplacianDirectionalSmoothVec3fFunc(int attribute, int axis, float step,
                                                                               bool reConstrainMoved)
    : theLaplacianDirectionalSmoothVec3fFunc(attribute, -1, axis, step, reConstrainMoved)
{
}

theLaplacianDirectionalSmoothVec3fFunc::theLaplacianDirectionalSmoothVec3fFunc(int attribute, int weightAttribute,
                                                                               int axis, float step,
                                                                               bool reConstrainMoved)
    : thePositionSmoother(attribute, weightAttribute, step, reConstrainMoved), axis_(axis)
{
}

bool theLaplacianDirectionalSmoothVec3fFunc::Apply(int v)
{
  const std::span<const int> ring = rings_.Set(v);
  if (ring.empty())
    return true;
  // The test also keeps the subscripts below within the vector's three coordinates.
  if (axis_ >= 0 && axis_ <= 2) {
    float sum = 0.0f;
    for (const int q : ring)
      sum += positions_[q][axis_];
    float& c = positions_[v][axis_];
    c += (sum / static_cast<float>(ring.size()) - c) * (step_ * Weight(v));
  }
  ReConstrainMoved(v, ring);
  return true;
}
