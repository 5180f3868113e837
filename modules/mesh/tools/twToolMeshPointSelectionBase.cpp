/*
 * Sets up mesh selection for vertex work and keeps the vertex selection empty around it. Enter and
 * Exit both take the overlay off and run the selection task through the shared selectionData
 * record, and each of those steps is skipped while that record is null. RefreshViews depends on
 * the render lists, so it does nothing before they exist.
 */
#include "twToolMeshPointSelectionBase.h"

#include "twApp.h"
#include "twDisplayMgr.h"
#include "twMeshToolCodes.h"
#include "twShaderDataCurveDefault.h"
#include "twShaderDataTriMeshVisible.h"
#include "twTaskDataMeshSelection.h"
#include "twTaskMgr.h"

twToolMeshPointSelectionBase::twToolMeshPointSelectionBase(int objectKind) : twToolMeshSelectionBase(objectKind)
{
  mode = 6;
  overlay.kind = kFigureSurfaceDisc;
  selectOp1 = kOpRemove;
  selectOp2 = kOpAdd;
  selectOp3 = kOpReplace;
  clearOp = twMeshToolCode::kClearFaceSelection;
}

bool twToolMeshPointSelectionBase::Enter(bool sameGroup)
{
  EraseOverlay();
  const bool answer = twToolMeshSelectionBase::Enter(sameGroup);
  // Done after the base's Enter, which is what brings the lists; a record that is still null is
  // passed over.
  for (twShaderDataTriMeshVisible* r : {lists.selMeshVisible, lists.selMeshVisibleConstrained})
    if (r)
      r->renderStyle = kStyleVertexWork;
  EmptyVertexSelection();
  return answer;
}

void twToolMeshPointSelectionBase::Exit(bool sameGroup)
{
  EraseOverlay();
  EmptyVertexSelection();
  twToolMeshSelectionBase::Exit(sameGroup);
}

void twToolMeshPointSelectionBase::ClearSelection()
{
  twToolMeshSelectionBase::ClearSelection();
  if (!selectionData)
    return;
  selectionData->opCode = kClearVertexSelection;
  app_->GetTaskMgr()->RunTask(twTaskDataMeshSelection::kTaskId, selectionData);
}

void twToolMeshPointSelectionBase::EmptyVertexSelection()
{
  if (!selectionData)
    return;
  // Both runs use the same record and change only opCode, so the other fields keep what was last
  // set on them.
  selectionData->opCode = twMeshToolCode::kClearFaceSelection;
  twTaskMgr* tasks = app_->GetTaskMgr();
  tasks->RunTask(twTaskDataMeshSelection::kTaskId, selectionData);
  selectionData->opCode = kClearVertexSelection;
  tasks->RunTask(twTaskDataMeshSelection::kTaskId, selectionData);
}

void twToolMeshPointSelectionBase::RefreshViews(bool activeViewOnly)
{
  // The lists come with the first Enter.
  if (lists.mainList == twMeshToolRenderLists::kNoList)
    return;
  if (lists.uvCurveDefault)
    lists.uvCurveDefault->enabled = app_->GetBooleanFlag(kFlagConstrainedDepth);
  twDisplayMgr* display = app_->GetDisplayMgr();
  const bool here = activeViewOnly || display->GetNumVisibleViews() == 1;
  // Each list must be the redraw mode before its own Redraw. With two visible views and
  // activeViewOnly false, both lists are queued for all views.
  for (const int list : {lists.layerList, lists.uvList}) {
    SetRedrawMode(list);
    Redraw(here ? display->GetActiveView() : twRedrawView::kAllQueued);
  }
  SetRedrawMode(lists.mainList);
}
