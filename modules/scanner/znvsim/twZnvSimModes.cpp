/*
 * Supplies the limits of the simulated scanner's two modes and turns a scan area into countable
 * lines and first-axis steps. Info is the one source of limits, and DefaultParam, Normalize and
 * FirstAxisSteps build on it. Nothing here keeps state, so results depend on the mode and area
 * passed in. An area has to go through Normalize before it is scanned, because the line count
 * stored there decides how many lines are planned.
 */
#include "twZnvSimModes.h"

#include <algorithm>

twZnv::ModeInfo twZnvSimModes::Info(int32_t mode)
{
  twZnv::ModeInfo info{};
  info.size = twZnv::kModeInfoSize;
  info.mode = mode;
  info.resolution1 = 254;
  info.resolution2 = 254;
  info.min1 = 0;
  info.max1 = 2032;  // 8 inches of height
  if (mode == twZnv::kModePlanar) {
    info.resolution0 = 2032;
    info.min0 = -4600;
    info.max0 = 4600;
    info.min2 = -1016;
    info.max2 = 1016;
    info.pitchMin = 1;
    info.pitchMax = 1600;
    info.revolutionSteps = 3200;
  } else {
    info.resolution0 = 1800;
    info.min0 = 0;
    info.max0 = 1800;
    info.min2 = 0;
    info.max2 = 1016;  // 4 inches of radius
    info.pitchMin = 1;
    info.pitchMax = 180;
    info.revolutionSteps = 1800;
  }
  return info;
}

twZnv::ScanParam twZnvSimModes::DefaultParam(int32_t mode)
{
  const twZnv::ModeInfo info = Info(mode);
  twZnv::ScanParam p{};
  p.header.size = sizeof(twZnv::ScanParam);
  p.header.mode = mode;
  p.header.areaCount = 1;
  twZnv::ScanArea& a = p.area;
  a.size = sizeof(twZnv::ScanArea);
  a.pitch0 = mode == twZnv::kModePlanar ? 8 : 1;
  a.pitch1 = 1;
  a.start0 = info.min0;
  a.end0 = info.max0;
  a.start1 = info.min1;
  a.end1 = info.max1;
  // Normalize also fills in lineCount, which is still zero here.
  Normalize(mode, a);
  return p;
}

void twZnvSimModes::Normalize(int32_t mode, twZnv::ScanArea& area)
{
  const twZnv::ModeInfo info = Info(mode);
  area.size = sizeof(twZnv::ScanArea);
  area.pitch0 = std::max(area.pitch0, 1);
  area.pitch1 = std::max(area.pitch1, 1);
  if (mode == twZnv::kModeRotary) {
    area.pitch0 = std::clamp(area.pitch0, info.pitchMin, info.pitchMax);
    // A rotary range may start anywhere within a turn either way of step 0;
    // it spans at most a turn.
    area.start0 = std::clamp(area.start0, -info.resolution0, info.resolution0);
    // Clamped against the start as already limited above, so the order matters: 2000 to 5000
    // becomes 1800 to 3600.
    area.end0 = std::clamp(area.end0, area.start0, area.start0 + info.resolution0);
  } else {
    area.start0 = std::clamp(area.start0, info.min0, info.max0);
    area.end0 = std::clamp(area.end0, info.min0, info.max0);
    // A C++ remainder keeps the dividend's sign, hence the second addition: -100 stays -100, then
    // becomes 3100.
    area.turntable = ((area.turntable % info.revolutionSteps) + info.revolutionSteps) % info.revolutionSteps;
  }
  area.start1 = std::clamp(area.start1, info.min1, info.max1);
  area.end1 = std::clamp(area.end1, info.min1, info.max1);
  area.lineCount = LineCount(area);
}

int32_t twZnvSimModes::LineCount(const twZnv::ScanArea& area)
{
  if (area.end1 < area.start1 || area.pitch1 <= 0) return 0;
  // Both ends count: 0 to 2032 at pitch 100 gives 20 + 1 = 21 lines, the last at 2000.
  return (area.end1 - area.start1) / area.pitch1 + 1;
}

std::vector<int32_t> twZnvSimModes::FirstAxisSteps(int32_t mode, const twZnv::ScanArea& area)
{
  std::vector<int32_t> steps;
  if (area.pitch0 <= 0 || area.end0 < area.start0) return steps;
  const int32_t revolution = Info(mode).resolution0;
  const bool fullTurn = mode == twZnv::kModeRotary && area.end0 - area.start0 >= revolution;
  // A full turn from 0 ends at 1799, since step 1800 is position 0 again.
  const int64_t end = fullTurn ? int64_t(area.start0) + revolution - 1 : area.end0;
  // Counting in 64 bits lets x step past the end without overflowing, however large the pitch.
  for (int64_t x = area.start0; x <= end; x += area.pitch0) steps.push_back(static_cast<int32_t>(x));
  return steps;
}
