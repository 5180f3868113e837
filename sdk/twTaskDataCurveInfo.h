#pragma once
// The record of the curve-information task (0x5000): a window position and
// a tolerance in, the curve under that position out.  No module of this
// system registers the task; the mesh tools keep one record while it is
// registered and ask it what curve lies under the cursor, to snap points to
// curves.
//
// A hit names either a curve of the curve manager (curveId, and where on it
// as an arc-length parameter) or a curve-on-surface object (objectKind
// kCurveOnSurface, objectIndex) with the surface point found on it.  The
// requester resets the answers before each run.

#include "ConstrainedPoint.h"
#include "twTaskData.h"

class twTaskDataCurveInfo : public twTaskData {
public:
  static constexpr int kTaskId = 0x5000;
  // objectKind of a hit on a curve-on-surface object.
  static constexpr int32_t kCurveOnSurface = 1;

  twTaskDataCurveInfo()
  {
    taskId = -1;
    runMode = 2;
    targetKind = 0x13000000;
  }

  // Pixel column and row of the current view, and how far from it (in
  // pixels) a curve still counts as under it.
  float x = 0.0f, y = 0.0f;
  float tolerance = 10.0f;
  // The curve hit, -1 for none, and the parameter of the point hit on it.
  int32_t curveId = -1;
  double parameter = 0.0;
  // Another object hit instead: its kind (0 none) and index, and the
  // surface point on it.
  int32_t objectKind = 0;
  int32_t objectIndex = -1;
  ConstrainedPoint point;
};
