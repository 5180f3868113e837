#include "twTaskSculptMesh.h"

#include "twTaskDataSculptMesh.h"
#include "twTaskDataCopy.h"

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataSculptMesh g_defaults;

}  // namespace

twTaskData* twTaskSculptMesh::CreateTaskData()
{
  auto* record = new twTaskDataSculptMesh;
  CopyTaskData(&g_defaults, record);
  return record;
}

twTaskData* twTaskSculptMesh::GetDefaultTaskData() { return &g_defaults; }

void twTaskSculptMesh::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataSculptMesh>(source, destination);
}

bool twTaskSculptMesh::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataSculptMesh*>(data);
  if (!record)
    return false;
  // EXECUTE-PLACEHOLDER
  return false;
}
