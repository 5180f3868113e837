#pragma once
// twToolCameraSpherePanoView (tool 0x1020): looking around from the middle
// of a panorama, a unit sphere about the origin seen from inside.  Entering
// makes the analytic-surface manager's sphere 0x3F0000 that sphere, turned
// inside out and tessellated (the mesh is what the view shows; the sphere
// hands out the same mesh while it lives), puts the eye at the origin and
// makes the camera turn about the eye; then the tumble tool's gestures look
// around (left), roll (right), and pan and dolly change nothing.
//
// Without a manager registered, Enter gives up quietly: it changes nothing
// and the tool is a plain tumble tool.  Exit undoes what Enter did to the
// view; the sphere and its mesh stay in the scene.

#include "twToolCameraTumble.h"

class twToolCameraSpherePanoView : public twToolCameraTumble {
public:
  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;

  static constexpr int kSphereIndex = 0x3F0000;

private:
  // The sphere's index once entered, and the mesh it was tessellated into
  // (-1 when it made none).
  int sphere_index_ = -1;
  int sphere_mesh_ = -1;
  // Whether Enter put the view into the panorama, and the display switches
  // it changed there.
  bool in_panorama_ = false;
  bool saved_motion_vertices_ = false;
  bool saved_back_faces_ = false;
};
