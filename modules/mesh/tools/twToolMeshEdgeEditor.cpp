/*
 * Turns a left press in mode 7 into one edit of the picked edge. The press picks again, then one
 * of three methods reads edgeInfoData: collapse and break copy it into a task record and run the
 * task, while flip calls the mesh directly. Each of the three checks for a held edge itself, so a
 * subclass can call it without a pick just before.
 */
#include "twToolMeshEdgeEditor.h"

#include "twApp.h"
#include "twSurfaceMgr.h"
#include "twTaskDataBreakEdge.h"
#include "twTaskDataCollapseEdge.h"
#include "twTaskDataEdgeInfo.h"
#include "twTaskMgr.h"
#include "twToolMgr.h"
#include "twVirtualKeys.h"
#include "twTriMesh.h"

#include <algorithm>

namespace twEdgeEditorDetail {

constexpr int kEdgeMode = 7;
// A circle with a cross on the picked point of the edge.
constexpr int kFigureMarkedCircle = 18;
constexpr int kTopologyTextures = 8;

// The edge of the last pick in the order the edge tasks want it: smaller
// vertex first, with the weight of that vertex.
template <class Record>
void FillEdge(const twTaskDataEdgeInfo& pick, Record& record)
{
  record.meshIndex = static_cast<int16_t>(pick.meshIndex);
  record.firstVertex = std::min(pick.vertexA, pick.vertexB);
  record.secondVertex = std::max(pick.vertexA, pick.vertexB);
  // The weight belongs to firstVertex, so it is mirrored when the ends swap: vertexA 9, vertexB 4
  // and t 0.25 give firstVertex 4, secondVertex 9 and t 0.75.
  record.t = record.firstVertex == pick.vertexA ? pick.t : 1.0f - pick.t;
}

}  // namespace twEdgeEditorDetail

twToolMeshEdgeEditor::twToolMeshEdgeEditor(int objectKind) : twToolMeshSelectionBase(objectKind)
{
  mode = twEdgeEditorDetail::kEdgeMode;
  overlay.kind = twEdgeEditorDetail::kFigureMarkedCircle;
}

bool twToolMeshEdgeEditor::HoldsPickedEdge() const { return edgeInfoData && edgeInfoData->hit; }

void twToolMeshEdgeEditor::OnLeftDownInMode(float x, float y)
{
  if (mode != twEdgeEditorDetail::kEdgeMode) {
    twToolMeshSelectionBase::OnLeftDownInMode(x, y);
    return;
  }
  EraseOverlay();
  if (!PickEdge(x, y))
    return;
  // Shift is tested first, so Shift and Ctrl held together break the edge.
  if (IsModifierHeld(twModifierKey::Shift))
    BreakClickedEdge(x, y);
  else if (IsModifierHeld(twModifierKey::Ctrl))
    CollapseClickedEdge(x, y);
  else
    FlipClickedEdge(x, y);
  // Reached whatever the edit answered; only a failed pick skips the refresh.
  InvalidateMeshTextures(twEdgeEditorDetail::kTopologyTextures);
  Redraw(twRedrawView::kAllQueued);
}

bool twToolMeshEdgeEditor::CollapseClickedEdge(float, float)
{
  if (!HoldsPickedEdge())
    return false;
  twTaskDataCollapseEdge record;
  twEdgeEditorDetail::FillEdge(*edgeInfoData, record);
  return app_->GetTaskMgr()->RunTask(twTaskDataCollapseEdge::kTaskId, &record);
}

bool twToolMeshEdgeEditor::BreakClickedEdge(float, float)
{
  if (!HoldsPickedEdge())
    return false;
  twTaskDataBreakEdge record;
  twEdgeEditorDetail::FillEdge(*edgeInfoData, record);
  return app_->GetTaskMgr()->RunTask(twTaskDataBreakEdge::kTaskId, &record);
}

bool twToolMeshEdgeEditor::FlipClickedEdge(float, float)
{
  twSurfaceMgr* surfaces = SurfaceMgr();
  // The record is read only once a held edge is certain; without an edge, a surface manager or a
  // mesh the flip answers false.
  twTriMesh* mesh = HoldsPickedEdge() && surfaces ? surfaces->GetMesh(edgeInfoData->meshIndex) : nullptr;
  if (!mesh)
    return false;
  // Smaller id first, as in FillEdge; a flip needs no point along the edge, so t is left out.
  const int edge[2] = {std::min(edgeInfoData->vertexA, edgeInfoData->vertexB),
                       std::max(edgeInfoData->vertexA, edgeInfoData->vertexB)};
  return mesh->SwapEdge(edge);
}
