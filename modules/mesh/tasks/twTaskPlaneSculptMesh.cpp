#include "twTaskPlaneSculptMesh.h"

#include "planesculpt/theProjectHoleToPlaneFunc.h"
#include "planesculpt/theTwoPlaneStretchFunc.h"
#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twMeshTaskCodes.h"
#include "twSurfaceMgr.h"
#include "twTaskDataPlaneSculptMesh.h"
#include "twTypeCodes.h"

#include <algorithm>

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataPlaneSculptMeshImpl g_planeSculptMeshDefaults(2);

using twTypeCode::kMeshes;
constexpr int kStretch = 0;
constexpr int kProjectHoles = 3;
// Every used vertex of the selected meshes.
using twElementWalk::kVerticesOfSelectedMeshes;
// Every hole of the selected meshes.
constexpr int kEveryHoleOfSelectedMeshes = 16;
using twMeshTask::kTextureLayer;

// The planes a record's lists really hold.
int PlanesHeld(const twTaskDataPlaneSculptMesh& record)
{
  if (!record.sourcePlanes || !record.targetPlanes)
    return 0;
  return std::max(record.planeCount, 0);
}

}  // namespace

twTaskData* twTaskPlaneSculptMesh::CreateTaskData()
{
  auto* record = new twTaskDataPlaneSculptMeshImpl(2);
  CopyTaskData(&g_planeSculptMeshDefaults, record);
  return record;
}

twTaskData* twTaskPlaneSculptMesh::GetDefaultTaskData() { return &g_planeSculptMeshDefaults; }

void twTaskPlaneSculptMesh::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  const auto* from = dynamic_cast<const twTaskDataPlaneSculptMesh*>(source);
  auto* to = dynamic_cast<twTaskDataPlaneSculptMesh*>(destination);
  if (!from || !to || from == to)
    return;
  // Each record's arrays are as long as its own count: only the planes
  // both hold are copied, and the destination keeps its count.
  const int planes = std::min(PlanesHeld(*from), PlanesHeld(*to));
  std::copy_n(from->sourcePlanes, planes, to->sourcePlanes);
  std::copy_n(from->targetPlanes, planes, to->targetPlanes);
  // A background run works on the copy, so the copy must carry the
  // header (the kind among it) and the projection plane as well.
  static_cast<twTaskData&>(*to) = *from;
  to->projectionPlane = from->projectionPlane;
  to->opCode = from->opCode;
}

bool twTaskPlaneSculptMesh::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataPlaneSculptMesh*>(data);
  if (!record || !app_)
    return false;
  const int op = record->opCode;
  if (op < 0 || op > kProjectHoles)
    return false;
  // The stretch needs a pair of planes before and after the move.
  if (op == kStretch && PlanesHeld(*record) < 2)
    return false;
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  if (!meshes)
    return false;
  meshes->SetTraversalFilter(true, false, false);

  if (op == kStretch) {
    theTwoPlaneStretchFunc stretch(record->sourcePlanes, record->targetPlanes);
    meshes->ApplyPointFunc(&stretch, kVerticesOfSelectedMeshes, 0, kMeshes, nullptr, 1);
  } else if (op == kProjectHoles) {
    theProjectHoleToPlaneFunc project;
    project.plane = record->projectionPlane;
    meshes->ApplyHoleFunc(&project, kEveryHoleOfSelectedMeshes, kMeshes, nullptr, 1);
  }

  if (tw2DImageMgr* images = database->Get2DImageMgr())
    images->InvalidateMeshTextures(kTextureLayer);
  return true;
}
