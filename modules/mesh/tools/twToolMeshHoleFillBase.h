#pragma once
// twToolMeshHoleFillBase: the common base of the hole filler and the hole
// bridger.  It runs the selection base in its hole-hover mode, switches
// the hole display on while current, counts the holes after every change
// for the status line ({0, 37, holes, selected}), and owns the gestures
// both tools share: the hole pick under the cursor, the grab of a boundary
// vertex, the drag that shows the bridge to be made and the drop that
// makes it, the middle-button clear and the double-click corner edit.
//
// Hole fill and bridge requests that reach the tool run on the worker
// thread on a copy of the request; while the kernel is busy they are
// dropped, and the request answers false.
//
// A pick is only trusted as far as the hole's loop confirms it: a boundary
// vertex the loop does not hold (a pick older than the last change of the
// mesh) ends the step, and nothing before or past the loop is read.

#include "twToolMeshSelectionBase.h"

class twCamera;
struct twHole;

class twToolMeshHoleFillBase : public twToolMeshSelectionBase {
public:
  explicit twToolMeshHoleFillBase(int objectKind);

  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  void Suspend() override;
  void Resume() override;
  void OnModifierKey(int modifier, int action) override;
  int OnCommand(int command, int action) override;
  void OnKey(int key, int action) override;
  bool OnTaskRequest(int taskId, twTaskData* data, bool wait) override;
  bool OnTaskDone(int taskId, twTaskData* data, int state) override;

  // The hole tools restore the main list themselves (Enter, Resume).
  void RestoreMainList() override {}
  void ReportSelection(float, float) override {}

  // The hole tools' drags keep their own lines on the screen: neither the
  // button nor the drag pre-hook touches them.
  void PreMouseButton(twVec2f) override {}
  void PreMouseDrag(twVec2f) override {}
  int ButtonDownMiddle(twVec2f pos) override;
  // Leaving the view or a new view takes the gesture's shapes off too.
  void OnLeaveInMode() override;
  void OnViewChangedInMode() override;
  int DoubleClickLeft(twVec2f pos) override;

  virtual void ResetHolePick() {}

protected:
  // How a drop ended: nothing ran, a bridge inside the grabbed hole, or
  // one between the grabbed hole and another hole of the same mesh.
  enum class Bridge { None, SameHole, OtherHole };

  // The hole and boundary vertex under (x, y) into holeSelectionData; true
  // when a mesh and a hole were found.
  bool PickHole(float x, float y);
  // Where the picked boundary vertex sits in its hole's loop; -1 when the
  // loop does not hold it.
  int PickedLoopPosition(const twHole** loop);
  void CountHoles();
  twVec2d ProjectVertex(int meshIndex, int vertex);
  // Whether the mesh still has the grabbed vertex on the grabbed hole's
  // loop: a change of the mesh during the drag may have taken it away.
  bool GrabStillOnItsLoop();
  void ResetIndices();

  // The gestures shared by both tools.
  bool GrabHole(float x, float y);
  void BridgeDrag(float x, float y);
  // The filler marks the holes a same-hole bridge leaves as selected.
  Bridge BridgeDrop(float x, float y, bool selectNewHoles);

  // One of the base's two overlays as a gesture's shape: its record, its
  // place on the screen and the shader argument it is drawn with.
  struct Overlay {
    twShaderDataBasicXOR& record;
    twXorShape& shape;
    int arg;
  };
  Overlay First() { return {overlay, overlayShape, overlayArg}; }
  Overlay Second() { return {overlay2, overlay2Shape, overlay2Arg}; }
  // The shape moved to its new end (shown anew when a frame took it away);
  // erased and collapsed onto its last shown end.
  void MoveXor(Overlay o, const twVec2d& end);
  void EraseXor(Overlay o);
  void EraseLines();

  bool savedHoleDisplay = false;
  bool dragFromHole = false;
  int grabMesh = -1, grabHole = -1, grabVertex = -1;
  int dropMesh = -1, dropHole = -1, dropVertex = -1;
};
