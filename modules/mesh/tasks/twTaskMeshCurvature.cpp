#include "twTaskMeshCurvature.h"

#include "twTaskDataMeshCurvature.h"
#include "twTaskDataCopy.h"

namespace {

// Built when the module is loaded; the task command library edits it in
// place, so every later request starts from its values.
twTaskDataMeshCurvature g_defaults;

}  // namespace

twTaskData* twTaskMeshCurvature::CreateTaskData()
{
  auto* record = new twTaskDataMeshCurvature;
  CopyTaskData(&g_defaults, record);
  return record;
}

twTaskData* twTaskMeshCurvature::GetDefaultTaskData() { return &g_defaults; }

void twTaskMeshCurvature::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataMeshCurvature>(source, destination);
}

bool twTaskMeshCurvature::Execute(twTaskData* data)
{
  // EXECUTE-PLACEHOLDER
  return dynamic_cast<twTaskDataMeshCurvature*>(data) != nullptr && false;
}
