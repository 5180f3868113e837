#pragma once
// The record of the camera-operation task (task 0), through which every
// camera change goes.  The navigation tools fill and run the task's default
// record; the task command library fills records directly, so the field
// order is shared by twBasic and twTaskApi.
//
// Operation codes in the header: 1 reset the active view, 2 reset every
// view, 3 clear the drag rotation, 4 fold it into the camera, 5 rotate,
// 6 roll, 7 yaw, 8 pitch, 9 pan, 10 and 11 dolly by horizontal or vertical
// motion, 12 zoom, 13 zoom to a rectangle, 14 zoom out to a rectangle,
// 15 frame the active view, 16 frame every view, 20 set the eye, 21 keep the
// eye as anchor, 22 set the look-at point, 23 look at the scene box centre,
// 24 keep the centre as anchor, 25 set the up direction, 26 set the view
// type, 27 full redraw.  New records are copies of the task's default
// record.

#include "twTaskData.h"

// The operation codes by name, for the task and for the tools that fill
// its records.
namespace twCameraOp {
enum Code : int32_t {
  kResetActiveView = 1,
  kResetAllViews = 2,
  kClearRotation = 3,
  kFoldRotation = 4,
  kRotate = 5,
  kRoll = 6,
  kYaw = 7,
  kPitch = 8,
  kPan = 9,
  kDollyHorizontal = 10,
  kDollyVertical = 11,
  kZoom = 12,
  kZoomToRectangle = 13,
  kZoomOutToRectangle = 14,
  kFrameActiveView = 15,
  kFrameAllViews = 16,
  kSetEye = 20,
  kKeepEyeAnchor = 21,
  kSetCenter = 22,
  kCenterOnScene = 23,
  kKeepCenterAnchor = 24,
  kSetUp = 25,
  kSetViewType = 26,
  kFullRedraw = 27,
};
}  // namespace twCameraOp

class twTaskDataCameraOp : public twTaskData {
public:
  twTaskDataCameraOp()
  {
    taskId = -1;
    targetKind = -1;
    runMode = 0;
  }

  // Operation 5: 0 about the screen axes, 1 about the screen x axis and the
  // model's vertical axis, 2 virtual trackball.
  int32_t rotationStyle = 0;
  // Operation 5: 0 from the two window points; 1, 2, 3 the world x, y, z
  // axis; 4 the screen x axis; 5 the camera's up vector; 6 the view direction.
  int32_t rotationAxis = 0;
  // Window points in pixels, origin at the lower left.
  double startX = 0.0, startY = 0.0;
  double endX = 0.0, endY = 0.0;
  // Point or direction of operations 20, 22 and 25.
  double x = 0.0, y = 0.0, z = 0.0;
  // Copied with the record; no operation reads it.
  double spare[3] = {0.0, 0.0, 0.0};
  // Degrees, operation 5 with an axis 1-6.
  float angleDegrees = 0.0f;
  // Operation 26: 0 perspective, 1 orthographic, 2 top, 3 bottom, 4 front,
  // 5 back, 6 left, 7 right.
  int32_t viewType = 0;
};
