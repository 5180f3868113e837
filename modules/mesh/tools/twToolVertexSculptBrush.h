#pragma once
// twToolVertexSculptBrush: pushes or pulls the mesh under the brush while
// the mouse moves, each step one run of the sculpting task (0x200D) over
// the unlocked vertices of the brushed faces, weighted by the fall-off.
// Shift (or a pen button bound to erasing) smooths instead; Ctrl only
// collects weights and moves nothing.  A sculpt record asking for the
// normal under the cursor (direction 1) moves along the normal of the face
// the cursor is over at each step.
//
// Bool flag 0x10002 is kept off while the brush is current and restored on
// exit.

#include "twToolFaceInteractiveBrushBase.h"

class twToolVertexSculptBrush : public twToolFaceInteractiveBrushBase {
public:
  twToolVertexSculptBrush(int objectKind, int brushKind);

  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;

  // Stroke begin and continue.
  void OnStrokeApplied(float x, float y) override;
  void OnDragStrokeApplied(float x, float y) override;

private:
  void Dispatch(float x, float y);
  void SmoothStep();
  void SculptStep(float x, float y);

  bool savedFlag_ = false;
};
