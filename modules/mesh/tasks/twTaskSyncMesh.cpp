/*
 * Carries out one of two operations on the selected meshes, both using the key read from the
 * application: operation 0 runs a functor over their vertices, operation 1 runs one over the
 * meshes themselves. New records start as copies of a shared default record.
 */
#include "twTaskSyncMesh.h"

#include "theApplyMeshXformFunc.h"
#include "theSyncMeshFunc.h"
#include "twApp.h"
#include "twMeshTaskCodes.h"
#include "twMeshTaskServices.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCopy.h"
#include "twTaskDataSyncMesh.h"
#include "twWalkModes.h"

#include <list>

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataSyncMesh g_syncMeshDefaults;

using twElementWalk::kVerticesOfSelectedMeshes;
using twMeshTask::kFrameKeyFlag;
using twMeshWalk::kSelectedMeshes;

constexpr int kSyncOperation = 0;
constexpr int kApplyOperation = 1;

}  // namespace

twTaskData* twTaskSyncMesh::CreateTaskData()
{
  auto* record = new twTaskDataSyncMesh;
  CopyTaskData(&g_syncMeshDefaults, record);
  return record;
}

twTaskData* twTaskSyncMesh::GetDefaultTaskData() { return &g_syncMeshDefaults; }

void twTaskSyncMesh::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataSyncMesh>(source, destination);
}

bool twTaskSyncMesh::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataSyncMesh*>(data);
  twApp* app = GetApp();
  if (!record || !app)
    return false;
  twSurfaceMgr* meshes = twMeshTaskServices::Meshes(app);
  if (!meshes)
    return false;
  // An empty selection counts as failure here; nothing is selected on the user's behalf.
  if (!twMeshTaskServices::HasSelection(*meshes))
    return false;
  const int key = app->GetLongFlag(kFrameKeyFlag);
  meshes->SetTraversalFilter(true, true, false);

  if (record->opCode == kSyncOperation) {
    theSyncMeshFunc sync(key);
    // The walk's own result becomes the task's result, so a walk that reports false makes the
    // request fail.
    return meshes->ApplyPointFunc(&sync, kVerticesOfSelectedMeshes, 0, record->targetKind, nullptr, 1);
  }
  if (record->opCode == kApplyOperation) {
    theApplyMeshXformFunc apply(key);
    return meshes->ApplyMeshFunc(&apply, kSelectedMeshes, record->targetKind, nullptr, 1);
  }
  // An unknown operation code fails, though the traversal filter has been set by then.
  return false;
}
