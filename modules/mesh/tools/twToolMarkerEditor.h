#pragma once
// twToolMarkerEditor (tool 0x7002, and the first sub-tool of 0x7000):
// markers placed, picked, moved and deleted on meshes, on the mesh-tool
// selection base in its marker-hover mode (the marker under the cursor is
// ringed by the XOR overlay; the wheel and the arrow keys step through the
// markers).
//
// Left button: a plain press picks the marker under the cursor alone, or
// places a new one on the surface there (not selected); Shift adds the
// marker under the cursor to the selection, Ctrl takes it out; a drag
// moves the one selected marker along the surface.  The middle button
// clears the marker selection.  Keys: Ctrl+A selects every shown marker,
// Ctrl+I inverts, Shift+A runs the marker manager's action on each
// selected marker, 'z' builds a triangle strip "MarkerMesh" through the
// selected markers (twMarkerStrip), Delete removes them for good.
// Edit-marker requests (task 0x2027) run on a copy.
//
// Markers live in the marker manager, which no module of this system
// registers: without one the tool places, selects, moves and deletes
// nothing, and 'z' builds nothing.

#include "twMarkerStrip.h"
#include "twMat4.h"
#include "twToolMeshSelectionBase.h"

#include <vector>

class twMarkerMgr;

class twToolMarkerEditor : public twToolMeshSelectionBase {
public:
  twToolMarkerEditor(int objectKind, int option);

  // The marker under (x, y) added to the marker selection, or taken out of
  // it.
  virtual void SelectMarkerAt(float x, float y);
  virtual void UnselectMarkerAt(float x, float y);
  // Hooks of the class that the editor itself never calls.
  virtual bool EditorQuery() { return false; }
  virtual void EditorHook() {}
  virtual twMat4f EditorMatrix() { return twMat4f(); }

  // twToolMeshSelectionBase.
  void ReportSelection(float, float) override {}

  // twTool.
  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  void Resume() override;
  int OnCommand(int command, int action) override;
  void OnKey(int key, int action) override;
  // An edit-marker request (0x2027) runs on a copy of the request and
  // answers the run's result; others go to the selection base's filter.
  bool OnTaskRequest(int taskId, twTaskData* data, bool wait) override;

  // The editor's own button handling in place of the base's modes.
  int ButtonDownLeft(twVec2f pos) override;
  int ButtonDownMiddle(twVec2f pos) override;
  int ButtonDownRight(twVec2f pos) override;
  int ButtonUpLeft(twVec2f pos) override;
  int DragLeft(twVec2f pos) override;

  int GetOption() const { return option_; }
  // Whether 'z' has built the marker mesh since the tool was entered.
  bool HasBuiltMarkerMesh() const { return markerMeshBuilt_; }
  // The marker mesh of this class, shared by every instance; -1 before
  // the first 'z'.
  static int MarkerMeshIndex() { return Builder().MeshIndex(); }

private:
  // One builder for the class: the marker mesh outlives the tool and is
  // shared by every editor of this class (not by the other marker tools).
  static twMarkerStrip& Builder();

  twMarkerMgr* Markers();
  std::vector<int> SelectedMarkers();
  void ShowMarkers();
  void PickOrPlace(float x, float y);
  void DeleteSelectedMarkers();
  void BuildMarkerMesh();
  // The display in `list` for one redraw of `view`, back to the main list.
  void RedrawIn(int list, int view);

  int option_;
  bool markerMeshBuilt_ = false;
};
