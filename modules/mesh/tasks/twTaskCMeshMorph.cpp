#include "twTaskCMeshMorph.h"

#include "twTaskDataCopy.h"
#include "twTaskDataCMeshMorph.h"

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataCMeshMorph g_defaults;

}  // namespace

twTaskData* twTaskCMeshMorph::CreateTaskData()
{
  auto* record = new twTaskDataCMeshMorph;
  CopyTaskData(&g_defaults, record);
  return record;
}

twTaskData* twTaskCMeshMorph::GetDefaultTaskData() { return &g_defaults; }

void twTaskCMeshMorph::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataCMeshMorph>(source, destination);
}

bool twTaskCMeshMorph::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataCMeshMorph*>(data);
  if (!record || !GetApp())
    return false;
  // EXECUTE-PLACEHOLDER
  return false;
}
