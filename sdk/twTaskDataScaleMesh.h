#pragma once
// The record of the scale task (0x2024).  Operation codes in the header:
// 0 every mesh, 1 the selected meshes.  The scale is applied in a frame
// about a pivot, both taken from the active object unless the record gives
// them.  New records are copies of the task's default record.
//
// The widget tools' name for frameSource 1 is `keepWorldAxes`.

#include "twTaskData.h"
#include "twVec3.h"
#include "twXformf.h"

#include <cstdint>

class twTaskDataScaleMesh : public twTaskData {
public:
  static constexpr int kTaskId = 0x2024;

  twTaskDataScaleMesh() { targetKind = 0x12000000; }

  // 0 the active object's centre vector, 1 the origin, 2 `pivot`.
  int32_t pivotSource = 0;
  // 0 the active object's frame matrix, 1 the identity, 2 `frame`.
  int32_t frameSource = 0;
  // Afterwards each mesh's transform is applied under the frame key.
  uint8_t applyTransform = 0;
  // Factors along the frame's x, y and z axes.
  twVec3f scale{0.0f, 0.0f, 0.0f};
  twVec3f pivot{0.0f, 0.0f, 0.0f};
  twXformf frame;
};
