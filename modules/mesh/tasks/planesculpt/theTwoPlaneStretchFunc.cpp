/*
 * Shifts each vertex by one plane's displacement or a blend of both, chosen by its signed
 * distances from the source planes. Begin measures the gap that Apply divides by, and End
 * refreshes what moved.
 */
#include "theTwoPlaneStretchFunc.h"

#include "twMovedVertexNormals.h"
#include "twPointSet.h"

#include <cmath>

namespace {

constexpr float kNoGap = 1e-8f;

}  // namespace

theTwoPlaneStretchFunc::theTwoPlaneStretchFunc(const twPlane3f* source, const twPlane3f* target)
    : first_(source[0]),
      second_(source[1]),
      shift0_(target[0].origin - source[0].origin),
      shift1_(target[1].origin - source[1].origin)
{
}

void theTwoPlaneStretchFunc::Begin()
{
  moved_.clear();
  gap_ = std::fabs(first_.SignedDistance(second_.origin));
}

bool theTwoPlaneStretchFunc::Apply(int vertex)
{
  if (!vertexSet)
    return false;
  const twVec3f p = *vertexSet->GetPoint(vertex);
  twVec3f to = p;
  const float s0 = first_.SignedDistance(p);
  // Tested first, so a vertex behind the first plane follows it even when it is also beyond the
  // second.
  if (s0 < 0.0f) {
    to = p + shift0_;
  } else {
    const float s1 = second_.SignedDistance(p);
    if (s1 > 0.0f) {
      to = p + shift1_;
    } else if (gap_ > kNoGap) {
      const float a0 = std::fabs(s0);
      const float a1 = std::fabs(s1);
      // Each shift is weighted by the distance to the other plane: with parallel planes 10 apart,
      // a vertex 2 from the first takes 0.8 of the first shift and 0.2 of the second.
      to = p + shift0_ * (a1 / gap_) + shift1_ * (a0 / gap_);
    }
  }
  if (to != p) {
    vertexSet->SetPointV(vertex, &to);
    moved_.push_back(vertex);
  }
  return true;
}

void theTwoPlaneStretchFunc::End()
{
  if (mesh)
    twMovedVertexNormals::Refresh(*mesh, moved_);
  moved_.clear();
}
