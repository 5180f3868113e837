#pragma once
// twToolMeshFaceSelectionBase: the base of every tool that selects faces
// (the face picker, the box and lasso selections, the face brush and the
// brushes built on it).  It is the selection base set up for faces: its
// gestures add (6), remove (4) or replace (5) faces through the selection
// task, and entering or leaving from another tool family clears the face
// selection (22).  All face tools share one tool group, so switching
// between them keeps what is selected.
//
// With the weight field on, every mesh of the tool's kind carries float
// vertex attribute 31 while the tool is current; the weighted brushes
// write it through the selection task and the editing tasks scale their
// effect by it.  The field is created and removed on every mesh of the
// kind, hidden ones included: a mesh hidden while the tool was current
// must not keep weights that later smoothing, sculpting or painting would
// read.
//
// A brush stroke (modes 2 and 3) is open from the left press to its
// release.  Leaving or suspending the tool in between ends it first, so
// that what a brush does at the end of a stroke (weights back to 0, the
// working copies dropped) is never skipped.
//
// Three requests run on a private copy of the record, whose results are
// copied back: face feature selection (0x2003), analytic sculpting
// (0x200F) and the mesh cut (0x2016).  Their answer is the run's.

#include "twToolMeshSelectionBase.h"
#include "twVec2.h"

class twToolMeshFaceSelectionBase : public twToolMeshSelectionBase {
public:
  static constexpr int kFaceToolGroup = 0x3021;

  twToolMeshFaceSelectionBase(int objectKind, bool weightField);

  // twTool.
  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  void Suspend() override;
  int GetToolGroup() override { return kFaceToolGroup; }
  // Esc zeroes the weights.
  void OnModifierKey(int modifier, int action) override;
  // Delete: the selected faces go (Ctrl: with the neighbour links and hole
  // records repaired).
  int OnCommand(int command, int action) override;
  // a, i, q, s, t.
  void OnKey(int key, int action) override;
  bool OnTaskRequest(int taskId, twTaskData* data, bool wait) override;

  // Weights back to 0, then the selection base's clearing.
  int ButtonDownMiddle(twVec2f pos) override;
  // The stroke's open state follows the left button in the brush modes.
  void OnLeftDownInMode(float x, float y) override;
  void OnLeftDragInMode(float x, float y) override;
  void OnLeftUpInMode(float x, float y) override;
  // Weights back to 0 unless they are kept.
  void OnStrokeFinished(float x, float y) override;
  // {0, 32, selected faces} or, with none, {1, 0}.
  void ReportSelection(float x, float y) override;

  // One of theTurnOnOffWeightFieldFunc's actions on every mesh of the
  // tool's kind.
  void ApplyWeightField(int action);
  // Ends a stroke still open (the release the tool will not see).
  void EndOpenStroke();
  bool IsStrokeOpen() const { return strokeOpen_; }
  // Where the open stroke was last.
  twVec2f StrokeLast() const { return strokeLast_; }
  bool WeightFieldOn() const { return weightFieldOn; }
  bool KeepWeights() const { return keepWeights; }

protected:
  // The entry of the picker, box and lasso tools: bool flag 0x10D02 (how
  // the selection task collects the faces of a box or lasso) takes the
  // tool's value, then this base's Enter, the main list and every view
  // redrawn.
  bool EnterWithCollectMode(bool sameGroup, bool collectMode);
  // The selection task on the cached record with `operation`.
  bool RunSelection(int operation);
  // A, I: the selection layer drawn in every visible view.
  void RedrawAfterKey();
  // The face feature selection with a selection mode (and an angle).
  bool RunFeatureSelection(int selectionMode, float angle);

  // While the tool is current, every mesh of the kind carries attribute 31.
  bool weightFieldOn;
  // False: the weights go back to 0 at the end of every stroke.
  bool keepWeights = true;

private:
  bool RunOnPrivateCopy(int taskId, twTaskData* data, bool wait);
  bool strokeOpen_ = false;
  twVec2f strokeLast_{0.0f, 0.0f};
};
