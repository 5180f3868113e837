#include "twTaskAnalyticsSculptMesh.h"

#include "twTaskDataAnalyticsSculptMesh.h"
#include "twTaskDataCopy.h"

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataAnalyticsSculptMesh g_defaults;

}  // namespace

twTaskData* twTaskAnalyticsSculptMesh::CreateTaskData()
{
  auto* record = new twTaskDataAnalyticsSculptMesh;
  CopyTaskData(&g_defaults, record);
  return record;
}

twTaskData* twTaskAnalyticsSculptMesh::GetDefaultTaskData() { return &g_defaults; }

void twTaskAnalyticsSculptMesh::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataAnalyticsSculptMesh>(source, destination);
}

bool twTaskAnalyticsSculptMesh::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataAnalyticsSculptMesh*>(data);
  if (!record)
    return false;
  // EXECUTE-PLACEHOLDER
  return false;
}
