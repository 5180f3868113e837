#pragma once
// The record of the subdivision task (0x2013).  Operation codes in the
// header: 0 and 1 the selected meshes, 3 the selected faces, 4 the selected
// edges.  New records are copies of the task's default record.

#include "twTaskData.h"

#include <cstdint>

class twTaskDataSubdivideMesh : public twTaskData {
public:
  static constexpr int kTaskId = 0x2013;

  twTaskDataSubdivideMesh() { targetKind = 0x12000000; }

  // Whole meshes: the unrefined mesh stays as a hidden lower level.
  bool keepLowerLevel = true;
  // Boundary edges get points too.
  bool splitBoundary = false;
  // Whole meshes: 1, 2 or 3 smooth quad meshes Catmull-Clark style.
  int32_t scheme = 0;
  bool smoothOption = false;
};
