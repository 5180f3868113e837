#pragma once
// twToolCameraSpherePanoView (tool 0x1020): looking around from the middle
// of a panorama, a unit sphere about the origin seen from inside.  Entering
// puts the eye at the origin and makes the camera turn about the eye; then
// the tumble tool's gestures look around (left), roll (right), and pan and
// dolly change nothing.
//
// The sphere is to be the analytic-surface manager's, but the tool does not
// ask the manager for one yet: it sets up no sphere, and the view shows
// the scene from the origin.  Without a manager registered, Enter gives up
// quietly: it changes nothing and the tool is a plain tumble tool.  Exit
// undoes exactly what Enter did.

#include "twToolCameraTumble.h"

class twToolCameraSpherePanoView : public twToolCameraTumble {
public:
  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;

private:
  // Whether Enter put the view into the panorama, and the display switches
  // it changed there.
  bool in_panorama_ = false;
  bool saved_motion_vertices_ = false;
  bool saved_back_faces_ = false;
};
