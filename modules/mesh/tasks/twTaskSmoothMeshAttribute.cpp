#include "twTaskSmoothMeshAttribute.h"

#include "twTaskDataSmoothMeshAttribute.h"
#include "twTaskDataCopy.h"

namespace {

// Built when the module is loaded; the task command library edits it in
// place, so every later request starts from its values.
twTaskDataSmoothMeshAttribute g_defaults;

}  // namespace

twTaskData* twTaskSmoothMeshAttribute::CreateTaskData()
{
  auto* record = new twTaskDataSmoothMeshAttribute;
  CopyTaskData(&g_defaults, record);
  return record;
}

twTaskData* twTaskSmoothMeshAttribute::GetDefaultTaskData() { return &g_defaults; }

void twTaskSmoothMeshAttribute::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataSmoothMeshAttribute>(source, destination);
}

bool twTaskSmoothMeshAttribute::Execute(twTaskData* data)
{
  // EXECUTE-PLACEHOLDER
  return dynamic_cast<twTaskDataSmoothMeshAttribute*>(data) != nullptr && false;
}
