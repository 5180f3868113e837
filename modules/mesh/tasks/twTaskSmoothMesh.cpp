/*
 * Runs one smoothing request from start to end: it checks the record, has a factory build the
 * smoother, locks the hole rims, walks the vertices, then hands the locks back and refreshes the
 * normals if the smoother asks for it. Operation 4 handles a single mesh through that mesh's own
 * walks, while 0 to 3 fill a SmoothWalks and go through the mesh manager. The rims must be locked
 * before the vertex walk, because that walk picks unlocked vertices, and volumes are measured on
 * both sides of it. New records are copied from one shared default record.
 */
#include "twTaskSmoothMesh.h"

#include "theCollectVolumeFunc.h"
#include "theComputeMeshNormalFunc.h"
#include "theLockHoleFunc.h"
#include "theReComputeSelectFaceNormalFunc.h"
#include "smoothers/theSmoother.h"
#include "smoothers/twAttributeSmootherFactory.h"
#include "smoothers/twPositionSmootherFactory.h"
#include "twApp.h"
#include "twViewFlags.h"
#include "twBox.h"
#include "twDataBaseMgr.h"
#include "twMeshTaskCodes.h"
#include "twSurfaceMgr.h"
#include "twTaskDataSmoothMesh.h"
#include "twTaskDataCopy.h"
#include "twSmoothingRunEnd.h"
#include "twTriMesh.h"
#include "twWalkModes.h"

#include <cmath>
#include <list>
#include <memory>

namespace {

// Built when the module is loaded; the task command library edits it in
// place, so every later request starts from its values.
twTaskDataSmoothMesh g_smoothMeshDefaults;

constexpr int kSuperRingsFlag = 0x2008A;
constexpr int kMoveHolesFlag = 0x10D0D;
using twMeshTask::kLayerAFlag;
using twMeshTask::kLayerBFlag;

// Walk modes of the mesh manager and of a mesh's own walks.
using twElementWalk::kEveryHole;
using twElementWalk::kHolesOfSelectedMeshes;
using twElementWalk::kUnlockedSelectedVertices;
using twElementWalk::kUnlockedVertices;
using twElementWalk::kUnlockedVerticesOfSelectedFaces;
using twElementWalk::kUnlockedVerticesOfSelectedMeshes;
using twMeshWalk::kEveryMesh;
using twMeshWalk::kMeshesWithSelectedFaces;
using twMeshWalk::kSelectedMeshes;

// Selects the position factory; any other quantity goes to the attribute factory.
constexpr int kQuantityPositions = 0;

// The walks of one operation: which meshes the hole, volume and normal
// steps visit, which vertices the smoother gets.
struct SmoothWalks {
  int holes;
  int points;
  int meshes;
  // Whether the vertex walk is handed aborted_; the other walks run without it.
  bool abortable;
  // Whether the record may ask for a volume restore; it also decides how the progress range is
  // divided.
  bool volume;
  bool selectedFaceNormals;
};

// Scales each mesh about its box centre back to the volume it had before;
// a mesh whose volume vanished or changed sign keeps what the smoother left.
void RestoreVolumes(twSurfaceMgr& meshes, const std::map<int, double>& before, const std::map<int, double>& after)
{
  for (const auto& [index, was] : before) {
    const auto now = after.find(index);
    // A mesh missing from the second measurement has nothing to compare, and the zero test keeps
    // the division below defined.
    if (now == after.end() || now->second == 0.0)
      continue;
    // Volume grows with the cube of length, so the scale is the cube root of this ratio: 8 before
    // and 1 after give a ratio of 8 and a scale of 2.
    const double ratio = was / now->second;
    // The negated test also catches NaN; 5 before and -5 after give -1, which is skipped too.
    if (!(ratio > 0.0) || !std::isfinite(ratio))
      continue;
    twTriMesh* mesh = meshes.GetMesh(index);
    if (!mesh)
      continue;
    twBox3f box;
    mesh->GetBoundingBox(box, 0);
    if (box.IsEmpty())
      continue;
    mesh->ScaleVertices(std::cbrt(ratio), (box.min + box.max) * 0.5f);
  }
}

}  // namespace

twTaskData* twTaskSmoothMesh::CreateTaskData()
{
  auto* record = new twTaskDataSmoothMesh;
  CopyTaskData(&g_smoothMeshDefaults, record);
  return record;
}

twTaskData* twTaskSmoothMesh::GetDefaultTaskData() { return &g_smoothMeshDefaults; }

void twTaskSmoothMesh::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataSmoothMesh>(source, destination);
}

bool twTaskSmoothMesh::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataSmoothMesh*>(data);
  twApp* app = GetApp();
  if (!record || !app)
    return false;
  twDataBaseMgr* database = app->GetDataBaseMgr();
  // The record names the manager by kind; the cast turns away a manager that is not a
  // twSurfaceMgr.
  auto* meshes = database ? dynamic_cast<twSurfaceMgr*>(database->GetObjectMgr(record->targetKind)) : nullptr;
  if (!meshes)
    return false;
  const int operation = record->opCode;
  if (operation < 0 || operation > 4)
    return false;

  const float step = app->GetFloatFlag(twViewFlag::kWeightScale) * app->GetFloatFlag(twViewFlag::kBrushStrength);
  std::unique_ptr<theSmoother> smoother;
  try {
    if (record->smoothedQuantity == kQuantityPositions)
      smoother.reset(twPositionSmootherFactory::Create(*record, step, app->GetLongFlag(kSuperRingsFlag)));
    else
      smoother.reset(twAttributeSmootherFactory::CreateForQuantity(*record, step, app->GetLongFlag(kLayerAFlag),
                                                                   app->GetLongFlag(kLayerBFlag)));
  } catch (...) {
    // No rim has been locked and no filter set yet, so there is nothing to undo here.
    return false;
  }
  if (!smoother)
    return false;

  const int kind = record->targetKind;
  meshes->SetTraversalFilter(true, true, false);
  const bool lockHoles = !app->GetBooleanFlag(kMoveHolesFlag);
  app->SetProgressRange(100);

  // One functor locks and unlocks, so that only the locks this run took
  // are handed back (the user's stay), whatever ends the run.
  theLockHoleFunc rims(true);
  try {
    // Declared after rims, so rims still exists when this object is destroyed, on an early return
    // as well as on an exception.
    const twSmoothingRunEnd end(*app, *meshes, rims);
    // Locking and unlocking share this helper, so both are skipped together when the holes are
    // free to move.
    auto walkHoles = [&](int mode, bool lock, int from, int to) {
      if (!lockHoles)
        return;
      meshes->SetProgressRange(true, from, to);
      rims.SetLock(lock);
      meshes->ApplyHoleFunc(&rims, mode, kind, nullptr, 1);
    };

    // One mesh named by index: this path makes a single pass and does not itself read
    // iterationCount or preserveVolume.
    if (operation == 4) {
      twTriMesh* mesh = meshes->GetMesh(record->meshIndex);
      if (!mesh)
        return true;
      meshes->SetProgressRange(true, 1, 10);
      // A mesh's own walks fill only the mesh fields of a functor.
      rims.app = app;
      rims.manager = meshes;
      smoother->app = app;
      smoother->manager = meshes;
      if (lockHoles) {
        mesh->SetTraversalProgress(true, 1, 10);
        mesh->ForEachHole(&rims, kEveryHole, kind, nullptr, 1);
      }
      mesh->SetTraversalProgress(true, 11, 90);
      mesh->ForEachPoint(smoother.get(), kUnlockedVertices, 0, kind, nullptr, 1);
      if (lockHoles) {
        rims.SetLock(false);
        mesh->ForEachHole(&rims, kEveryHole, kind, nullptr, 1);
      }
      mesh->SetTraversalProgress(true, 91, 100);
      if (smoother->refreshNormals)
        mesh->UpdateNormals(true, true, true);
      mesh->SetTraversalProgress(false, 0, 0);
      return true;
    }

    SmoothWalks walks{};
    switch (operation) {
      case 0:
        walks = {kEveryHole, kUnlockedVertices, kEveryMesh, true, true, false};
        break;
      case 1: {
        // With nothing selected the request covers all objects of this kind; the walks chosen
        // below visit selected meshes and would otherwise find none.
        const std::list<int>* selection = meshes->GetSelectionList();
        if (!selection || selection->empty())
          meshes->SelectAllObjects(kind, true);
        walks = {kHolesOfSelectedMeshes, kUnlockedVerticesOfSelectedMeshes, kSelectedMeshes, true, true, false};
        break;
      }
      case 2:
        walks = {kEveryHole, kUnlockedSelectedVertices, kEveryMesh, false, false, true};
        break;
      // Only operation 3 gets here, since the range check turned away other values and 4 has
      // already returned.
      default:
        walks = {kEveryHole, kUnlockedVerticesOfSelectedFaces, kMeshesWithSelectedFaces, false, false, true};
        break;
    }
    const bool preserveVolume = walks.volume && record->preserveVolume;

    // Without a volume step the lock walk takes over its share of the progress, 1 to 10 instead of
    // 1 to 5.
    walkHoles(walks.holes, true, 1, walks.volume ? 5 : 10);
    theCollectVolumeFunc before;
    if (preserveVolume) {
      meshes->SetProgressRange(true, 5, 10);
      meshes->ApplyMeshFunc(&before, walks.meshes, kind, nullptr, 1);
    }
    meshes->SetProgressRange(true, 10, 80);
    // An abort can only cut this walk short: its result is not read and the later walks get no
    // abort flag, so volumes, locks and normals are still dealt with.
    meshes->ApplyPointFunc(smoother.get(), walks.points, 0, kind, walks.abortable ? &aborted_ : nullptr,
                           record->iterationCount);
    if (preserveVolume) {
      meshes->SetProgressRange(true, 80, 85);
      // Measured with the same mesh mode as before, because RestoreVolumes pairs the two maps by
      // mesh index.
      theCollectVolumeFunc after;
      meshes->ApplyMeshFunc(&after, walks.meshes, kind, nullptr, 1);
      RestoreVolumes(*meshes, before.volumes, after.volumes);
    }
    walkHoles(walks.holes, false, walks.volume ? 85 : 80, walks.volume ? 90 : 85);
    rims.UnlockAll();

    if (smoother->refreshNormals) {
      if (walks.selectedFaceNormals) {
        theReComputeSelectFaceNormalFunc normals;
        meshes->SetProgressRange(true, operation == 2 ? 90 : 85, 100);
        meshes->ApplyMeshFunc(&normals, walks.meshes, kind, nullptr, 1);
      } else {
        theComputeMeshNormalFunc normals;
        meshes->SetProgressRange(true, 90, 100);
        meshes->ApplyMeshFunc(&normals, walks.meshes, kind, nullptr, 1);
      }
    }
  } catch (...) {
    return false;
  }
  return true;
}
