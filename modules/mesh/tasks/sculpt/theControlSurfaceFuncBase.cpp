/*
 * Prepares a mesh for functors that compare its vertices with a control surface. Begin looks up
 * the control mesh and the positions afresh for each mesh; Closest then uses the control mesh
 * unchecked, so it may run only while the skip flag is clear.
 */
#include "theControlSurfaceFuncBase.h"

#include "twAttributeIds.h"
#include "twMeshTaskCodes.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

#include <cmath>
#include <cstdint>

namespace {

using twMeshTask::kUnlimitedSearchDistance;
using twVertexAttr::kPositions;

}  // namespace

theControlSurfaceFuncBase::theControlSurfaceFuncBase(int controlMesh, float step, float minimum, float maximum)
  : controlIndex_(controlMesh), step_(step), minimum_(minimum), maximum_(maximum)
{
}

void theControlSurfaceFuncBase::Begin()
{
  ClearMoved();
  control_ = manager ? manager->GetMesh(controlIndex_) : nullptr;
  positions_ = vertexSet ? vertexSet->GetAttributeArrayVec3f(kPositions) : nullptr;
  skip_ = !control_ || !positions_ || control_ == mesh;
}

bool theControlSurfaceFuncBase::Closest(const twVec3f& p, twVec3f& c, float& d) const
{
  const ConstrainedPoint point = control_->GetClosestSurfacePoint(&p, kUnlimitedSearchDistance, false);
  if (point.kind == ConstrainedPoint::kNone || !control_->GetSurfacePointPosition(point, c, 0))
    return false;
  d = (c - p).Length();
  // An infinite or NaN distance counts as not found, although c and d have been written by then.
  return std::isfinite(d);
}
