/*
 * Steps vertices toward a ring mean weighted by a float attribute, in place. Begin fetches the
 * float array after the base arrays, and Apply reads both unchecked because ProcessAll tests them.
 */
#include "theLaplacianSmoothVec3fOnFloatFunc.h"

#include "twPointSet.h"

theLaplacianSmoothVec3fOnFloatFunc::theLaplacianSmoothVec3fOnFloatFunc(int attribute, float step, int floatAttribute,
                                                                       float threshold, bool reConstrainMoved)
    : thePositionSmoother(attribute, -1, step, reConstrainMoved), floatAttribute_(floatAttribute),
      threshold_(threshold)
{
}

void theLaplacianSmoothVec3fOnFloatFunc::Begin()
{
  FetchArrays(true);
  values_ = vertexSet ? static_cast<const float*>(vertexSet->GetAttributeData(floatAttribute_)) : nullptr;
}

bool theLaplacianSmoothVec3fOnFloatFunc::Apply(int v)
{
  if (values_[v] > threshold_)
    return true;
  const std::span<const int> ring = rings_.Set(v);
  if (ring.empty())
    return true;
  twVec3f sum(0.0f, 0.0f, 0.0f);
  float total = 0.0f;
  for (const int q : ring) {
    // A neighbour at 0 with value 0 and one at 10 with value 0.75 weigh 1 and 0.25, so the mean is
    // 2.5 / 1.25 = 2.
    const float w = 1.0f - values_[q];
    sum += positions_[q] * w;
    total += w;
  }
  // Happens when each neighbour has the value 1; the division below needs a nonzero total.
  if (total == 0.0f)
    return true;
  twVec3f& x = positions_[v];
  x += (sum / total - x) * step_;
  ReConstrainMoved(v, ring);
  return true;
}
