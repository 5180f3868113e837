/*
 * Relaxes a vertex only if some face of its fan has an angle below the limit; the fan is tested
 * before the ring is asked for, so other vertices cost no averaging.
 */
#include "theLaplacianSmoothSliverFunc.h"

#include "twTriMesh.h"
#include "twTriangle3f.h"

#include <numbers>

theLaplacianSmoothSliverFunc::theLaplacianSmoothSliverFunc(float step, float angleLimitDegrees,
                                                           bool reConstrainMoved)
    : thePositionSmoother(kPositions, -1, step, reConstrainMoved),
      angleLimit_(angleLimitDegrees * std::numbers::pi_v<float> / 180.0f)
{
}

bool theLaplacianSmoothSliverFunc::Apply(int v)
{
  bool sliver = false;
  twTriangle3f triangle;
  for (const int f : rings_.Fan(v)) {
    // Negative fan entries and faces whose triangle cannot be fetched do not count as slivers.
    if (f < 0 || !mesh->GetFaceTriangle(f, triangle, attribute_))
      continue;
    // Both sides are in radians: a limit of 10 degrees was stored as about 0.175.
    if (triangle.GetMinAngle() < angleLimit_) {
      sliver = true;
      break;
    }
  }
  if (!sliver)
    return true;
  const std::span<const int> ring = rings_.List(v);
  if (ring.empty())
    return true;
  twVec3f sum(0.0f, 0.0f, 0.0f);
  for (const int q : ring)
    sum += positions_[q];
  twVec3f& x = positions_[v];
  x += (sum / static_cast<float>(ring.size()) - x) * step_;
  return true;
}
