#include "twTaskScaleMesh.h"

#include "twTaskDataScaleMesh.h"
#include "twTaskDataCopy.h"

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataScaleMesh g_defaults;

}  // namespace

twTaskData* twTaskScaleMesh::CreateTaskData()
{
  auto* record = new twTaskDataScaleMesh;
  CopyTaskData(&g_defaults, record);
  return record;
}

twTaskData* twTaskScaleMesh::GetDefaultTaskData() { return &g_defaults; }

void twTaskScaleMesh::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataScaleMesh>(source, destination);
}

bool twTaskScaleMesh::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataScaleMesh*>(data);
  if (!record)
    return false;
  // EXECUTE-PLACEHOLDER
  return false;
}
