#pragma once
// twToolVertexSmoothBrush: smooths the mesh under the brush while the
// mouse moves, each step one weighted pass of the smoothing task (0x200C)
// over the vertices of the brushed faces, with the quantity and position
// method the smoothing commands last chose (the task's default record).
//
// The constrained relaxing smoother (positions, method 22) keeps the
// surface it relaxes on as it was when the stroke began: its working copy
// is made once at stroke begin and written back once at stroke end, so the
// positions themselves move only when the stroke ends.

#include "twToolFaceInteractiveBrushBase.h"

class twToolVertexSmoothBrush : public twToolFaceInteractiveBrushBase {
public:
  twToolVertexSmoothBrush(int objectKind, int brushKind);

  bool Enter(bool sameGroup) override;

  // Stroke begin, continue and end.
  void OnStrokeApplied(float x, float y) override;
  void OnDragStrokeApplied(float x, float y) override;
  void OnStrokeFinished(float x, float y) override;

private:
  // The cached smoothing record from the smoothing task's default record.
  void SetupFromDefaults();
  bool relaxing_ = false;
};
