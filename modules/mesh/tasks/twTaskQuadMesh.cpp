#include "twTaskQuadMesh.h"

#include "thePairQuadFaceFunc.h"
#include "theRemoveQuadFaceFunc.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twMeshTaskCodes.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCopy.h"
#include "twTaskDataMeshQuadEditor.h"
#include "twTypeCodes.h"

namespace {

using twTypeCode::kMeshes;
// Face walks: the visible used faces of the selected meshes, and the
// selected faces of every mesh in increasing index order.
constexpr int kVisibleFacesOfSelectedMeshes = 15;
using twElementWalk::kSelectedFaces;

// Built when the module is loaded; the task command library edits it in
// place, so every later request starts from its values.
twTaskDataMeshQuadEditor g_quadMeshDefaults;

}  // namespace

twTaskData* twTaskQuadMesh::CreateTaskData()
{
  auto* record = new twTaskDataMeshQuadEditor;
  CopyTaskData(&g_quadMeshDefaults, record);
  return record;
}

twTaskData* twTaskQuadMesh::GetDefaultTaskData() { return &g_quadMeshDefaults; }

void twTaskQuadMesh::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataMeshQuadEditor>(source, destination);
}

bool twTaskQuadMesh::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataMeshQuadEditor*>(data);
  if (!record || !app_)
    return false;
  const int op = record->opCode;
  const int scope = record->scope;
  // An unknown scope would otherwise look like a run that did its work.
  if ((op != 0 && op != 1) || (scope != 0 && scope != 1))
    return false;
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  auto* meshes = database ? dynamic_cast<twSurfaceMgr*>(database->GetObjectMgr(kMeshes)) : nullptr;
  if (!meshes)
    return false;
  meshes->SetTraversalFilter(true, false, false);

  const int mode = scope == 0 ? kVisibleFacesOfSelectedMeshes : kSelectedFaces;
  if (op == 0) {
    thePairQuadFaceFunc pair(scope == 1);
    meshes->ApplyFaceFunc(&pair, mode, 0, record->targetKind, nullptr, 1);
  } else {
    theRemoveQuadFaceFunc dissolve;
    meshes->ApplyFaceFunc(&dissolve, mode, 0, record->targetKind, nullptr, 1);
  }
  return true;
}
