#include "twTaskBreakEdge.h"

#include "twTaskDataBreakEdge.h"
#include "twTaskDataCopy.h"

namespace {

// Built when the module is loaded; the task command library edits it in
// place, so every later request starts from its values.
twTaskDataBreakEdge g_defaults;

}  // namespace

twTaskData* twTaskBreakEdge::CreateTaskData()
{
  auto* record = new twTaskDataBreakEdge;
  CopyTaskData(&g_defaults, record);
  return record;
}

twTaskData* twTaskBreakEdge::GetDefaultTaskData() { return &g_defaults; }

void twTaskBreakEdge::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataBreakEdge>(source, destination);
}

bool twTaskBreakEdge::Execute(twTaskData* data)
{
  // EXECUTE-PLACEHOLDER
  return dynamic_cast<twTaskDataBreakEdge*>(data) != nullptr && false;
}
