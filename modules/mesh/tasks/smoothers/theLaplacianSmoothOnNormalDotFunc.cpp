/*
 * Steps a vertex toward its ring mean only when the offset to that mean has the wanted sign along
 * the vertex normal. The public constructor passes -1 as the weight attribute, which leaves the
 * weight at 1.
 */
#include "theLaplacianSmoothOnNormalDotFunc.h"

#include "twPointSet.h"

theLaplacianSmoothOnNormalDotFunc::theLaplacianSmoothOnNormalDotFunc(int attribute, float step, bool outer,
                                                                     bool reConstrainMoved)
    : theLaplacianSmoothOnNormalDotFunc(attribute, -1, step, outer, reConstrainMoved)
{
}

theLaplacianSmoothOnNormalDotFunc::theLaplacianSmoothOnNormalDotFunc(int attribute, int weightAttribute, float step,
                                                                     bool outer, bool reConstrainMoved)
    : thePositionSmoother(attribute, weightAttribute, step, reConstrainMoved), outer_(outer)
{
}

bool theLaplacianSmoothOnNormalDotFunc::Apply(int v)
{
  const std::span<const int> ring = rings_.Set(v);
  if (ring.empty())
    return true;
  twVec3f sum(0.0f, 0.0f, 0.0f);
  for (const int q : ring)
    sum += positions_[q];
  twVec3f& x = positions_[v];
  const twVec3f d = sum / static_cast<float>(ring.size()) - x;
  const float s = d.Dot(vertexSet->GetNormal(v, 0));
  // Only the sign of s counts, so a scaled normal decides the same way, and s = 0 moves on neither
  // side. The whole offset d is applied, sideways part included.
  if (outer_ ? s > 0.0f : s < 0.0f)
    x += d * (step_ * Weight(v));
  ReConstrainMoved(v, ring);
  return true;
}
