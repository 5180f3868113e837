#pragma once
// twToolCameraTumbleY (tool 0x1012): rotation by the vertical pointer
// motion alone; a wheel notch turns by 10 pixels' worth.

#include "twToolCameraBase.h"

class twToolCameraTumbleY : public twToolCameraBase {
protected:
  int HandleDrag(twVec2f pos) override;
  void HandleWheel(int delta, twVec2f pos) override;
};
