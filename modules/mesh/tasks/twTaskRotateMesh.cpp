#include "twTaskRotateMesh.h"

#include "twTaskDataRotateMesh.h"
#include "twTaskDataCopy.h"

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataRotateMesh g_defaults;

}  // namespace

twTaskData* twTaskRotateMesh::CreateTaskData()
{
  auto* record = new twTaskDataRotateMesh;
  CopyTaskData(&g_defaults, record);
  return record;
}

twTaskData* twTaskRotateMesh::GetDefaultTaskData() { return &g_defaults; }

void twTaskRotateMesh::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataRotateMesh>(source, destination);
}

bool twTaskRotateMesh::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataRotateMesh*>(data);
  if (!record)
    return false;
  // EXECUTE-PLACEHOLDER
  return false;
}
