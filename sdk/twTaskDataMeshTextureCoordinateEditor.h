#pragma once
// The record of the texture-coordinate task (0x2029), registered by
// twAdvMesh.  Operation codes in the header (the modes the task commands
// send): 0 delete all texture coordinates, 1 delete the visible ones, 2
// spherical projection, 3 cylindrical projection, 4 a control mesh's
// coordinates from its constrainer, 12 finalize, 13 rectangular layout of
// quads, 20 per-face coordinates from the base mesh to the control mesh,
// 21 per-face coordinates from the input set to the output set, 22 update
// every visible control mesh.  The target kind picks meshes (0x12000000)
// or control meshes (0x1A000000).  New records are copies of the default
// record.

#include "twPlane3f.h"
#include "twTaskData.h"

#include <cstdint>

class twTaskDataMeshTextureCoordinateEditor : public twTaskData {
public:
  static constexpr int kTaskId = 0x2029;

  twTaskDataMeshTextureCoordinateEditor()
  {
    taskId = -1;
    runMode = 2;
    targetKind = 0x12000000;
  }

  // The element scope: 1 the selected objects, 0 every visible one.
  int32_t faceSelector = 1;
  // Axis of the sphere and cylinder projections: 0 x, 1 y, 2 z.
  int32_t projectionAxis = 2;
  // Degrees cut off the end of the u range after a projection.
  float seamOverlapAngle = 0.0f;
  // u0, v0, u1, v1: where projected coordinates are mapped; rewritten from
  // the overlap angle at every run.
  float uvRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  twPlane3f projectionPlane;
  // Degrees added to the longitude of the sphere and cylinder projections.
  float seamRotationAngle = 0.0f;
  float outputRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
};
