#include "twTaskCollapseEdge.h"

#include "twTaskDataCollapseEdge.h"
#include "twTaskDataCopy.h"

namespace {

// Built when the module is loaded; the task command library edits it in
// place, so every later request starts from its values.
twTaskDataCollapseEdge g_defaults;

}  // namespace

twTaskData* twTaskCollapseEdge::CreateTaskData()
{
  auto* record = new twTaskDataCollapseEdge;
  CopyTaskData(&g_defaults, record);
  return record;
}

twTaskData* twTaskCollapseEdge::GetDefaultTaskData() { return &g_defaults; }

void twTaskCollapseEdge::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataCollapseEdge>(source, destination);
}

bool twTaskCollapseEdge::Execute(twTaskData* data)
{
  // EXECUTE-PLACEHOLDER
  return dynamic_cast<twTaskDataCollapseEdge*>(data) != nullptr && false;
}
