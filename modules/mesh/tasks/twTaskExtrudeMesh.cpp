#include "twTaskExtrudeMesh.h"

#include "twTaskDataCopy.h"
#include "twTaskDataExtrudeMesh.h"

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataExtrudeMesh g_defaults;

}  // namespace

twTaskData* twTaskExtrudeMesh::CreateTaskData()
{
  auto* record = new twTaskDataExtrudeMesh;
  CopyTaskData(&g_defaults, record);
  return record;
}

twTaskData* twTaskExtrudeMesh::GetDefaultTaskData() { return &g_defaults; }

void twTaskExtrudeMesh::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataExtrudeMesh>(source, destination);
}

bool twTaskExtrudeMesh::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataExtrudeMesh*>(data);
  if (!record || !GetApp())
    return false;
  // EXECUTE-PLACEHOLDER
  return false;
}
