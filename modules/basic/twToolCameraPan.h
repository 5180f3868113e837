#pragma once
// twToolCameraPan (tool 0x1016): the scene point under the pointer stays
// under it; the wheel pans by 10 pixels vertically.

#include "twToolCameraBase.h"

class twToolCameraPan : public twToolCameraBase {
protected:
  int HandleDrag(twVec2f pos) override;
  void HandleWheel(int delta, twVec2f) override { PanWheel(delta); }
};
