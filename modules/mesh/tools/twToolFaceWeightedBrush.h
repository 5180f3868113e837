#pragma once
// twToolFaceWeightedBrush: the registered weighted brush.  It keeps the
// weights from stroke to stroke (until the middle button, Esc or leaving
// the tool), scales them by float flag 0x41000, and shows the meshes
// coloured by weight (colour display mode 18) while it is current, so the
// weighted vertices can be seen before they are fitted onto a plane and
// moved with the plane widget.

#include "twToolFaceWeightedBrushBase.h"

class twToolFaceWeightedBrush : public twToolFaceWeightedBrushBase {
public:
  // Long flag 0x20071: the mesh colour display mode, and the weight view.
  static constexpr int kColourModeFlag = 0x20071;
  static constexpr int kWeightColourMode = 18;

  twToolFaceWeightedBrush(int objectKind, int brushKind);

  // twTool.
  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;

private:
  // The colour display mode before the tool was entered.
  int savedColourMode_ = 2;
};
