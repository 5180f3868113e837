#pragma once
// twToolFaceInteractiveBrushBase: the base of the brushes that change the
// mesh while the mouse moves (smoothing, sculpting, painting and cloning
// colours, smoothing colours).  Every plain stroke step replaces the face
// selection with the faces under the brush and gives their vertices
// fall-off weights (vertex attribute 31); the brush's stroke hooks then run
// an editing task on the vertices of the selected faces, scaled by those
// weights.  So each step stays local to the brush and fades out toward its
// rim.  At the release the selection is cleared and the weights go back to
// 0, so between strokes nothing is selected and nothing is weighted.
//
// A stroke the tool does not see the end of (the tool is left or suspended
// mid-stroke) is ended first, as a release would: the brushes' stroke end
// writes back working copies and the weights must not outlive the stroke.
//
// Never registered by itself.

#include "twToolFaceWeightedBrushBase.h"

class twMeshFunc;

class twToolFaceInteractiveBrushBase : public twToolFaceWeightedBrushBase {
public:
  twToolFaceInteractiveBrushBase(int objectKind, int brushKind);

  // twTool.
  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  void Suspend() override;

  // Stroke end: weights back to 0, the textures and every view refreshed.
  void OnStrokeFinished(float x, float y) override;

protected:
  // Runs `f` over every mesh of `kind` (mesh walk mode 0, one pass) as
  // the traversal filter stands.  Hidden ones too with `everyMesh`: the
  // clean-ups must reach a mesh hidden while the tool was current.
  void ApplyToMeshes(twMeshFunc& f, bool everyMesh, int kind = 0x12000000);
  // The face selection cleared and the stroke ended, when one is open.
  void EndStrokeNow();
  // Mesh textures of layer 4, then of the tool's kind (1 or 2).
  void InvalidateKindTextures();
  // Bool flags 0x10200 off, 0x10201 on, 0x10210 on and the mesh colour
  // mode, for the colour brushes; Restore puts the three back to their
  // defaults (on, off, off).
  void ShowVertexColours(int colourMode);
  void RestoreLightFlags();
  // Render style 0 for the main list's mesh record, 7 for the selection
  // list's first; the main list; every view.
  void ShowPaintStyles();
  // The cached smoothing record as the brushes run it: operation 3 on the
  // tool's kind, weighted, one pass, no backup.
  void SetupSmoothing(int quantity, int positionMethod);
};
