#pragma once
// How long the simulated scanner takes: a fixed setup (homing the sensor,
// turning the table to the frame), then per line a fixed part (the sensor's
// step and settle) plus a part per point.  The estimate the driver reports
// and the pacing of its scan thread both come from here, so a scan at pace
// 1 lasts what GetEstimatedProcessTime promised.

#include "twZnvDriverApi.h"

#include <cstdint>

class twZnvSimTimeModel {
public:
  static constexpr double kSetupSeconds = 2.0;
  // 50 lines a second at most, the speed of the fastest scanner of the line.
  static constexpr double kLineSeconds = 0.02;
  static constexpr double kPointSeconds = 0.00005;

  static double LineSeconds(int32_t points) { return kLineSeconds + kPointSeconds * points; }
  // Whole seconds of a scan of `area` in `mode`, rounded up.
  static int32_t ScanSeconds(int32_t mode, const twZnv::ScanArea& area);
};
