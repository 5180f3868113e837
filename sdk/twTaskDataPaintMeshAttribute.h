#pragma once
// The record of the paint task (0x2011), the engine of the mesh brushes:
// which vertices and faces a brush step paints (the operation code), what
// it writes into them (the paint target) and, for the clone brush, the
// three screen positions it copies between.  Colour, strength, layer and
// paint mode come from application flags, not from here.

#include "twTaskData.h"
#include "twVec3.h"

#include <cstdint>

class twTaskDataPaintMeshAttribute : public twTaskData {
public:
  static constexpr int kTaskId = 0x2011;

  // Paint targets.
  static constexpr int32_t kVertexNormals = 0;
  static constexpr int32_t kVertexColours = 2;
  static constexpr int32_t kFaceColours = 3;
  static constexpr int32_t kFaceValues = 4;
  static constexpr int32_t kVertexByteLayer = 8;
  static constexpr int32_t kVertexLayerMaskBit = 9;

  twTaskDataPaintMeshAttribute()
  {
    taskId = -1;
    runMode = 2;
    targetKind = -1;
    opCode = 0;
  }

  // 0, 2, 3, 4, 8 or 9 above; other values paint nothing.
  int32_t paintTarget = kVertexColours;
  uint8_t unusedByte = 0;
  // Off: hole rims are locked for the step so that they keep their values.
  bool leaveHolesUnlocked = false;
  // Use the brush weights (vertex attribute 31) and the stroke maximum
  // (vertex attribute 17).
  bool weighted = false;
  int32_t passes = 1;
  float unusedFloat = 1.0f;
  // The mesh operation 4 paints.
  int32_t meshIndex = 0;
  // Written into the byte layer; for the layer mask, non-zero sets the
  // active bit and zero clears it.
  uint8_t layerValue = 0;
  // Clone brush: the colours under (position - (target - source)) are
  // copied onto the vertices under the brush centred at `centre`.
  float sourceX = 0.0f, sourceY = 0.0f;
  float targetX = 0.0f, targetY = 0.0f;
  float centreX = 0.0f, centreY = 0.0f;
  // What paint target 0 writes, scaled by the strength.
  twVec3f normal{0.0f, 0.0f, 0.0f};
  // The brush's fall-off table as the tools keep it; the task never reads
  // it (the weights it shaped are in vertex attribute 31 already).
  uintptr_t falloffTable = 0;
};
