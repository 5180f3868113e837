#pragma once
// twToolCameraScreenPitch (tool 0x1015): pitch about the screen's
// horizontal axis, by the angle the pointer sweeps about the middle of the
// view.

#include "twToolCameraBase.h"
#include "twTaskDataCameraOp.h"

class twToolCameraScreenPitch : public twToolCameraBase {
protected:
  int HandleDrag(twVec2f pos) override { return ScreenRotateDrag(twCameraOp::kPitch, pos); }
  void HandleWheel(int delta, twVec2f) override { ScreenRotateWheel(twCameraOp::kPitch, delta); }
};
