#pragma once
// The record of the translate task (0x2023).  Operation codes in the
// header: 0 the selected meshes, 1 the mesh objectIndex names, 2 the
// unlocked vertices of the selected faces.  New records are copies of the
// task's default record, which the manipulator tools fill and request.
//
// The widget tools' option names for these fields: `composeSteps` is
// moveGeometry, `moveFrame` is updateCentre, `keepWorldAxes` is
// frameSource 1.

#include "twTaskData.h"
#include "twVec3.h"
#include "twXformf.h"

#include <cstdint>

class twTaskDataTranslateMesh : public twTaskData {
public:
  static constexpr int kTaskId = 0x2023;

  twTaskDataTranslateMesh() { targetKind = 0x12000000; }

  int32_t reserved = 0;
  // 0 the reference object's frame matrix, 1 the identity, 2 `frame`.
  int32_t frameSource = 0;
  // Operation 2 only: 1 drops z, 2 drops x, 3 drops y of the offset.
  int32_t axisLock = 0;
  // The mesh of operation 1.
  int32_t objectIndex = 0;
  uint8_t reservedByte = 0;
  uint8_t moveGeometry = 1;
  // The reference object's centre vector follows the move.
  uint8_t updateCentre = 1;
  // ... and becomes the centre of the object's bounding box.
  uint8_t centreFromBox = 0;
  // `offset` is a target position for the centre, not an offset.
  uint8_t toPosition = 0;
  // In the frame's coordinates.
  twVec3f offset{0.0f, 0.0f, 0.0f};
  twXformf frame;
};
