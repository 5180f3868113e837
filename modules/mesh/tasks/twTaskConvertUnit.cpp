#include "twTaskConvertUnit.h"

#include "twTaskDataConvertUnit.h"
#include "twTaskDataCopy.h"

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataConvertUnit g_defaults;

}  // namespace

twTaskData* twTaskConvertUnit::CreateTaskData()
{
  auto* record = new twTaskDataConvertUnit;
  CopyTaskData(&g_defaults, record);
  return record;
}

twTaskData* twTaskConvertUnit::GetDefaultTaskData() { return &g_defaults; }

void twTaskConvertUnit::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataConvertUnit>(source, destination);
}

bool twTaskConvertUnit::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataConvertUnit*>(data);
  if (!record)
    return false;
  // EXECUTE-PLACEHOLDER
  return false;
}
