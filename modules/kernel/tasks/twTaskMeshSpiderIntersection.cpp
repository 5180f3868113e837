// The spider intersection task.
//
// The first plane is spanned by a direction perpendicular to the normal
// (its u axis) and the normal (its v axis); each further plane is the one
// before turned about the line through the centre along the normal.  The
// surface-length walker traces every plane, so each leg ends at `length`
// along the surface or at the mesh boundary, whichever comes first.

#include "twTaskMeshSpiderIntersection.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twQuat4.h"
#include "twTaskDataMeshSpiderIntersection.h"

#include <algorithm>

namespace {

// Degrees to radians, in single precision as the planes were always turned.
constexpr float kDegreesToRadians = 0.017453292519943295f;

twTaskDataMeshSpiderIntersection g_spiderDefaults;

twVec2f PlaneCoords(const twPlane3d& plane, const twVec3f& p)
{
  const twVec2d c = plane.GetPlaneCoords(twVec3d(p));
  return {static_cast<float>(c.x), static_cast<float>(c.y)};
}

}  // namespace

twTaskData* twTaskMeshSpiderIntersection::CreateTaskData()
{
  auto* record = new twTaskDataMeshSpiderIntersection;
  CopyTaskData(&g_spiderDefaults, record);
  return record;
}

twTaskData* twTaskMeshSpiderIntersection::GetDefaultTaskData() { return &g_spiderDefaults; }

void twTaskMeshSpiderIntersection::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  const auto* from = dynamic_cast<const twTaskDataMeshSpiderIntersection*>(source);
  auto* to = dynamic_cast<twTaskDataMeshSpiderIntersection*>(destination);
  if (!from || !to || from == to)
    return;
  // The header assignment leaves the reference count and the operation code.
  *to = *from;
  to->opCode = from->opCode;
}

bool twTaskMeshSpiderIntersection::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataMeshSpiderIntersection*>(data);
  if (!record || record->planeCount < 0)
    return false;
  std::lock_guard<std::recursive_mutex> hold(runLock_);
  try {
    const auto n = static_cast<size_t>(record->planeCount);
    record->angles.assign(n, 0.0f);
    record->centreIndex.assign(n, 0);
    record->planeCoords.assign(n, {});
    record->points.assign(n, {});

    // Without a normal no plane can hold it: nothing to turn about.
    twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr;
    float at[3] = {0.0f, 0.0f, 0.0f};
    float up[3] = {0.0f, 0.0f, 0.0f};
    if (!database || !database->GetPickPosition(&record->centre.point, at, 0, false) ||
        !database->GetSurfacePointNormal(&record->centre.point, up, false))
      return false;
    if (n == 0)
      return true;
    const twVec3d p(at[0], at[1], at[2]);
    const twVec3d normal(up[0], up[1], up[2]);
    twPlane3d plane(p, p + normal.Perpendicular(), p + normal);

    const float step = 180.0f / static_cast<float>(record->planeCount);
    const twMat4d turn = QuaternionToMatrix(QuaternionFromAxisAngle(plane.vAxis, step * kDegreesToRadians));
    const twVec3f centre(at[0], at[1], at[2]);

    StartSurfaceDistance2& walker = surfaceDistance_;
    for (size_t i = 0; i < n; ++i) {
      record->angles[i] = static_cast<float>(i) * step;
      walker.app = app_;
      walker.limit = record->length;
      walker.start = &record->centre;
      walker.startKind = record->centre.point.kind;
      walker.end = nullptr;
      walker.endKind = ConstrainedPoint::kFace;
      walker.plane = plane;
      if (walker.Walk()) {
        auto& coords = record->planeCoords[i];
        auto& points = record->points[i];
        const auto append = [&](const twVec3f& q) {
          points.push_back(q);
          coords.push_back(PlaneCoords(plane, q));
        };
        std::reverse(walker.pointsB.begin(), walker.pointsB.end());
        for (const ConstrainedPointEx& c : walker.pointsB)
          append({c.position[0], c.position[1], c.position[2]});
        record->centreIndex[i] = static_cast<int32_t>(points.size());
        append(centre);
        for (const ConstrainedPointEx& c : walker.pointsA)
          append({c.position[0], c.position[1], c.position[2]});
      }
      plane.Translate(-p);
      plane.Transform(turn);
      plane.Translate(p);
    }
    return true;
  } catch (...) {
    return false;
  }
}
