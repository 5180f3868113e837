#pragma once
// twToolCameraPanX (tool 0x1017): pan by the horizontal pointer motion
// alone; the wheel pans by 10 pixels horizontally.

#include "twToolCameraBase.h"

class twToolCameraPanX : public twToolCameraBase {
protected:
  int HandleDrag(twVec2f pos) override;
  void HandleWheel(int delta, twVec2f pos) override;
};
