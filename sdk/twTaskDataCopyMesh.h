#pragma once
// The record of the mesh copy task (0x2014).  Operation codes in the header:
// 0 copy, 1 cut, 2 copy with an offset along the normals, 3 copy with a
// translation, 4 combine, 5 weld, 6 separate into connected pieces, 7 merge
// two meshes, 16 mirror at `plane`, 17 mirror-copy, 21 mirror-merge, 23 cap
// and 26 shell at the current analytic plane (the plane widget's), among
// others.  New records are copies of the task's default record, which the
// option commands edit.

#include "twPlane3f.h"
#include "twTaskData.h"
#include "twVec3.h"

#include <cstdint>

class twTaskDataCopyMesh : public twTaskData {
public:
  static constexpr int kTaskId = 0x2014;
  static constexpr int kTextUnits = 1024;

  twTaskDataCopyMesh() { targetKind = 0x12000000; }

  // 0 the selected meshes, 1 the selected faces, 2 the mesh `sourceIndex`.
  int32_t selectionMode = 0;
  // What was copied from is removed afterwards.
  bool removeSource = false;
  int16_t sourceIndex = 0;
  // Written by the task: the mesh made or merged into, -1 for none.
  int16_t resultIndex = 0;
  // Distance along the normals (operation 2); shell thickness.
  float offset = 0.0f;
  twVec3f translation{0.0f, 0.0f, 0.0f};
  twPlane3f plane;
  // Name and description of a new mesh, UTF-16, terminated.
  char16_t newMeshName[kTextUnits] = {};
  char16_t newMeshDescription[kTextUnits] = {};
};
