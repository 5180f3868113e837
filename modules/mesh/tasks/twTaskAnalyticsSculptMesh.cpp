#include "twTaskAnalyticsSculptMesh.h"

#include "planesculpt/thePointFitToBasePlaneFunc.h"
#include "planesculpt/thePointFitToPlaneFunc.h"
#include "planesculpt/thePointUpdateByPlaneUVFunc.h"
#include "planesculpt/theWeightedPointFitToBasePlaneFunc.h"
#include "planesculpt/theWeightedPointFitToPlaneFunc.h"
#include "planesculpt/theWeightedPointFitToPlaneSaveUVFunc.h"
#include "planesculpt/theWeightedPointUpdateByPlaneUVFunc.h"
#include "theComputeMeshNormalFunc.h"
#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twMeshTaskCodes.h"
#include "twSurfaceMgr.h"
#include "twTaskDataAnalyticsSculptMesh.h"
#include "twTaskDataCopy.h"
#include "twTypeCodes.h"
#include "twWalkModes.h"

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataAnalyticsSculptMesh g_analyticsSculptMeshDefaults;

using twTypeCode::kConstrainedMeshes;
using twTypeCode::kMeshes;
// The vertices of the selected faces.
using twElementWalk::kVerticesOfSelectedFaces;
// The meshes that have selected faces.
using twMeshWalk::kMeshesWithSelectedFaces;
using twMeshTask::kTextureLayer;
constexpr int kLastCode = 10;

// The face tools on constrained meshes select, and weight, the faces of
// constrained meshes: their requests name that kind.  Every other request
// (the default record names none) works on plain meshes.
int WalkedKind(const twTaskDataAnalyticsSculptMesh& record)
{
  return record.targetKind == kConstrainedMeshes ? kConstrainedMeshes : kMeshes;
}

// One pass of the functor over the vertices of the selected faces.
void Walk(twSurfaceMgr& meshes, int kind, thePlaneFitFuncBase& fit, const twPlane3f* plane, bool refreshNormals)
{
  if (plane)
    fit.plane = *plane;
  fit.refreshNormals = refreshNormals;
  meshes.ApplyPointFunc(&fit, kVerticesOfSelectedFaces, 0, kind, nullptr, 1);
}

}  // namespace

twTaskData* twTaskAnalyticsSculptMesh::CreateTaskData()
{
  auto* record = new twTaskDataAnalyticsSculptMesh;
  CopyTaskData(&g_analyticsSculptMeshDefaults, record);
  return record;
}

twTaskData* twTaskAnalyticsSculptMesh::GetDefaultTaskData() { return &g_analyticsSculptMeshDefaults; }

void twTaskAnalyticsSculptMesh::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataAnalyticsSculptMesh>(source, destination);
}

bool twTaskAnalyticsSculptMesh::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataAnalyticsSculptMesh*>(data);
  if (!record || !app_)
    return false;
  const int op = record->opCode;
  if (op < 0 || op > kLastCode)
    return false;
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  if (!meshes)
    return false;
  // The base plane lives in the analytic-surface manager; without it the
  // fits onto that plane cannot run, and saying so beats a silent no-op.
  if ((op == 0 || op == 1) && !database->GetAnalyticSurfaceMgr())
    return false;
  meshes->SetTraversalFilter(true, false, false);

  const twPlane3f& plane = record->plane;
  const int kind = WalkedKind(*record);
  switch (op) {
    case 0: {
      thePointFitToBasePlaneFunc fit;
      Walk(*meshes, kind, fit, nullptr, false);
      break;
    }
    case 1: {
      theWeightedPointFitToBasePlaneFunc fit;
      Walk(*meshes, kind, fit, nullptr, false);
      break;
    }
    case 2: {
      thePointFitToPlaneFunc fit;
      Walk(*meshes, kind, fit, &plane, true);
      break;
    }
    case 3: {
      theWeightedPointFitToPlaneFunc fit;
      Walk(*meshes, kind, fit, &plane, true);
      break;
    }
    case 4: {
      theWeightedPointFitToPlaneSaveUVFunc fit;
      Walk(*meshes, kind, fit, &plane, true);
      break;
    }
    case 5: {
      thePointUpdateByPlaneUVFunc fit;
      Walk(*meshes, kind, fit, &plane, true);
      break;
    }
    case 6: {
      theWeightedPointUpdateByPlaneUVFunc fit;
      Walk(*meshes, kind, fit, &plane, true);
      break;
    }
    default: break;
  }
  if (op == 0 || op == 1) {
    theComputeMeshNormalFunc normals;
    meshes->ApplyMeshFunc(&normals, kMeshesWithSelectedFaces, kind, nullptr, 1);
  }

  if (tw2DImageMgr* images = database->Get2DImageMgr())
    images->InvalidateMeshTextures(kTextureLayer);
  return true;
}
