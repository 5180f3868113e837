#pragma once
// The record of the unit task (4).  Operation codes in the header: 0 set
// the scene unit, 1 set the unit of the selected meshes, 2 convert the
// selected meshes into `unit`, 3 set the scene unit to `unit` with every
// mesh, point cloud and analytic surface rewritten in it (scaled about the
// origin), so that nothing changes size.  Unit codes as twGetUnitScale
// reads them (0 no unit, 3 millimetre, 9 inch).

#include "twTaskData.h"

#include <cstdint>

class twTaskDataConvertUnit : public twTaskData {
public:
  static constexpr int kTaskId = 4;
  static constexpr int kConvertScene = 3;

  twTaskDataConvertUnit() { targetKind = -1; }

  // Nonzero: operations 1 and 2 leave the meshes alone.
  int32_t skipMeshes = 0;
  int32_t reserved = 0;
  int32_t unit = 0;
};
