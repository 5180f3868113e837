#include "twTaskSmoothMeshAttribute.h"

#include "theLockHoleFunc.h"
#include "smoothers/theSmoother.h"
#include "smoothers/twAttributeSmootherFactory.h"
#include "twApp.h"
#include "twViewFlags.h"
#include "twMeshTaskCodes.h"
#include "twMeshTaskServices.h"
#include "twSurfaceMgr.h"
#include "twTaskDataSmoothMeshAttribute.h"
#include "twTaskDataCopy.h"
#include "twSmoothingRunEnd.h"
#include "twTriMesh.h"
#include "twTypeCodes.h"

#include <memory>

namespace {

// Built when the module is loaded; the task command library edits it in
// place, so every later request starts from its values.
twTaskDataSmoothMeshAttribute g_smoothMeshAttributeDefaults;

using twMeshTask::kLayerAFlag;
using twMeshTask::kLayerBFlag;
using twTypeCode::kMeshes;

// Walk modes of the mesh manager and of a mesh's own walks.
using twElementWalk::kEveryHole;
using twElementWalk::kHolesOfSelectedMeshes;
using twElementWalk::kUnlockedSelectedVertices;
using twElementWalk::kUnlockedVertices;
using twElementWalk::kUnlockedVerticesOfSelectedFaces;
using twElementWalk::kUnlockedVerticesOfSelectedMeshes;

}  // namespace

twTaskData* twTaskSmoothMeshAttribute::CreateTaskData()
{
  auto* record = new twTaskDataSmoothMeshAttribute;
  CopyTaskData(&g_smoothMeshAttributeDefaults, record);
  return record;
}

twTaskData* twTaskSmoothMeshAttribute::GetDefaultTaskData() { return &g_smoothMeshAttributeDefaults; }

void twTaskSmoothMeshAttribute::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataSmoothMeshAttribute>(source, destination);
}

bool twTaskSmoothMeshAttribute::Execute(twTaskData* data)
{
  const auto* record = dynamic_cast<const twTaskDataSmoothMeshAttribute*>(data);
  twApp* app = GetApp();
  if (!record || !app)
    return false;
  twSurfaceMgr* meshes = twMeshTaskServices::Meshes(app);
  if (!meshes)
    return false;
  const int scope = record->opCode;
  if (scope < 0 || scope > 4)
    return false;

  const float step = app->GetFloatFlag(twViewFlag::kWeightScale) * app->GetFloatFlag(twViewFlag::kBrushStrength);
  std::unique_ptr<theSmoother> smoother;
  try {
    smoother.reset(twAttributeSmootherFactory::CreateForKind(*record, step, app->GetLongFlag(kLayerAFlag),
                                                             app->GetLongFlag(kLayerBFlag)));
  } catch (...) {
    return false;
  }
  if (!smoother)
    return false;

  // Meshes still being built (no flag 0) are left out; hidden ones are not.
  meshes->SetTraversalFilter(true, false, false);

  // One functor locks and unlocks, so that only the locks this run took
  // are handed back (the user's stay), whatever ends the run.
  theLockHoleFunc rims(true);
  try {
    const twSmoothingRunEnd end(*app, *meshes, rims);
    const twAbortFlag* abort = &aborted_;

    if (scope == 4) {
      twTriMesh* mesh = meshes->GetMesh(record->meshIndex);
      if (!mesh)
        return true;
      // A mesh's own walks fill only the mesh fields of a functor.
      rims.app = app;
      rims.manager = meshes;
      smoother->app = app;
      smoother->manager = meshes;
      mesh->ForEachHole(&rims, kHolesOfSelectedMeshes, kMeshes, nullptr, 1);
      mesh->ForEachPoint(smoother.get(), kUnlockedVerticesOfSelectedMeshes, 0, kMeshes, nullptr, 1);
      rims.SetLock(false);
      mesh->ForEachHole(&rims, kHolesOfSelectedMeshes, kMeshes, nullptr, 1);
      return true;
    }

    int holes = kEveryHole;
    int points = kUnlockedVertices;
    switch (scope) {
      case 0: break;
      case 1:
        holes = kHolesOfSelectedMeshes;
        points = kUnlockedVerticesOfSelectedMeshes;
        break;
      case 2: points = kUnlockedSelectedVertices; break;
      default: points = kUnlockedVerticesOfSelectedFaces; break;
    }
    const bool lockHoles = !record->holesFree;
    if (scope <= 1) {
      app->SetProgressRange(100);
      meshes->SetProgressRange(true, 1, 80);
    }
    if (lockHoles)
      meshes->ApplyHoleFunc(&rims, holes, kMeshes, abort, 1);
    meshes->ApplyPointFunc(smoother.get(), points, 0, kMeshes, abort, record->passes);
    // After an abort the unlock walk visits nothing: the run's end hands
    // the locks back instead.
    if (lockHoles) {
      rims.SetLock(false);
      meshes->ApplyHoleFunc(&rims, holes, kMeshes, abort, 1);
    }
  } catch (...) {
    return false;
  }
  return true;
}
