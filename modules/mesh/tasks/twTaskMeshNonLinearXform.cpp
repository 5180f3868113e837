#include "twTaskMeshNonLinearXform.h"

#include "twTaskDataMeshNonLinearXform.h"
#include "twTaskDataCopy.h"

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataMeshNonLinearXform g_defaults;

}  // namespace

twTaskData* twTaskMeshNonLinearXform::CreateTaskData()
{
  // A record with the defaults, not a copy of the default record.
  return new twTaskDataMeshNonLinearXform;
}

twTaskData* twTaskMeshNonLinearXform::GetDefaultTaskData() { return &g_defaults; }

void twTaskMeshNonLinearXform::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataMeshNonLinearXform>(source, destination);
}

bool twTaskMeshNonLinearXform::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataMeshNonLinearXform*>(data);
  if (!record)
    return false;
  // EXECUTE-PLACEHOLDER
  return false;
}
