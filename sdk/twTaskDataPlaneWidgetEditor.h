#pragma once
// The record of the plane widget editor task (0xE003), which places, moves,
// turns, flips and scales the analytic plane that the plane widget edits
// (the plane whose id is the value of the long flag named by planeFlag).
// Operation codes in the header: 0 fit to the box by orientation, 1 the
// user plane (XY through the box, tilted), 2 flip, 3 translate, 4 rotate,
// 5 scale along u, 6 scale along v; other codes store nothing.
//
// New records are copies of the task's default record, so what the options
// store there travels into every later request.  The mesh plane tools read
// rotationAxis as the part their wheel and arrow keys edit, and
// interactiveMode and extendDistance, which the task itself does not.

#include "twBox.h"
#include "twTaskData.h"
#include "twVec3.h"

class twTaskDataPlaneWidgetEditor : public twTaskData {
public:
  static constexpr int kTaskId = 0xE003;

  twTaskDataPlaneWidgetEditor()
  {
    taskId = -1;
    targetKind = -1;
    runMode = 2;
  }

  // Operation 0: 0 XY at the box's +z face, 1 YZ at +x, 2 XZ at +y, 3 XY at
  // -z, 4 YZ at -x, 5 XZ at -y, 6 facing the viewer.
  int32_t orientation = 0;
  // Operation 4: 0 the plane's u axis, 1 its v axis, 2 its normal.
  int32_t rotationAxis = 0;
  // Operation 3: move to the translation instead of by it; operations 5
  // and 6: leave the size as it is.
  bool absolute = false;
  // Operation 3: along the plane's u, v and normal (absolute: a point).
  twVec3d translation{0.0, 0.0, 0.0};
  float rotationAngle = 0.0f;  // degrees, operation 4
  // How the tools drag the plane: 3 along its normal.
  int32_t interactiveMode = 1;
  // Id of the long flag that holds the id of the plane to edit.
  int32_t planeFlag = 0;
  // Operation 1: degrees about world x, then world y.
  float tiltX = 0.0f, tiltY = 0.0f;
  float scaleU = 1.0f;  // operation 5
  float scaleV = 1.0f;  // operation 6
  // Operation 0, orientation 6: the plane's size.
  float viewWidth = 0.0f, viewHeight = 0.0f;
  // v size over u size, kept when bool flag 0x19004 is up.
  float aspect = 1.0f;
  // The widget position, set by requesters.
  twVec3d position{0.0, 0.0, 0.0};
  // What operations 0 and 1 fit the plane to.
  twBox3d box;
  double spare[3] = {0.0, 0.0, 0.0};
  float extendDistance = 0.0f;
};
