/*
 * Moves, selects or smooths mesh vertices as a task record asks, and can also store the active
 * mesh as the control mesh for later requests. Execute checks the record first, then turns its
 * scope into walk codes and its direction into one point functor that the surface manager applies
 * to the vertices. Plane displacement takes its own path, with several walks sharing a scratch
 * attribute. Records start as copies of one module-wide default record, which is also where the
 * control mesh is stored.
 */
#include "twTaskSculptMesh.h"

#include "theBackupFixDirOffsetFunc.h"
#include "theCreatePointAttributeFunc.h"
#include "theFindMaxPointToPlaneDistanceFunc.h"
#include "theFixDirOffsetFunc.h"
#include "theGeneralBackupWeightedFixedDirOffsetFunc.h"
#include "theGeneralWeightedFixedDirOffsetFunc.h"
#include "theMeshTranslateUsingFieldAsWeightWithDirectionFunc.h"
#include "theOffsetFromBackupFunc.h"
#include "theOffsetFromControlSurfaceFunc.h"
#include "theOffsetFromControlSurfaceHardFunc.h"
#include "theOffsetFunc.h"
#include "theRemovePointAttributeFunc.h"
#include "theSelectOutsidePointFromControlSurfaceFunc.h"
#include "theSmoothOutsidePointFromControlSurfaceFunc.h"
#include "theWeightedOffsetFromBackupFunc.h"
#include "theWeightedOffsetFunc.h"
#include "twApp.h"
#include "twAttributeIds.h"
#include "twCamera.h"
#include "twDisplayMgr.h"
#include "twMeshTaskCodes.h"
#include "twMeshTaskServices.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCopy.h"
#include "twTaskDataSculptMesh.h"
#include "twViewFlags.h"

#include <cmath>
#include <memory>

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataSculptMesh g_sculptMeshDefaults;

// Offset reads both as float flags of the application; the radius counts for relative records
// alone.
constexpr int kOffsetFlag = 0x44001;
constexpr int kRadiusFlag = 0x44002;

using twVertexAttr::kPositions;
// Source 1 hands these two attributes to the offset functors where source 2 hands over the current
// positions and normals.
constexpr int kReferencePositions = 28;
constexpr int kReferenceNormals = 36;
using twVertexAttr::kNormals;
// DisplaceByPlane creates and removes this attribute on every run, so the id must not be one that
// holds lasting data.
constexpr int kScratchField = 15;

// The numbers arrive in the record, so they must keep their values. The gaps are refused by
// KnownDirection; a new entry needs a case there and in the switch of Execute.
enum Direction {
  kAlongNormals = 0,
  kScreenNormal = 2,
  kNothing = 3,
  kFixedDirection = 4,
  kPlaneDisplacement = 8,
  kBandPush = 10,
  kBandSnap = 11,
  kBandSelectOutside = 12,
  kBandSmoothOutside = 13,
};

// The walks of a scope: which vertices move, and which meshes get the
// scratch attribute of the plane displacement.
struct SculptWalks {
  int vertices;
  int meshes;
};

// Scope 2, for example, gives vertex walk 27 and mesh walk 3. An unknown scope returns false and
// leaves out unset, so the result must be checked before the walks are used.
bool WalksOf(int scope, SculptWalks& out)
{
  switch (scope) {
    case 0: out = {1, 0}; return true;
    case 1: out = {10, 1}; return true;
    case 2: out = {27, 3}; return true;
    case 3: out = {9, 0}; return true;
    default: return false;
  }
}

// kNothing counts as known: such a request runs through, moves no vertex and still succeeds.
bool KnownDirection(int direction)
{
  switch (direction) {
    case kAlongNormals:
    case kScreenNormal:
    case kNothing:
    case kFixedDirection:
    case kPlaneDisplacement:
    case kBandPush:
    case kBandSnap:
    case kBandSelectOutside:
    case kBandSmoothOutside:
      return true;
    default:
      return false;
  }
}

// The sign comes from indent alone, because fabs drops whatever sign the flags carry.
float Offset(twApp& app, const twTaskDataSculptMesh& record)
{
  const float step = app.GetFloatFlag(twViewFlag::kWeightScale);
  const float amount = app.GetFloatFlag(kOffsetFlag);
  // A relative amount is a percentage of the radius: step 2, amount 3 and radius 50 give 2 * 3 *
  // 50 * 0.01 = 3, while the same flags give 6 when not relative.
  const float d = record.relative ? step * amount * app.GetFloatFlag(kRadiusFlag) * 0.01f : amount * step;
  return record.indent ? -std::fabs(d) : std::fabs(d);
}

// The functor of directions 0 and 4; null for a source the table lacks.
twPointFunc* MakeOffsetFunctor(const twTaskDataSculptMesh& record, float offset)
{
  // The caller owns the functor returned.
  const bool weighted = record.weighted;
  const int weights = record.weightAttribute;
  const twVec3f& fixed = record.fixedDirection;
  if (record.direction == kAlongNormals) {
    switch (record.source) {
      case 0:
        if (weighted)
          return new theWeightedOffsetFromBackupFunc(offset, weights);
        return new theOffsetFromBackupFunc(offset);
      case 1:
        if (weighted)
          return new theWeightedOffsetFunc(offset, kPositions, kReferencePositions, kReferenceNormals, weights);
        return new theOffsetFunc(offset, kPositions, kReferencePositions, kReferenceNormals);
      case 2:
        if (weighted)
          return new theWeightedOffsetFunc(offset, kPositions, kPositions, kNormals, weights);
        return new theOffsetFunc(offset, kPositions, kPositions, kNormals);
      default:
        return nullptr;
    }
  }
  // Execute calls this for two directions only, so what gets here is the fixed direction. The
  // source table is the same, but record.fixedDirection takes the place of the normals.
  switch (record.source) {
    case 0:
      if (weighted)
        return new theGeneralBackupWeightedFixedDirOffsetFunc(offset, weights, fixed);
      return new theBackupFixDirOffsetFunc(offset, fixed);
    case 1:
      if (weighted)
        return new theGeneralWeightedFixedDirOffsetFunc(offset, kPositions, kReferencePositions, weights, fixed);
      return new theFixDirOffsetFunc(offset, kPositions, kReferencePositions, fixed);
    case 2:
      if (weighted)
        return new theGeneralWeightedFixedDirOffsetFunc(offset, kPositions, kPositions, weights, fixed);
      return new theFixDirOffsetFunc(offset, kPositions, kPositions, fixed);
    default:
      return nullptr;
  }
}

// The caller owns the result, which is null for a direction outside the band group. All four use
// the control mesh and the distance limits; only push and snap use step, and only the outside
// selection uses rings.
twPointFunc* MakeBandFunctor(const twTaskDataSculptMesh& record)
{
  const int control = record.controlMesh;
  switch (record.direction) {
    case kBandPush:
      return new theOffsetFromControlSurfaceFunc(control, record.step, record.minimumDistance,
                                                 record.maximumDistance);
    case kBandSnap:
      return new theOffsetFromControlSurfaceHardFunc(control, record.step, record.minimumDistance,
                                                     record.maximumDistance);
    case kBandSelectOutside:
      return new theSelectOutsidePointFromControlSurfaceFunc(control, record.minimumDistance,
                                                             record.maximumDistance, record.rings);
    case kBandSmoothOutside:
      return new theSmoothOutsidePointFromControlSurfaceFunc(control, record.minimumDistance,
                                                             record.maximumDistance);
    default:
      return nullptr;
  }
}

// Moves the vertices in front of the plane in proportion to their
// distance, the farthest by the plane amount.
void DisplaceByPlane(twSurfaceMgr& meshes, const twTaskDataSculptMesh& record, const SculptWalks& walks)
{
  const int kind = record.targetKind;
  // The attribute has to exist before the measuring walk, which is given it to work with, and must
  // last until the move has used it as weight.
  theCreatePointAttributeFunc create(kScratchField);
  meshes.ApplyMeshFunc(&create, walks.meshes, kind, nullptr, 1);

  meshes.SetProgressRange(true, 0, 40);
  theFindMaxPointToPlaneDistanceFunc measure(record.plane, kScratchField);
  meshes.ApplyPointFunc(&measure, walks.vertices, 0, kind, nullptr, 1);

  // Nothing in front of the plane: no farthest vertex to scale by.
  const float factor = static_cast<float>(record.planeAmount / measure.Largest());
  // With a plane amount of 2 and a farthest distance of 4 the factor is 0.5, so a vertex at
  // distance 1 moves by 0.5. The finite test also catches a distance so small that the quotient
  // overflows.
  if (measure.Largest() > 0.0f && std::isfinite(factor)) {
    meshes.SetProgressRange(true, 41, 80);
    theMeshTranslateUsingFieldAsWeightWithDirectionFunc move(kScratchField, record.plane.normal, factor);
    meshes.ApplyPointFunc(&move, walks.vertices, 0, kind, nullptr, 1);
  }

  // Kept outside the condition so that the scratch attribute goes away even when nothing was
  // moved.
  theRemovePointAttributeFunc remove(kScratchField);
  meshes.ApplyMeshFunc(&remove, walks.meshes, kind, nullptr, 1);
}

}  // namespace

twTaskData* twTaskSculptMesh::CreateTaskData()
{
  auto* record = new twTaskDataSculptMesh;
  CopyTaskData(&g_sculptMeshDefaults, record);
  return record;
}

// This is the shared record itself, not a copy: edits through the pointer show up in later
// CreateTaskData calls.
twTaskData* twTaskSculptMesh::GetDefaultTaskData() { return &g_sculptMeshDefaults; }

void twTaskSculptMesh::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataSculptMesh>(source, destination);
}

bool twTaskSculptMesh::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataSculptMesh*>(data);
  twApp* app = GetApp();
  if (!record || !app)
    return false;
  twSurfaceMgr* meshes = twMeshTaskServices::Meshes(app);
  if (!meshes)
    return false;

  // Operation 1 moves nothing. It writes the active mesh into the defaults, not into the record
  // passed in, so records that already exist keep their control mesh.
  if (record->opCode == 1) {
    const int active = meshes->GetActiveObjectIndex();
    if (active < 0)
      return false;
    g_sculptMeshDefaults.controlMesh = active;
    return true;
  }
  if (record->opCode != 0)
    return false;

  SculptWalks walks;
  if (!WalksOf(record->scope, walks) || !KnownDirection(record->direction))
    return false;

  // The screen normal is taken once and kept in the record; without a
  // camera there is none, and the record stays as it came.
  if (record->direction == kScreenNormal) {
    twDisplayMgr* display = app->GetDisplayMgr();
    twCamera* camera = display ? display->GetActiveCamera() : nullptr;
    if (!camera)
      return false;
    // The view direction is negated, so the stored normal points back towards the viewer.
    const twVec3d view = camera->GetViewDirection();
    const twVec3f screenNormal(static_cast<float>(-view.x), static_cast<float>(-view.y),
                               static_cast<float>(-view.z));
    if (!std::isfinite(screenNormal.x) || !std::isfinite(screenNormal.y) || !std::isfinite(screenNormal.z))
      return false;
    // Running the same record again therefore reuses this direction, even if the camera has turned
    // since.
    record->fixedDirection = screenNormal;
    record->direction = kFixedDirection;
  }

  const int kind = record->targetKind;
  // Progress starts only after the last early return, so every run that opens it reaches
  // EndProgress below.
  app->SetProgressRange(100);
  meshes->SetTraversalFilter(true, true, false);

  std::unique_ptr<twPointFunc> functor;
  switch (record->direction) {
    case kAlongNormals:
    case kFixedDirection:
      functor.reset(MakeOffsetFunctor(*record, Offset(*app, *record)));
      break;
    case kPlaneDisplacement:
      // Runs its own walks and leaves functor null, so the shared walk below is skipped.
      DisplaceByPlane(*meshes, *record, walks);
      break;
    case kBandPush:
    case kBandSnap:
    case kBandSelectOutside:
    case kBandSmoothOutside:
      functor.reset(MakeBandFunctor(*record));
      break;
    default:
      break;
  }
  // Also null for kNothing and for a source outside 0 to 2; the run then ends normally with no
  // vertex moved.
  if (functor)
    meshes->ApplyPointFunc(functor.get(), walks.vertices, 0, kind, nullptr, 1);

  meshes->SetProgressRange(false, 0, 0);
  app->EndProgress();
  return true;
}
