#pragma once
// twToolCameraScreenYaw (tool 0x1014): yaw about the camera's up vector,
// by the angle the pointer sweeps about the middle of the view.

#include "twToolCameraBase.h"
#include "twTaskDataCameraOp.h"

class twToolCameraScreenYaw : public twToolCameraBase {
protected:
  int HandleDrag(twVec2f pos) override { return ScreenRotateDrag(twCameraOp::kYaw, pos); }
  void HandleWheel(int delta, twVec2f) override { ScreenRotateWheel(twCameraOp::kYaw, delta); }
};
