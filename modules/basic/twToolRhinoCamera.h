#pragma once
// twToolRhinoCamera (tool 0x1003): the navigation scheme of a CAD host,
// which keeps the left button for its own picking.  The tool manager
// pushes it while the right button is held in application type 100.
//
// The right button navigates by the modifiers held: plain rotates a free
// view and pans an axis view (so a top view stays a plan), Shift pans,
// Shift with Ctrl rotates, Ctrl dollies, Alt rolls.  The middle button,
// the wheel, Escape, Enter, Suspend and Resume are the Maya scheme's; no
// release redraws.

#include "twToolMayaCamera.h"

class twToolRhinoCamera : public twToolMayaCamera {
public:
  twToolRhinoCamera();

protected:
  int ButtonDownLeft(twVec2f) override { return 0; }
  int DragLeft(twVec2f) override { return 0; }
  int ButtonUpLeft(twVec2f) override { return 0; }

  // Shift's release goes here too, through the Maya scheme's.
  int ButtonUpMiddlePlain(twVec2f pos) override;

  int ButtonDownRight(twVec2f pos) override;
  int DragRight(twVec2f pos) override;
  int ButtonUpRight(twVec2f pos) override;

private:
  // Pan in an axis view, rotate in a perspective or orthographic one.
  int NavigateByViewType(twVec2f pos);
};
