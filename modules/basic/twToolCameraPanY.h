#pragma once
// twToolCameraPanY (tool 0x1018): pan by the vertical pointer motion
// alone; the wheel pans by 10 pixels vertically.

#include "twToolCameraBase.h"

class twToolCameraPanY : public twToolCameraBase {
protected:
  int HandleDrag(twVec2f pos) override;
  void HandleWheel(int delta, twVec2f) override { PanWheel(delta); }
};
