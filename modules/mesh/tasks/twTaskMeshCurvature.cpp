#include "twTaskMeshCurvature.h"

#include "ComputeAreaWeightFunc.h"
#include "ComputeCurvatureFunc.h"
#include "ComputeCurvatureStatFunc.h"
#include "ComputePrincipalDirectionFunc.h"
#include "InitCurvatureCoordFunc.h"
#include "theClearTempFieldFunc.h"
#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCopy.h"
#include "twTaskDataMeshCurvature.h"
#include "twTypeCodes.h"
#include "twWalkModes.h"

namespace {

// Built when the module is loaded; the task command library edits it in
// place, so every later request starts from its values.
twTaskDataMeshCurvature g_meshCurvatureDefaults;

using twTypeCode::kMeshes;
// Every used face that is not hidden, of the selected meshes.
constexpr int kVisibleFacesOfSelected = 15;
// Every used vertex of the selected meshes.
constexpr int kVerticesOfSelected = 9;
using twMeshWalk::kEveryMesh;
// The texture layer that colour maps of vertex attributes are drawn into.
constexpr int kAttributeTextures = 1;

}  // namespace

twTaskData* twTaskMeshCurvature::CreateTaskData()
{
  auto* record = new twTaskDataMeshCurvature;
  CopyTaskData(&g_meshCurvatureDefaults, record);
  return record;
}

twTaskData* twTaskMeshCurvature::GetDefaultTaskData() { return &g_meshCurvatureDefaults; }

void twTaskMeshCurvature::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataMeshCurvature>(source, destination);
}

bool twTaskMeshCurvature::Execute(twTaskData* data)
{
  const auto* record = dynamic_cast<twTaskDataMeshCurvature*>(data);
  if (!record || record->opCode != 0)
    return false;
  twApp* app = GetApp();
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  if (!meshes)
    return false;
  meshes->SetTraversalFilter(true, false, false);

  // Each step reads what the one before wrote for every face or vertex, so
  // each is a walk of its own; the walks ask no abort flag, since a run cut
  // short would leave tensor sums where curvatures belong.
  ComputeAreaWeightFunc areas;
  meshes->ApplyFaceFunc(&areas, kVisibleFacesOfSelected, 0, kMeshes, nullptr, 1);
  InitCurvatureCoordFunc frames;
  meshes->ApplyFaceFunc(&frames, kVisibleFacesOfSelected, 0, kMeshes, nullptr, 1);
  ComputeCurvatureFunc tensors;
  meshes->ApplyFaceFunc(&tensors, kVisibleFacesOfSelected, 0, kMeshes, nullptr, 1);
  ComputePrincipalDirectionFunc directions;
  meshes->ApplyPointFunc(&directions, kVerticesOfSelected, 0, kMeshes, nullptr, 1);
  ComputeCurvatureStatFunc statistics;
  meshes->ApplyPointFunc(&statistics, kVerticesOfSelected, 0, kMeshes, nullptr, 1);

  theClearTempFieldFunc clear;
  meshes->ApplyMeshFunc(&clear, kEveryMesh, kMeshes, nullptr, 1);

  // Textures drawn from these attributes are stale now; they are rebuilt
  // at the next redraw.
  if (tw2DImageMgr* images = database->Get2DImageMgr())
    images->InvalidateMeshTextures(kAttributeTextures);
  return true;
}
