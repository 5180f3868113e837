#include "twTaskEditMarker.h"

#include "twTaskDataCopy.h"
#include "twTaskDataEditMarker.h"

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataEditMarker g_defaults;

}  // namespace

twTaskData* twTaskEditMarker::CreateTaskData()
{
  auto* record = new twTaskDataEditMarker;
  CopyTaskData(&g_defaults, record);
  return record;
}

twTaskData* twTaskEditMarker::GetDefaultTaskData() { return &g_defaults; }

void twTaskEditMarker::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataEditMarker>(source, destination);
}

bool twTaskEditMarker::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataEditMarker*>(data);
  if (!record || !GetApp())
    return false;
  // EXECUTE-PLACEHOLDER
  return false;
}
