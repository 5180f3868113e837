#include "twTaskMeshEdgeFeatureSelect.h"

#include "twTaskDataCopy.h"
#include "twTaskDataMeshEdgeFeatureSelect.h"

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataMeshEdgeFeatureSelect g_defaults;

}  // namespace

twTaskData* twTaskMeshEdgeFeatureSelect::CreateTaskData()
{
  auto* record = new twTaskDataMeshEdgeFeatureSelect;
  CopyTaskData(&g_defaults, record);
  return record;
}

twTaskData* twTaskMeshEdgeFeatureSelect::GetDefaultTaskData() { return &g_defaults; }

void twTaskMeshEdgeFeatureSelect::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataMeshEdgeFeatureSelect>(source, destination);
}

bool twTaskMeshEdgeFeatureSelect::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataMeshEdgeFeatureSelect*>(data);
  if (!record || !GetApp())
    return false;
  // EXECUTE-PLACEHOLDER
  return false;
}
