#include "twTaskSmoothMesh.h"

#include "twTaskDataSmoothMesh.h"
#include "twTaskDataCopy.h"

namespace {

// Built when the module is loaded; the task command library edits it in
// place, so every later request starts from its values.
twTaskDataSmoothMesh g_defaults;

}  // namespace

twTaskData* twTaskSmoothMesh::CreateTaskData()
{
  auto* record = new twTaskDataSmoothMesh;
  CopyTaskData(&g_defaults, record);
  return record;
}

twTaskData* twTaskSmoothMesh::GetDefaultTaskData() { return &g_defaults; }

void twTaskSmoothMesh::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataSmoothMesh>(source, destination);
}

bool twTaskSmoothMesh::Execute(twTaskData* data)
{
  // EXECUTE-PLACEHOLDER
  return dynamic_cast<twTaskDataSmoothMesh*>(data) != nullptr && false;
}
