/*
 * Sets up the selection base class for one tool mode and records in the probe which of its hooks
 * run, with their position where they have one. The hooks do not call the base class versions, so
 * whatever those do is left out. Notes are filed under the tool id held at the time of the call.
 */
#include "MeshTestTool.h"

MeshTestTool::MeshTestTool(int objectKind, int toolMode, MeshToolProbe* probe)
    : twToolMeshSelectionBase(objectKind), probe_(probe)
{
  mode = toolMode;
  selectOp1 = kDeselectFaces;
  selectOp2 = kAddFaces;
  selectOp3 = kReplaceFaces;
  clearOp = kClearFaces;
  // Figures of the XOR overlay shader: 0 rectangle, 1 circle, 5 line
  // strip, 9 3-D segment, 15 wire sphere, 18 marked circle.
  static constexpr int kFigures[10] = {0, 0, 1, 15, 5, 5, 18, 9, 18, 18};
  // Mode 3, for example, gets figure 15. A mode outside the table leaves the figure the base class
  // set and avoids reading past the ten entries.
  if (toolMode >= 0 && toolMode <= 9)
    overlay.kind = kFigures[toolMode];
}

MeshTestTool::~MeshTestTool() = default;

void MeshTestTool::ReportSelection(float x, float y) { probe_->Note(tool_id_, "ReportSelection", x, y); }
void MeshTestTool::ReportCounts() { probe_->Note(tool_id_, "ReportCounts"); }
void MeshTestTool::OnStrokeApplied(float x, float y) { probe_->Note(tool_id_, "OnStrokeApplied", x, y); }
void MeshTestTool::OnDragStrokeApplied(float x, float y) { probe_->Note(tool_id_, "OnDragStrokeApplied", x, y); }
void MeshTestTool::OnStrokeFinished(float x, float y) { probe_->Note(tool_id_, "OnStrokeFinished", x, y); }
void MeshTestTool::OnStrokeHook() { probe_->Note(tool_id_, "OnStrokeHook"); }
void MeshTestTool::BeforeBuildMainList() { probe_->Note(tool_id_, "BeforeBuildMainList"); }
void MeshTestTool::OnSelectionBoxShown() { probe_->Note(tool_id_, "OnSelectionBoxShown"); }
void MeshTestTool::FitWidgetToBox(const twBox3f&, int how)
{
  probe_->Note(tool_id_, "FitWidgetToBox", static_cast<float>(how));
}
void MeshTestTool::AfterBuildLists() { probe_->Note(tool_id_, "AfterBuildLists"); }
