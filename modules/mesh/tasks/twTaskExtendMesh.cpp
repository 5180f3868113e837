/*
 * Thickens either the selected meshes or the one mesh the record names, by walking vertices, then
 * faces, then on request hole rims with three file-scope functors. The vertex walk gathers meshes
 * in g_points.touched, and these get their topology rebuilt once the walks are done; temporary
 * fields are then cleared and mesh textures invalidated. The functors are shared by all runs, so
 * each run must set the distance and empty the list first, and two runs must not overlap.
 */
#include "twTaskExtendMesh.h"

#include "theClearTempFieldFunc.h"
#include "theFaceExtendClosingGapFunc.h"
#include "theFaceExtendFunc.h"
#include "thePointExtendFunc.h"
#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twMeshTaskCodes.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCopy.h"
#include "twTaskDataExtendMesh.h"
#include "twTriMesh.h"
#include "twTypeCodes.h"
#include "twWalkModes.h"

namespace {

// Built when the module is loaded; the task command library edits it in
// place, so every later request starts from its values.
twTaskDataExtendMesh g_extendMeshDefaults;

using twElementWalk::kShownFacesOfSelectedMeshes;
using twElementWalk::kVerticesOfSelectedMeshes;
using twMeshTask::kTextureLayer;
using twMeshWalk::kEveryMesh;
using twTypeCode::kMeshes;

thePointExtendFunc g_points;
theFaceExtendFunc g_faces;
theFaceExtendClosingGapFunc g_gaps;

}  // namespace

twTaskData* twTaskExtendMesh::CreateTaskData()
{
  auto* record = new twTaskDataExtendMesh;
  CopyTaskData(&g_extendMeshDefaults, record);
  return record;
}

twTaskData* twTaskExtendMesh::GetDefaultTaskData() { return &g_extendMeshDefaults; }

void twTaskExtendMesh::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataExtendMesh>(source, destination);
}

bool twTaskExtendMesh::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataExtendMesh*>(data);
  if (!record || !app_)
    return false;
  const int op = record->opCode;
  if (op < 0 || op > 2)
    return false;
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  auto* meshes = database ? dynamic_cast<twSurfaceMgr*>(database->GetObjectMgr(kMeshes)) : nullptr;
  if (!meshes)
    return false;
  meshes->SetTraversalFilter(true, false, false);
  g_points.distance = record->distance;
  g_points.touched.clear();

  // Closing 0 leaves the rims open and 1 adds the band between each rim and its copy. With another
  // value no walk runs, but the clean-up below still does.
  const bool extend = record->closing == 0 || record->closing == 1;
  const bool close = record->closing == 1;
  if (op == 0 && extend) {
    // Vertices go first, since the reversed faces and the rim band are laid over the copies this
    // walk makes.
    meshes->ApplyPointFunc(&g_points, kVerticesOfSelectedMeshes, 0, kMeshes, nullptr, 1);
    meshes->ApplyFaceFunc(&g_faces, kShownFacesOfSelectedMeshes, 0, kMeshes, nullptr, 1);
    if (close)
      meshes->ApplyHoleFunc(&g_gaps, kShownFacesOfSelectedMeshes, kMeshes, nullptr, 1);
  } else if (op == 2 && extend) {
    if (twTriMesh* mesh = meshes->GetMesh(record->meshIndex)) {
      // These walks start from the mesh and not from the manager, so the functors are given their
      // application and manager here.
      g_points.app = g_faces.app = g_gaps.app = app_;
      g_points.manager = g_faces.manager = g_gaps.manager = meshes;
      mesh->ForEachPoint(&g_points, kVerticesOfSelectedMeshes, 0, kMeshes, nullptr, 1);
      mesh->ForEachFace(&g_faces, kShownFacesOfSelectedMeshes, 0, kMeshes, nullptr, 1);
      if (close)
        mesh->ForEachHole(&g_gaps, kShownFacesOfSelectedMeshes, kMeshes, nullptr, 1);
    }
  }
  // The new faces carry no neighbours (they would all name face 0) and the
  // new vertices no normals until the topology is built again.
  for (twTriMesh* mesh : g_points.touched)
    mesh->BuildTopology(1, 0, 100);
  // The list lives as long as the module; emptied, it keeps no pointer to a mesh that is deleted
  // later.
  g_points.touched.clear();

  theClearTempFieldFunc clear;
  meshes->ApplyMeshFunc(&clear, kEveryMesh, kMeshes, nullptr, 1);
  if (tw2DImageMgr* images = database->Get2DImageMgr())
    images->InvalidateMeshTextures(kTextureLayer);
  return true;
}
