#pragma once
// The record of the edge-pick task (0x4000): a window position in, the mesh
// edge nearest to the surface point under it out.  The mesh tools keep one
// for their edge picks; other tools fill one for a single pick.

#include "twTaskData.h"
#include "twVec3.h"

class twTaskDataEdgeInfo : public twTaskData {
public:
  static constexpr int kTaskId = 0x4000;

  twTaskDataEdgeInfo()
  {
    taskId = -1;
    runMode = 2;
    targetKind = 0x12000000;
  }

  // Pixel column and row of the current view.
  float x = 0.0f, y = 0.0f;
  bool hit = false;  // an edge was found; the fields below describe it
  uint16_t meshIndex = 0;
  // The weight of vertex a: edge point = t * a + (1 - t) * b.
  float t = 0.0f;
  twVec3f edgePoint{0.0f, 0.0f, 0.0f};
  // The edge's vertices in the order the picked face lists them.
  int32_t vertexA = 0, vertexB = 0;
  // The faces on either side of the edge (a negative id is a hole).
  int32_t faceA = 0, faceB = 0;
  int32_t face = 0;
};
