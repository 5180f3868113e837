#pragma once
// twToolMeshPointSelection: selects mesh vertices with a rubber-band
// rectangle and, while the mouse hovers, marks the corner of the face under
// the cursor that the cursor is nearest to (the corner of largest weight)
// with an XOR cross.  Both overlays are XOR-drawn straight into the visible
// picture, so neither the hover nor the band redraws the scene; after a
// selection only the points whose selection changed are painted.
//
// The modifiers at the release decide the operation: Shift adds, Ctrl
// removes, none replaces.  A press with Shift or Ctrl starts no rectangle.
// The tool works on the meshes of its own object kind.

#include "twHeldTaskData.h"
#include "twShaderDataBasicXOR.h"
#include "twShaderDataCrossXOR.h"
#include "twTaskDataTriangleInfo.h"
#include "twToolAdaptor.h"
#include "twXorShape.h"

class twTaskDataMeshSelection;

class twToolMeshPointSelection : public twToolAdaptor {
public:
  // The second argument is not used.
  twToolMeshPointSelection(int objectKind, int unused);
  ~twToolMeshPointSelection() override;

  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  void Suspend() override;
  void Resume() override;
  int OnMouseMotion(twVec2f pos) override;

  int ButtonDownLeftShift(twVec2f pos) override;
  int ButtonDownLeftCtrl(twVec2f pos) override;
  int ButtonDownLeftPlain(twVec2f pos) override;
  int ButtonUpLeft(twVec2f pos) override;
  int DragLeft(twVec2f pos) override;

private:
  int StartNoBand(twVec2f pos);
  void EraseCross();

  // The record as its class; selectionRecord_ holds the tool's reference.
  twTaskDataMeshSelection* selectionData = nullptr;
  twHeldTaskData selectionRecord_;
  twTaskDataTriangleInfo pickData;
  twShaderDataCrossXOR crossMark;
  bool bandActive = false;
  twShaderDataBasicXOR band;
  // The cross and the band on the screen.
  twXorShape crossShape{crossMark};
  twXorShape bandShape{band};
};
