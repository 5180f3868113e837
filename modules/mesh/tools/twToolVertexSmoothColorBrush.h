#pragma once
// twToolVertexSmoothColorBrush: smooths vertex colours under the brush
// while the mouse moves, each step one weighted pass of the smoothing task
// (0x200C, quantity 3) over the vertices of the brushed faces.

#include "twToolFaceInteractiveBrushBase.h"

class twToolVertexSmoothColorBrush : public twToolFaceInteractiveBrushBase {
public:
  twToolVertexSmoothColorBrush(int objectKind, int brushKind);

  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;

  // Stroke begin and continue.
  void OnStrokeApplied(float x, float y) override;
  void OnDragStrokeApplied(float x, float y) override;
  // Smoothing colours leaves the textures as they are.
  void InvalidateTextures() override {}
};
