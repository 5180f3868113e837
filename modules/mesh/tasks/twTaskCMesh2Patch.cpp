#include "twTaskCMesh2Patch.h"

#include "twTaskDataCopy.h"
#include "twTaskDataCMesh2Patch.h"

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataCMesh2Patch g_defaults;

}  // namespace

twTaskData* twTaskCMesh2Patch::CreateTaskData()
{
  auto* record = new twTaskDataCMesh2Patch;
  CopyTaskData(&g_defaults, record);
  return record;
}

twTaskData* twTaskCMesh2Patch::GetDefaultTaskData() { return &g_defaults; }

void twTaskCMesh2Patch::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataCMesh2Patch>(source, destination);
}

bool twTaskCMesh2Patch::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataCMesh2Patch*>(data);
  if (!record || !GetApp())
    return false;
  // EXECUTE-PLACEHOLDER
  return false;
}
