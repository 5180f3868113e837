#pragma once
// The record of the attribute smoothing task (0x2010).  The header's
// operation code is the scope: 0 every mesh, 1 the selected meshes, 2 the
// selected vertices, 3 the vertices of the selected faces, 4 the one mesh
// named by meshIndex (always with its hole rims locked, one pass).  New
// records are copies of the task's default record.

#include "twTaskData.h"

#include <cstdint>

class twTaskDataSmoothMeshAttribute : public twTaskData {
public:
  static constexpr int kTaskId = 0x2010;

  // The task works on meshes whatever the requester names here.
  twTaskDataSmoothMeshAttribute() { targetKind = -1; }

  // 0 normals, 1 the weight field, 2 the first UV layer, 3 colours,
  // 6 colour intensity (read from the colours' backup), 10 and 11 layer
  // masks, 12 and 14 spreading UV layers of the two sets.
  int32_t attributeKind = 3;
  uint8_t reservedFlag = 0;
  // Off: the vertices on hole rims keep their values.
  uint8_t holesFree = 0;
  // Kinds 0, 1, 2, 10, 12 and 14 scale each step by the weight field.
  uint8_t weighted = 0;
  int32_t passes = 1;
  int32_t reservedValue = 0;
  int32_t meshIndex = 0;
  // Kinds 3 and 6 scale each step by the weight field.
  int32_t colourWeighted = 0;
  int32_t reservedA = 1;
  int32_t reservedB = 0;
};
