#include "twTaskSyncMesh.h"

#include "twTaskDataSyncMesh.h"
#include "twTaskDataCopy.h"

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataSyncMesh g_defaults;

}  // namespace

twTaskData* twTaskSyncMesh::CreateTaskData()
{
  auto* record = new twTaskDataSyncMesh;
  CopyTaskData(&g_defaults, record);
  return record;
}

twTaskData* twTaskSyncMesh::GetDefaultTaskData() { return &g_defaults; }

void twTaskSyncMesh::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataSyncMesh>(source, destination);
}

bool twTaskSyncMesh::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataSyncMesh*>(data);
  if (!record)
    return false;
  // EXECUTE-PLACEHOLDER
  return false;
}
