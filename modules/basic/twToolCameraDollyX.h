#pragma once
// twToolCameraDollyX (tool 0x1019): dolly by the horizontal pointer
// motion.  Entering it makes the horizontal dolly the one the navigation
// schemes use (bool flag 0x10B00 on), which stays after it is left.  Its
// wheel runs the other way round than the vertical dolly's.

#include "twToolCameraBase.h"

class twToolCameraDollyX : public twToolCameraBase {
public:
  bool Enter(bool sameGroup) override;

protected:
  int HandleDrag(twVec2f pos) override;
  void HandleWheel(int delta, twVec2f pos) override;
};
