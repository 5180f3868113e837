#pragma once
// The frame changes behind the manager's interactive edit steps: a move
// along one of the frame's axes, a turn about one of them through the
// origin, and a step of one extent that may carry the other along to keep
// an image's aspect.

#include "twPlane3d.h"

class twAnalyticFrameEdit {
public:
  enum class Axis { U, V, Normal };

  // origin += step · axis (the axis as stored, not normalised).
  static void Move(twPlane3d& frame, Axis axis, double step);
  // Turns origin-relative: the axes rotate, the origin stays.
  static void Turn(twPlane3d& frame, Axis axis, double degrees);
  // umax (alongU) or vmax grows by step; with a ratio (height / width of an
  // image, 0 for none) the other extent grows by step · ratio (umax
  // stepped) or step / ratio (vmax stepped).  Each new extent is the stored
  // double plus the float term, rounded to float, and set as a handle value
  // (mirrored while its axis is symmetric).  False, frame untouched, when
  // an extent that would change would not stay above 0.
  static bool StepExtent(twPlane3d& frame, bool alongU, float step, float ratio);
};
