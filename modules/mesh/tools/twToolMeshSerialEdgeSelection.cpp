/*
 * Turns a click on an edge into a loop selection task, filled from the picked edge and sent
 * through the tool's own OnTaskRequest. In other modes the click goes to the selection base.
 */
#include "twToolMeshSerialEdgeSelection.h"

#include "twApp.h"
#include "twNewTaskRecord.h"
#include "twTaskDataEdgeInfo.h"
#include "twTaskDataMeshEdgeFeatureSelect.h"

#include <algorithm>

namespace twSerialEdgeDetail {

constexpr int kEdgeMode = 7;
// Edge feature selection: the loop through the start edge, and the actions.
constexpr int kWalkLoop = 7;
constexpr int kSelect = 0;
constexpr int kClearThenSelect = 1;
constexpr int kDeselect = 2;

}  // namespace twSerialEdgeDetail

twToolMeshSerialEdgeSelection::twToolMeshSerialEdgeSelection(int objectKind, bool replace)
    : twToolMeshEdgeSelection(objectKind), replaceSelection(replace)
{
}

void twToolMeshSerialEdgeSelection::OnLeftDownInMode(float x, float y)
{
  using namespace twSerialEdgeDetail;
  if (mode != kEdgeMode) {
    twToolMeshSelectionBase::OnLeftDownInMode(x, y);
    return;
  }
  EraseOverlay();
  const bool ctrl = CtrlOrBrushCtrl();
  if (PickEdge(x, y)) {
    auto* loop =
        twNewTaskRecord<twTaskDataMeshEdgeFeatureSelect>(app_->GetTaskMgr(), twTaskDataMeshEdgeFeatureSelect::kTaskId);
    if (loop) {
      loop->targetKind = object_kind_;
      loop->meshIndex = edgeInfoData->meshIndex;
      // The smaller vertex index goes first: a picked edge with vertices 9 and 4 gives startV0 4
      // and startV1 9.
      loop->startV0 = std::min(edgeInfoData->vertexA, edgeInfoData->vertexB);
      loop->startV1 = std::max(edgeInfoData->vertexA, edgeInfoData->vertexB);
      loop->method = kWalkLoop;
      // Ctrl wins over replaceSelection, so a Ctrl click deselects even when the tool otherwise
      // replaces the selection.
      loop->opCode = ctrl ? kDeselect : (replaceSelection ? kClearThenSelect : kSelect);
      OnTaskRequest(twTaskDataMeshEdgeFeatureSelect::kTaskId, loop, false);
      loop->Release();
    }
  }
  OnStrokeApplied(x, y);
  RedrawSelection(false);
}
