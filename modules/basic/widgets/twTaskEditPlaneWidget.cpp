#include "twTaskEditPlaneWidget.h"

#include "twTaskDataEditPlaneWidget.h"

namespace {

twTaskDataEditPlaneWidget g_editPlaneWidgetDefaults;

}  // namespace

twTaskData* twTaskEditPlaneWidget::CreateTaskData()
{
  auto* record = new twTaskDataEditPlaneWidget;
  CopyTaskData(&g_editPlaneWidgetDefaults, record);
  return record;
}

twTaskData* twTaskEditPlaneWidget::GetDefaultTaskData() { return &g_editPlaneWidgetDefaults; }

void twTaskEditPlaneWidget::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  const auto* from = dynamic_cast<const twTaskDataEditPlaneWidget*>(source);
  auto* to = dynamic_cast<twTaskDataEditPlaneWidget*>(destination);
  if (!from || !to || from == to)
    return;
  // The assignment copies the header without the reference count and the
  // operation code, then every field.
  *to = *from;
  to->opCode = from->opCode;
}

// The plane-widget editor tool answers the request before it gets here.
bool twTaskEditPlaneWidget::Execute(twTaskData*) { return true; }
