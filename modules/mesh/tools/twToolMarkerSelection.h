#pragma once
// twToolMarkerSelection (tool 0x7001): markers picked with the mouse and
// keys, deleted, and joined into an auxiliary mesh "MarkerMesh".
//
// A plain left press picks the marker under the cursor alone (or clears the
// marker selection over empty space); Shift adds the marker under the
// cursor, Ctrl takes it out; the middle button clears.  The wheel and the
// arrow keys step through the markers.  Keys: A selects every shown
// marker, I inverts, Delete removes the selected markers for good, and c,
// x and z join the selected markers, in selection order, into a closed fan,
// an open fan or a strip (twMarkerStrip, corners shared only at the very
// same position).  The faces go into the one selected mesh when exactly one
// mesh is selected, otherwise into the kept "MarkerMesh".  Edit-marker
// requests (task 0x2027) run on a copy.
//
// Markers live in the marker manager, which no module of this system
// registers: without one the tool selects and deletes nothing and c, x and
// z build nothing.

#include "twMarkerStrip.h"
#include "twToolMeshPointPickerBase.h"

#include <vector>

class twMarkerMgr;

class twToolMarkerSelection : public twToolMeshPointPickerBase {
public:
  explicit twToolMarkerSelection(int objectKind);
  ~twToolMarkerSelection() override;

  // The first ordinary marker whose window position lies within the pick
  // half-size of (x, y); -1 for none or without a marker manager.
  virtual int FindMarkerAt(float x, float y);

  // twToolMeshPointPickerBase.
  void RedrawStep(int) override;
  void BeforeBuildLists() override {}
  void PickerHook() override {}
  twMat4f GetPickerMatrix() override { return twMat4f(); }
  bool QueryPicker(int, int) override { return false; }

  // twTool.
  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  void Suspend() override {}
  void Resume() override;
  void OnMouseWheel(int delta, twVec2f pos) override;
  int OnCommand(int command, int action) override;
  void OnKey(int key, int action) override;
  // An edit-marker request (0x2027) runs on a copy of the request and
  // answers the run's result; others go to the tool framework.
  bool OnTaskRequest(int taskId, twTaskData* data, bool wait) override;

  // twToolAdaptor's grid.
  int ButtonDownLeftShift(twVec2f pos) override;
  int ButtonDownLeftCtrl(twVec2f pos) override;
  int ButtonDownLeftPlain(twVec2f pos) override;
  int ButtonDownMiddle(twVec2f pos) override;

  // The marker mesh of this class, shared by every instance; -1 before
  // the first c, x or z.
  static int MarkerMeshIndex() { return Builder().MeshIndex(); }

private:
  // One builder for the class: the marker mesh index survives tool
  // changes (the marker editor keeps its own).
  static twMarkerStrip& Builder();

  twMarkerMgr* Markers();
  std::vector<int> SelectedMarkers();
  void ShowMarkers();
  // The list the tool draws with made current, then the view redrawn.
  void RedrawInOwnList(int view);
  void DeleteSelectedMarkers();
  void BuildMarkerMesh(twMarkerStrip::Shape shape);

  float pickHalfSize_ = 10.0f;
};
