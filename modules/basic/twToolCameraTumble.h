#pragma once
// twToolCameraTumble (tool 0x1010): the orbit tool.  The button held
// decides what a drag does: left rotates, middle pans, right rolls; the
// wheel dollies along the view line.

#include "twToolCameraBase.h"

class twToolCameraTumble : public twToolCameraBase {
protected:
  int HandleDrag(twVec2f pos) override;
  void HandleWheel(int delta, twVec2f pos) override;
};
