#include "twTaskReverseOrientation.h"

#include "twTaskDataReverseOrientation.h"
#include "twTaskDataCopy.h"

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataReverseOrientation g_defaults;

}  // namespace

twTaskData* twTaskReverseOrientation::CreateTaskData()
{
  auto* record = new twTaskDataReverseOrientation;
  CopyTaskData(&g_defaults, record);
  return record;
}

twTaskData* twTaskReverseOrientation::GetDefaultTaskData() { return &g_defaults; }

void twTaskReverseOrientation::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataReverseOrientation>(source, destination);
}

bool twTaskReverseOrientation::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataReverseOrientation*>(data);
  if (!record)
    return false;
  // EXECUTE-PLACEHOLDER
  return false;
}
