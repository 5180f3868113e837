/*
 * Sets the selection base up for picking edges and looks after the display and the lifetime of the
 * picks. Enter lets the base enter first and then restyles the selection records; Exit empties the
 * edge selection while the tool is still current, then lets the base leave. Both Enter and
 * RedrawSelection end with the main list as the redraw mode, if there is one.
 */
#include "twToolMeshEdgeSelection.h"

#include "theClearEdgeSelectionFunc.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twShaderDataTriMeshVisible.h"
#include "twSurfaceMgr.h"
#include "twTaskDataEdgeInfo.h"
#include "twWalkModes.h"

namespace twEdgeSelectionDetail {

constexpr int kEdgeMode = 7;
// A 3-D segment: the hovered edge from one end to the other.
constexpr int kFigureSegment3d = 9;
// The selection-list style that draws the selected edges over the wire.
constexpr int kStyleEdgeSelection = 5;
// The mesh selection task's operation that clears the edge tools' picks.
constexpr int kClearEdgePicks = 23;

}  // namespace twEdgeSelectionDetail

twToolMeshEdgeSelection::twToolMeshEdgeSelection(int objectKind) : twToolMeshSelectionBase(objectKind)
{
  mode = twEdgeSelectionDetail::kEdgeMode;
  overlay.kind = twEdgeSelectionDetail::kFigureSegment3d;
}

bool twToolMeshEdgeSelection::Enter(bool sameGroup)
{
  const bool answer = twToolMeshSelectionBase::Enter(sameGroup);
  // Either record can be null, so each is checked before its style is set.
  for (twShaderDataTriMeshVisible* r : {lists.selMeshVisible, lists.selMeshVisibleConstrained})
    if (r)
      r->renderStyle = twEdgeSelectionDetail::kStyleEdgeSelection;
  clearOp = twEdgeSelectionDetail::kClearEdgePicks;
  if (lists.mainList != twMeshToolRenderLists::kNoList)
    SetRedrawMode(lists.mainList);
  Redraw(twRedrawView::kAllQueued);
  return answer;
}

void twToolMeshEdgeSelection::Exit(bool sameGroup)
{
  // Does not look at sameGroup: the picks are cleared even when the next tool belongs to the same
  // group.
  if (twSurfaceMgr* surfaces = SurfaceMgr()) {
    theClearEdgeSelectionFunc clear;
    surfaces->ApplyMeshFunc(&clear, twMeshWalk::kEveryMesh, object_kind_, nullptr, 1);
  }
  twToolMeshSelectionBase::Exit(sameGroup);
}

void twToolMeshEdgeSelection::Suspend()
{
  EraseOverlay();
  twToolMeshSelectionBase::Suspend();
}

void twToolMeshEdgeSelection::Resume()
{
  // Suspend has erased the hover figure, so its state starts anew before the base resumes.
  ResetOverlayState();
  twToolMeshSelectionBase::Resume();
}

void twToolMeshEdgeSelection::RedrawSelection(bool)
{
  // The selection list is set only for this redraw request; the main list goes back afterwards, so
  // that later redraws use it.
  if (lists.selectionList != twMeshToolRenderLists::kNoList)
    SetRedrawMode(lists.selectionList);
  Redraw(twRedrawView::kAllQueued);
  if (lists.mainList != twMeshToolRenderLists::kNoList)
    SetRedrawMode(lists.mainList);
}

twTriMesh* twToolMeshEdgeSelection::EdgeInfoMesh()
{
  twSurfaceMgr* surfaces = SurfaceMgr();
  // Goes by the record's meshIndex alone and does not test hit, so call it after a successful
  // pick.
  return surfaces && edgeInfoData ? surfaces->GetMesh(edgeInfoData->meshIndex) : nullptr;
}
