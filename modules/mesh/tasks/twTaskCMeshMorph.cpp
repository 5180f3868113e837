#include "twTaskCMeshMorph.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twMorphConstrainedMesh.h"
#include "twMorphRun.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCMeshMorph.h"
#include "twTaskDataCopy.h"
#include "twTypeCodes.h"

#include <cstdint>

namespace {

using twTypeCode::kMeshes;
constexpr int kTypeMask = static_cast<int>(0xFF000000u);

constexpr uint32_t kLastScope = 4;
constexpr int kLastOperation = 16;
constexpr int kBuildConstrainedMesh = 9;
constexpr int kFirstPlainMeshTransfer = 12;
constexpr int kLayersToSelection = 14;
constexpr int kDetachConstrainedMeshes = 16;

// The mesh manager of a kind; constrained meshes share the plain meshes'
// manager when their kind has none of its own.
twSurfaceMgr* MeshManagerOf(twDataBaseMgr& database, int kind)
{
  if (auto* meshes = dynamic_cast<twSurfaceMgr*>(database.GetObjectMgr(kind)))
    return meshes;
  if ((kind & kTypeMask) == twMorphConstrainedMesh::kKind)
    return database.GetSurfaceMgr();
  return nullptr;
}

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataCMeshMorph g_cmeshMorphDefaults;

}  // namespace

twTaskData* twTaskCMeshMorph::CreateTaskData()
{
  auto* record = new twTaskDataCMeshMorph;
  CopyTaskData(&g_cmeshMorphDefaults, record);
  return record;
}

twTaskData* twTaskCMeshMorph::GetDefaultTaskData() { return &g_cmeshMorphDefaults; }

void twTaskCMeshMorph::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataCMeshMorph>(source, destination);
}

bool twTaskCMeshMorph::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataCMeshMorph*>(data);
  twApp* app = GetApp();
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  if (!record || !database)
    return false;
  twSurfaceMgr* meshes = MeshManagerOf(*database, record->targetKind);
  if (!meshes)
    return false;
  // Walks of this task see every finished mesh, hidden ones included.
  meshes->SetTraversalFilter(true, false, false);

  const auto scope = static_cast<uint32_t>(record->opCode);
  const int operation = record->operation;
  if (scope > kLastScope || operation < 0 || operation > kLastOperation)
    return false;

  bool done = true;
  if (operation == kBuildConstrainedMesh) {
    if (scope <= 1)
      done = twMorphConstrainedMesh::Build(*app, *database, *meshes, *record);
  } else if (scope == 1 && operation == kDetachConstrainedMeshes) {
    twMorphConstrainedMesh::DetachSelected(*database);
  } else if (scope == 1 && operation > kBuildConstrainedMesh) {
    // Colours and per-vertex layers go to meshes of the record's kind; the
    // per-face, layer-to-selection and distance transfers to plain meshes.
    const bool recordKind = operation < kFirstPlainMeshTransfer;
    twSurfaceMgr* walked = recordKind ? meshes : database->GetSurfaceMgr();
    if (!walked)
      return false;
    walked->SetTraversalFilter(true, false, false);
    twMorphRun run(*app, *database, *walked, recordKind ? record->targetKind & kTypeMask : kMeshes, *record);
    done = operation == kLayersToSelection ? run.TransferLayersToSelection() : run.Transfer(operation);
  } else if (scope >= 1 && scope <= 3 && operation < kBuildConstrainedMesh) {
    twMorphRun run(*app, *database, *meshes, record->targetKind & kTypeMask, *record);
    run.TentacleOperation(operation, static_cast<int>(scope));
  }

  meshes->SetProgressRange(false, 0, 0);
  app->EndProgress();
  return done;
}
