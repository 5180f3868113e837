#pragma once
// The record of the quick surface task (0x7A000), registered by twAdvMesh.
// Operation codes in the header: 0 quick NURBS, 1 quick level of detail,
// 2 its base level only, 3 subdivision levels of the selected control
// mesh, 4 NURBS patches of the finished levels.  The requesters set run
// mode 1: the pipeline runs on the worker thread on a copy.  New records
// are copies of the default record, so the option commands' settings reach
// every run.

#include "twTaskData.h"

#include <cstdint>

class twTaskDataQuickSurface : public twTaskData {
public:
  static constexpr int kTaskId = 0x7A000;
  static constexpr int kLoopCount = 10;

  twTaskDataQuickSurface() { targetKind = 0x12000000; }

  // Levels of the chain, the base included.
  int32_t numLevels = 5;
  // Face budget of the proxy (decimated to half of it, 100 to 1000).
  int32_t resolution = 800;
  // Smoothing loops of the input before it is copied.
  int32_t iniLoop = 10;
  // Relaxation loops per level, loop[0] for the base; 0 skips it.
  int32_t loop[kLoopCount] = {0, 0, 0, 4, 3, 2, 1, 1, 1, 1};
  // Point-average, then area-average relaxation of the highest level.
  int32_t finalLoop1 = 1;
  int32_t finalLoop2 = 10;
};
