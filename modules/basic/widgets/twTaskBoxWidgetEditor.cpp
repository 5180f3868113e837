/*
 * Turns a box request into calls on the analytic-surface manager: Execute reads the box id from
 * the long flag that the record names, then acts by operation code. New records are filled from
 * one shared default through CopyTaskData, so a change to that default reaches each record created
 * later.
 */
#include "twTaskBoxWidgetEditor.h"

#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twTaskDataBoxWidgetEditor.h"

namespace {

twTaskDataBoxWidgetEditor g_boxWidgetEditorDefaults;

}  // namespace

twTaskData* twTaskBoxWidgetEditor::CreateTaskData()
{
  auto* record = new twTaskDataBoxWidgetEditor;
  CopyTaskData(&g_boxWidgetEditorDefaults, record);
  return record;
}

twTaskData* twTaskBoxWidgetEditor::GetDefaultTaskData() { return &g_boxWidgetEditorDefaults; }

void twTaskBoxWidgetEditor::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  const auto* from = dynamic_cast<const twTaskDataBoxWidgetEditor*>(source);
  auto* to = dynamic_cast<twTaskDataBoxWidgetEditor*>(destination);
  if (!from || !to || from == to)
    return;
  // The assignment copies the header without the reference count and the
  // operation code, then every field.
  *to = *from;
  // The assignment leaves the operation code out, so without this line a copy would keep the
  // destination's old operation.
  to->opCode = from->opCode;
}

bool twTaskBoxWidgetEditor::Execute(twTaskData* data)
{
  const auto* record = dynamic_cast<const twTaskDataBoxWidgetEditor*>(data);
  twApp* app = GetApp();
  twAnalyticSurfaceMgr* analytics = app ? app->GetDataBaseMgr()->GetAnalyticSurfaceMgr() : nullptr;
  if (!record || !analytics)
    return false;
  const int id = app->GetLongFlag(record->boxFlag);
  switch (record->opCode) {
  case 0:
    // An empty box never reaches SetBox, so this request leaves the stored extent alone.
    if (record->box.IsEmpty()) {
      analytics->SetBoxActive(id, false);
      return false;
    }
    analytics->SetBox(id, record->box);
    analytics->SetBoxActive(id, true);
    return true;
  case 1:
    analytics->SetBoxActive(id, false);
    return true;
  case 2:
    analytics->DeleteBox(id);
    analytics->SetBoxActive(id, false);
    return true;
  case 3:
  case 4:
  case 5:
  case 7:
    return true;
  default:
    return false;
  }
}
