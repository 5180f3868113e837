#pragma once
// The record of the camera-operation task (task 0).  Operation codes in the
// header: 1 reset the active view, 2 reset every view, 5 rotate, 15 frame the
// active view, 16 frame every view, 20 set the eye, 22 set the look-at point,
// 23 look at the scene box centre, 25 set the up direction, 26 set the view
// type, 27 full redraw.  New records are copies of the task's default record.

#include "twTaskData.h"

class twTaskDataCameraOp : public twTaskData {
public:
  twTaskDataCameraOp() = default;

  // 0 screen X and screen Y, 1 screen X and model Y, 2 tracking ball.
  int32_t rotationStyle = 0;
  // 1 to 3 world X, Y, Z; 4 to 6 screen X, Y, Z.
  int32_t rotationAxis = 0;
  // A point or a direction, by the operation.
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  float angleDegrees = 0.0f;
  // 0 perspective, 1 orthographic, 2 top, 3 bottom, 4 front, 5 back, 6 left,
  // 7 right.
  int32_t viewType = 0;
};
