#include "theRefineClosestPointOnTargetFunc.h"

#include "twPointSet.h"
#include "twTriMesh.h"

namespace {

constexpr float kFar = 1e20f;

}  // namespace

theRefineClosestPointOnTargetFunc::theRefineClosestPointOnTargetFunc(int target)
    : theRelaxhMeshOnTargetBaseFunc(target)
{
}

bool theRefineClosestPointOnTargetFunc::Apply(int i)
{
  if (vertexSet->TestElementFlagBit(i, kSettledBit))
    return true;
  const twVec3f p = Position(i);
  const bool attached = Attached(i);
  const float d0 = attached ? (EndOf(tentacles_[i]) - p).LengthSquared() : kFar;
  ConstrainedPointEx best = tentacles_[i];
  float h = d0;

  neighbours_.Clear();
  for (const int k : Ring(i)) {
    if (!Attached(k))
      continue;
    const float d = (EndOf(tentacles_[k]) - p).LengthSquared();
    if (d >= d0)
      continue;
    neighbours_.Put(d, tentacles_[k]);
    // The fallback is the nearest of them, whatever order the ring has.
    if (d < h) {
      best = tentacles_[k];
      h = d;
    }
  }
  if (d0 < 2.0f * h) {
    if (neighbours_.Empty()) {
      // Nothing around ends nearer: settled, unless there is no tentacle to
      // settle (an unattached vertex must stay open to its neighbours).
      if (attached)
        vertexSet->SetElementFlagBit(i, kSettledBit);
      return true;
    }
    if (attached)
      neighbours_.Put(d0, tentacles_[i]);
  }
  if (neighbours_.Empty())
    return true;

  neighbours_.CopySeeds(seeds_);
  ConstrainedPoint s;
  s.kind = kUnattached;
  if (targetMesh_->FindSurfacePoint(seeds_, &s, &p, true, false)) {
    twVec3f q;
    if (Evaluate(s, q) && (q - p).LengthSquared() < h)
      Store(i, s, q);
    else
      tentacles_[i] = best;
  } else {
    tentacles_[i] = best;
    vertexSet->ClearElementFlagBit(i, kSettledBit);
  }
  return true;
}
