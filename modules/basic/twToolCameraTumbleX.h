#pragma once
// twToolCameraTumbleX (tool 0x1011): rotation by the horizontal pointer
// motion alone; a wheel notch turns by 10 pixels' worth.

#include "twToolCameraBase.h"

class twToolCameraTumbleX : public twToolCameraBase {
protected:
  int HandleDrag(twVec2f pos) override;
  void HandleWheel(int delta, twVec2f pos) override;
};
