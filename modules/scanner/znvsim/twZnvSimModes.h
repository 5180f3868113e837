#pragma once
// The two scan modes of the simulated scanner, with the limits of the ZNV
// line: their information records, default scan areas, and the geometry
// of a scan area (how many lines, which first-axis steps a line has).
// Full-turn rotary lines end before the start step comes round again, so
// no turntable position is measured twice.

#include "twZnvDriverApi.h"

#include <cstdint>
#include <vector>

class twZnvSimModes {
public:
  static constexpr int32_t kModeCount = 2;

  // False for a mode other than rotary and planar.
  static bool IsMode(int32_t mode) { return mode == twZnv::kModeRotary || mode == twZnv::kModePlanar; }
  static twZnv::ModeInfo Info(int32_t mode);
  static twZnv::ScanParam DefaultParam(int32_t mode);

  // Brings the area into the mode's limits and sets its line count.
  static void Normalize(int32_t mode, twZnv::ScanArea& area);
  static int32_t LineCount(const twZnv::ScanArea& area);
  // The first-axis steps of every line of the area, in scan order.
  static std::vector<int32_t> FirstAxisSteps(int32_t mode, const twZnv::ScanArea& area);
};
