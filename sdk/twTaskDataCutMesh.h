#pragma once
// The record of the mesh cutting task (0x2016), registered by twKernel.
// Operation codes in the header: 0 separate the selected faces along the
// selection border; 1 to 5 work with a curve drawn on the mesh (1 trim
// along the selected curve; 3 to 5 the curve at curveIndex).

#include "twTaskData.h"

#include <cstdint>

class twTaskDataCutMesh : public twTaskData {
public:
  static constexpr int kTaskId = 0x2016;

  twTaskDataCutMesh() { targetKind = 0x12000000; }

  int32_t curveIndex = 0;
  // Snapping tolerance of the curve imprint, in units of the edge
  // parameter (0 to 1).
  double tolerance = 0.0;
  // Copied with the record; no operation reads them.
  bool reservedFlag1 = true;
  bool reservedFlag2 = false;
};
