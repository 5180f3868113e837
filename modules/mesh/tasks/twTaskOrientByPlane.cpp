/*
 * Moves the selected meshes by the rigid map that brings the record's plane onto the xy plane at
 * the origin. The plane's frame is checked first, then the map is built, stored in the record and
 * passed to the meshes in two walks that share one frame key. Last, the plane in the record is
 * carried through the same map, so the record serves as both input and output.
 */
#include "twTaskOrientByPlane.h"

#include "theAddMeshXformFunc.h"
#include "theApplyMeshXformFunc.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twMat4.h"
#include "twMeshTaskCodes.h"
#include "twSurfaceMgr.h"
#include "twTaskDataOrientByPlane.h"
#include "twTaskDataCopy.h"
#include "twTypeCodes.h"
#include "twWalkModes.h"

#include <cmath>

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataOrientByPlane g_orientByPlaneDefaults;

using twMeshTask::kFrameKeyFlag;
using twMeshWalk::kSelectedMeshes;
using twTypeCode::kMeshes;
// How far the plane's frame may stray from an orthonormal right-handed one.
constexpr float kFrameTolerance = 1e-4f;
constexpr float kMinOriginLength = 1e-16f;

using twMeshTask::Finite;

// A frame that is skewed, scaled or mirrored would shear, stretch or turn
// the meshes inside out instead of placing them.
bool IsRightHandedOrthonormal(const twPlane3f& plane)
{
  const twVec3f& u = plane.uAxis;
  const twVec3f& v = plane.vAxis;
  const twVec3f& n = plane.normal;
  if (!Finite(u) || !Finite(v) || !Finite(n) || !Finite(plane.origin))
    return false;
  // Three unit lengths, three right angles and the handedness. A mirrored frame passes the first
  // six, but its triple product is -1, which gives a deviation of -2 and is refused.
  const float deviations[] = {u.Dot(u) - 1.0f, v.Dot(v) - 1.0f, n.Dot(n) - 1.0f,
                              u.Dot(v),        u.Dot(n),        v.Dot(n),
                              u.Cross(v).Dot(n) - 1.0f};
  // Written as a negated <= so that a NaN, for which every comparison is false, is refused too.
  for (const float d : deviations)
    if (!(std::fabs(d) <= kFrameTolerance))
      return false;
  return true;
}

}  // namespace

twTaskData* twTaskOrientByPlane::CreateTaskData()
{
  auto* record = new twTaskDataOrientByPlane;
  CopyTaskData(&g_orientByPlaneDefaults, record);
  return record;
}

twTaskData* twTaskOrientByPlane::GetDefaultTaskData() { return &g_orientByPlaneDefaults; }

void twTaskOrientByPlane::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataOrientByPlane>(source, destination);
}

bool twTaskOrientByPlane::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataOrientByPlane*>(data);
  if (!record || !app_)
    return false;
  twPlane3f& plane = record->plane;
  if (!IsRightHandedOrthonormal(plane))
    return false;
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  auto* meshes = database ? dynamic_cast<twSurfaceMgr*>(database->GetObjectMgr(kMeshes)) : nullptr;
  if (meshes)
    meshes->SetTraversalFilter(true, true, false);
  const int key = app_->GetLongFlag(kFrameKeyFlag);

  const twMat4f rotation = plane.ToRotationMat4f();
  const bool moveOrigin = plane.origin.Length() > kMinOriginLength;
  // The translation acts first and the rotation second. With origin (0, 0, 5) and axes along x, y
  // and z, the point (1, 2, 5) goes to (1, 2, 0).
  const twMat4f map = moveOrigin ? rotation * TranslationMat4f(-plane.origin) : rotation;
  record->transform = map;

  if (meshes) {
    // The first walk adds the map under the key and the second applies what is held under it, so
    // they must keep this order and the same key.
    theAddMeshXformFunc compose(key, ToXformf(map));
    meshes->ApplyMeshFunc(&compose, kSelectedMeshes, kMeshes, nullptr, 1);
    theApplyMeshXformFunc apply(key);
    meshes->ApplyMeshFunc(&apply, kSelectedMeshes, kMeshes, nullptr, 1);
  }

  if (moveOrigin)
    plane.origin = twVec3f(0, 0, 0);
  // Directions take the rotation alone; a translation has no meaning for them.
  plane.normal = TransformVectorMat4f(rotation, plane.normal);
  plane.uAxis = TransformVectorMat4f(rotation, plane.uAxis);
  plane.vAxis = TransformVectorMat4f(rotation, plane.vAxis);
  return true;
}
