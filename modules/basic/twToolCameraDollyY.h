#pragma once
// twToolCameraDollyY (tool 0x101A): dolly by the vertical pointer motion
// (the desktop program's dynamic zoom).  Entering it makes the vertical
// dolly the one the navigation schemes use (bool flag 0x10B00 off).

#include "twToolCameraBase.h"

class twToolCameraDollyY : public twToolCameraBase {
public:
  bool Enter(bool sameGroup) override;

protected:
  int HandleDrag(twVec2f pos) override;
  void HandleWheel(int delta, twVec2f) override { DollyWheel(delta); }
};
