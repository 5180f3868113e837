#pragma once
// twToolCameraScreenRotate (tool 0x1013): roll about the view direction,
// by the angle the pointer sweeps about the middle of the view.

#include "twToolCameraBase.h"
#include "twTaskDataCameraOp.h"

class twToolCameraScreenRotate : public twToolCameraBase {
protected:
  int HandleDrag(twVec2f pos) override { return ScreenRotateDrag(twCameraOp::kRoll, pos); }
  void HandleWheel(int delta, twVec2f) override { ScreenRotateWheel(twCameraOp::kRoll, delta); }
};
