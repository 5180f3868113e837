#include "twTaskMeshFaceFeatureSelect.h"

#include "twTaskDataCopy.h"
#include "twTaskDataMeshFaceFeatureSelect.h"

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataMeshFaceFeatureSelect g_defaults;

}  // namespace

twTaskData* twTaskMeshFaceFeatureSelect::CreateTaskData()
{
  auto* record = new twTaskDataMeshFaceFeatureSelect;
  CopyTaskData(&g_defaults, record);
  return record;
}

twTaskData* twTaskMeshFaceFeatureSelect::GetDefaultTaskData() { return &g_defaults; }

void twTaskMeshFaceFeatureSelect::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataMeshFaceFeatureSelect>(source, destination);
}

bool twTaskMeshFaceFeatureSelect::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataMeshFaceFeatureSelect*>(data);
  if (!record || !GetApp())
    return false;
  // EXECUTE-PLACEHOLDER
  return false;
}
