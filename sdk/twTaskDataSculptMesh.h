#pragma once
// The record of the sculpting task (0x200D): vertices moved by an offset
// along their normals or a fixed direction, pushed into a distance band
// around a control surface, or displaced in proportion to their distance
// from a plane.  Operation codes in the header: 0 sculpt, 1 take the active
// mesh as the control surface.  New records are copies of the task's
// default record, which the option commands edit.

#include "twMat4.h"
#include "twPlane3f.h"
#include "twTaskData.h"
#include "twVec3.h"

#include <cstdint>

class twTaskDataSculptMesh : public twTaskData {
public:
  static constexpr int kTaskId = 0x200D;

  twTaskDataSculptMesh() { targetKind = 0x12000000; }

  // 0 every mesh, 1 the selected meshes, 2 the selected faces, 3 the
  // selected meshes with their locked vertices.
  int32_t scope = 1;
  // 0 along the normals, 2 along the screen normal (rewritten into 4),
  // 3 nothing, 4 along fixedDirection, 8 plane displacement, 10-13 the
  // control-surface band: push, snap, select the faces outside, smooth.
  int32_t direction = 0;
  // 0 an absolute offset; 1 relative to the percentage flag.
  int32_t relative = 1;
  // Base position: 0 the start position (backup), 1 the reference
  // position, 2 the current one.
  int32_t source = 0;
  // The offset points inwards.
  bool indent = true;
  // Per-vertex weights scale the offset.
  bool weighted = true;
  // Carried by copies; the task does not read it.
  int32_t reservedAttribute = -1;
  // Float vertex attribute of the weights; -1 means 31.
  int32_t weightAttribute = -1;
  // Plane displacement: the plane, and how far its farthest vertex moves.
  twPlane3f plane;
  double planeAmount = 0.0;
  // Control surface: the mesh index, the step of the push and the band.
  int32_t controlMesh = -1;
  float step = 0.0f;
  float minimumDistance = 0.0f;
  float maximumDistance = 0.0f;
  // Neighbour rings added around a vertex found outside the band.
  int32_t rings = 1;
  twVec3f fixedDirection{0.0f, 0.0f, 0.0f};

  // Travels with the record; the task reads none of it.
  int32_t spareWords[5] = {0, 0, 0, 0, 0};
  float spareScale = 1.0f;
  int32_t spareWord = 0;
  twVec3f spareDirections[3] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
  int32_t spareWords2[2] = {0, 0};
  twMat4f spareMatrix;
  int32_t spareWord2 = 0;
};
