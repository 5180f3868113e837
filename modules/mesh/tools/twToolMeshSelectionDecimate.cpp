/*
 * Extends the base selection report with a decimation preview: a notice with the removed
 * percentage, then a run of the decimate task that counts faces. All settings go into a temporary
 * record, so the default record keeps its own operation and scope.
 */
#include "twToolMeshSelectionDecimate.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twMsg.h"
#include "twNewTaskRecord.h"
#include "twObjectMgr.h"
#include "twSurfaceMgr.h"
#include "twTaskDataDecimateMesh.h"
#include "twTaskMgr.h"

namespace {

constexpr uint16_t kMsgRemovedPercent = 3841;

}  // namespace

twToolMeshSelectionDecimate::twToolMeshSelectionDecimate(int objectKind) : twToolMeshSelection(objectKind)
{
  backup_mode_ = 8;
}

bool twToolMeshSelectionDecimate::Enter(bool sameGroup)
{
  const bool result = twToolMeshSelection::Enter(sameGroup);
  Redraw(twRedrawView::kAllQueued);
  return result;
}

void twToolMeshSelectionDecimate::ReportSelection(float x, float y)
{
  twToolMeshSelection::ReportSelection(x, y);
  twSurfaceMgr* meshes = DataBaseMgr()->GetSurfaceMgr();
  const std::list<int>* selected = meshes ? meshes->GetSelectionList() : nullptr;
  // With no manager or an empty selection neither the notice nor the count is sent.
  if (!selected || selected->empty())
    return;
  // A copy of the default record: the percentage the user set there.
  twTaskMgr* tasks = app_->GetTaskMgr();
  auto* record = twNewTaskRecord<twTaskDataDecimateMesh>(tasks, kTaskDecimate);
  if (!record)
    return;
  // The record holds the percentage kept, so the notice takes the complement, and the cast drops
  // the fraction: 30 gives 70, and 33.4 gives 66.
  const twMsg removed = twMsg::Ints(twMsg::kNotice, kMsgRemovedPercent, static_cast<int32_t>(100.0f - record->percent));
  app_->SendMsg(&removed);
  record->opCode = twDecimateOp::kPercentToFaceCountWithMessage;
  record->scope = twDecimateScope::kSelectedMeshes;
  tasks->RunTask(kTaskDecimate, record);
  // RunTask has returned by now, so the reference from twNewTaskRecord can be given back.
  record->Release();
}
