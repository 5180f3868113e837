#include "twTaskTranslateMesh.h"

#include "twTaskDataTranslateMesh.h"
#include "twTaskDataCopy.h"

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataTranslateMesh g_defaults;

}  // namespace

twTaskData* twTaskTranslateMesh::CreateTaskData()
{
  auto* record = new twTaskDataTranslateMesh;
  CopyTaskData(&g_defaults, record);
  return record;
}

twTaskData* twTaskTranslateMesh::GetDefaultTaskData() { return &g_defaults; }

void twTaskTranslateMesh::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataTranslateMesh>(source, destination);
}

bool twTaskTranslateMesh::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataTranslateMesh*>(data);
  if (!record)
    return false;
  // EXECUTE-PLACEHOLDER
  return false;
}
