#include "twTaskOrientByPlane.h"

#include "twTaskDataOrientByPlane.h"
#include "twTaskDataCopy.h"

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataOrientByPlane g_defaults;

}  // namespace

twTaskData* twTaskOrientByPlane::CreateTaskData()
{
  auto* record = new twTaskDataOrientByPlane;
  CopyTaskData(&g_defaults, record);
  return record;
}

twTaskData* twTaskOrientByPlane::GetDefaultTaskData() { return &g_defaults; }

void twTaskOrientByPlane::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataOrientByPlane>(source, destination);
}

bool twTaskOrientByPlane::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataOrientByPlane*>(data);
  if (!record)
    return false;
  // EXECUTE-PLACEHOLDER
  return false;
}
