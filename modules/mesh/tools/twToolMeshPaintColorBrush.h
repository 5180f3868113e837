#pragma once
// twToolMeshPaintColorBrush: paints while the mouse moves, each step one
// run of the paint task (0x2011) on the brushed faces.  Paint mode 0
// blends vertex colours toward the paint colour by the fall-off weights
// (vertex attribute 17 keeps each vertex's strongest stroke so far, so a
// vertex is not painted over and over within one stroke); mode 1 paints
// face colours, mode 2 face layer values (long flag 0x20088, layer 0 with
// Ctrl).  Shift picks instead of painting: the colour under the cursor
// becomes the paint colour (modes 0, 1), the face's layer value the value
// painted (mode 2).

#include "twToolFaceInteractiveBrushBase.h"

class twToolMeshPaintColorBrush : public twToolFaceInteractiveBrushBase {
public:
  static constexpr int kVertexColours = 0;
  static constexpr int kFaceColours = 1;
  static constexpr int kFaceLayerValues = 2;

  twToolMeshPaintColorBrush(int objectKind, int brushKind, int paintMode);

  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  // Each ends the stroke maxima of mode 0: a committed or undone step
  // starts the next stroke afresh.
  bool Commit() override;
  bool Undo() override;

  // Stroke begin and continue.
  void OnStrokeApplied(float x, float y) override;
  void OnDragStrokeApplied(float x, float y) override;
  // Painting leaves the textures as they are.
  void InvalidateTextures() override {}

  int GetPaintMode() const { return paintMode_; }

private:
  void Step(float x, float y);
  void PaintStep();
  void PickColour(float x, float y);
  void ResetStrokeMaxima();

  int paintMode_;
};
