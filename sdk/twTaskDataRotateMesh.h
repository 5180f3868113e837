#pragma once
// The record of the rotate task (0x2025).  Operation codes in the header:
// 0 every mesh, 1 the selected meshes, 2 the object objectIndex names.  New
// records are copies of the task's default record; the task writes the
// rotation it used back into the record it runs.
//
// The widget tools' option names for these fields: `rotateAboutOrigin` is
// pivotSource 1, `keepWorldAxes` is frameSource 1, `composeSteps` is
// rotateGeometry, `turnFrame` is rotateFrame.

#include "twQuat4.h"
#include "twTaskData.h"
#include "twVec3.h"
#include "twXformf.h"

#include <cstdint>

class twTaskDataRotateMesh : public twTaskData {
public:
  static constexpr int kTaskId = 0x2025;

  twTaskDataRotateMesh()
  {
    targetKind = 0x12000000;
    opCode = 1;
  }

  // 0 the reference object's centre vector, 1 the origin, 2 `pivot`.
  int32_t pivotSource = 0;
  // 0 the reference object's frame matrix, 1 the identity, 2 `frame`.
  int32_t frameSource = 0;
  // 0, 1, 2 the frame's x, y or z axis, 3 `axis` mapped by the frame: the
  // task builds `rotation` from `angle`; any other value turns by
  // `rotation` as it stands.
  int32_t axisChoice = 0;
  int32_t objectIndex = 0;
  uint8_t rotateGeometry = 1;
  uint8_t rotateFrame = 1;
  uint8_t rotateCentre = 1;
  uint8_t reservedByte = 0;
  // Degrees.
  float angle = 0.0f;
  twQuat4f rotation{0.0f, 0.0f, 1.0f, 0.0f};
  twVec3f axis{0.0f, 0.0f, 0.0f};
  twVec3f pivot{0.0f, 0.0f, 0.0f};
  twXformf frame;
};
