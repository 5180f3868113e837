#pragma once
// twToolCameraZoom (tool 0x101B): zoom to a dragged rectangle.  A
// rectangle dragged leftwards zooms out, the view shrinking into it; any
// other zooms in.  A release within 10 pixels of the press is a click, not
// a rectangle: nothing zooms, and the band comes off the screen.

#include "twToolCameraBase.h"

class twToolCameraZoom : public twToolCameraBase {
protected:
  int HandleButton(int button, int action, twVec2f pos) override;
  int HandleDrag(twVec2f pos) override;
};
