/*
 * Converts scan limits between the user's lengths or degrees and whole device steps, and holds
 * them inside the bounds of the current mode. Apply works on a request in place: entry operations
 * turn a length into steps, then hand over to the matching limit operation, which clamps the steps
 * and writes the length back from them. The remaining functions work out frame angles, frame
 * widths and the preview's starting height without touching a request.
 */
#include "twZnvScanRange.h"

#include "twTaskDataOstrelZnvControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kTwoPi = 6.283185307179586;

}  // namespace

int32_t twZnvScanRange::ToSteps(double value)
{
  // NaN would pass through the clamp, and converting NaN or an out-of-range double to int32_t is
  // undefined.
  if (std::isnan(value))
    return 0;
  constexpr double lo = std::numeric_limits<int32_t>::min();
  constexpr double hi = std::numeric_limits<int32_t>::max();
  return int32_t(std::clamp(value, lo, hi));
}

float twZnvScanRange::RoundTrip(double value)
{
  // Rounds to three decimals by way of text, so 1.23456 comes back as 1.235; the step count beside
  // it keeps the finer value.
  char text[64];
  std::snprintf(text, sizeof text, "%10.3f", value);
  return std::strtof(text, nullptr);
}

float twZnvScanRange::Back(int32_t steps, int32_t resolution) const
{
  // Divides without a check: Apply has already turned away a resolution of zero or less. 500 steps
  // at 1000 per inch give 0.5, or 12.7 in millimetres.
  double value = double(steps) / double(resolution);
  if (!inInch_)
    value *= kMmPerInch;
  return RoundTrip(value);
}

int32_t twZnvScanRange::WidthPitchUnit() const
{
  // A mode finer in height than in width would make the unit 0, and the
  // pitch a division by it.
  if (mode_.resolution1 <= 0)
    return 1;
  return std::max(1, mode_.resolution0 / mode_.resolution1);
}

bool twZnvScanRange::Apply(int op, twTaskDataOstrelZnvControl& r) const
{
  if (op < 6 || op > 22)
    return false;
  const twZnv::ModeInfo& m = mode_;
  const bool heightOp = (op >= 6 && op <= 8) || (op >= 13 && op <= 15);
  // Without a usable resolution the operation counts as handled, but the request stays unchanged;
  // false is kept for unknown operations.
  if (heightOp ? m.resolution1 <= 0 : m.resolution0 <= 0)
    return true;

  switch (op) {
    case 6:
      r.heightMinSteps = ToSteps(std::floor(InInch(r.heightMin) * m.resolution1 + 0.5));
      return Apply(13, r);
    case 7:
      r.heightMaxSteps = ToSteps(std::floor(InInch(r.heightMax) * m.resolution1 + 0.5));
      return Apply(14, r);
    case 8:
      r.heightPitchSteps = ToSteps(std::floor(InInch(r.heightPitch) * m.resolution1 + 0.5));
      return Apply(15, r);
    case 9:
      // Halves round down here and up for the maximum, so a range symmetric about zero stays
      // symmetric: -2.5 becomes -3 and 2.5 becomes 3.
      r.widthMinSteps = ToSteps(std::ceil(InInch(r.widthMin) * m.resolution0 - 0.5));
      return Apply(16, r);
    case 10:
      r.widthMaxSteps = ToSteps(std::floor(InInch(r.widthMax) * m.resolution0 + 0.5));
      return Apply(17, r);
    case 11: {
      // The pitch becomes a multiple of the unit. With resolutions 1000 and 300 the unit is 3, and
      // 0.01 inch gives floor(3.33 + 0.5) = 3 units, or 9 steps.
      const int32_t u = WidthPitchUnit();
      r.widthPitchSteps = ToSteps(double(u) * std::floor(double(m.resolution0 / u) * InInch(r.widthPitch) + 0.5));
      return Apply(18, r);
    }
    case 12:
      r.widthPitchUnit = WidthPitchUnit();
      return true;
    case 13:
      // The minimum stops at the stored maximum instead of pushing it, so to move a range upwards
      // past its old end, set the maximum first.
      r.heightMinSteps = std::min(std::max(std::min(r.heightMinSteps, r.heightMaxSteps), m.min1), m.max1);
      r.heightMin = Back(r.heightMinSteps, m.resolution1);
      return true;
    case 14:
      r.heightMaxSteps = std::min(std::max(std::max(r.heightMaxSteps, r.heightMinSteps), m.min1), m.max1);
      r.heightMax = Back(r.heightMaxSteps, m.resolution1);
      return true;
    case 15: {
      int32_t pitch = std::min(r.heightPitchSteps, r.heightMaxSteps - r.heightMinSteps);
      // An empty height range would otherwise leave a pitch of 0.
      if (pitch <= 0)
        pitch = 1;
      r.heightPitchSteps = std::min(pitch, m.max1 - m.min1);
      r.heightPitch = Back(r.heightPitchSteps, m.resolution1);
      return true;
    }
    case 16:
      r.widthMinSteps = std::min(std::max(std::min(r.widthMinSteps, r.widthMaxSteps), m.min0), m.max0);
      r.widthMin = Back(r.widthMinSteps, m.resolution0);
      return true;
    case 17:
      r.widthMaxSteps = std::min(std::max(std::max(r.widthMaxSteps, r.widthMinSteps), m.min0), m.max0);
      r.widthMax = Back(r.widthMaxSteps, m.resolution0);
      return true;
    case 18:
      r.widthPitchSteps = std::min(std::max(r.widthPitchSteps, WidthPitchUnit()), m.max0 - m.min0);
      r.widthPitch = Back(r.widthPitchSteps, m.resolution0);
      return true;
    case 19:
      // Truncates towards zero, then shows the angle really reached: at 1000 steps per turn, 45.1
      // degrees becomes 125 steps and reads 45.
      r.rotateStartSteps = ToSteps(std::trunc(double(r.rotateStartDeg) * m.resolution0 / 360.0));
      r.rotateStartDeg = float(r.rotateStartSteps) * 360.0f / float(m.resolution0);
      return true;
    case 20:
      r.rotateEndSteps = ToSteps(std::trunc(double(r.rotateEndDeg) * m.resolution0 / 360.0));
      r.rotateEndDeg = float(r.rotateEndSteps) * 360.0f / float(m.resolution0);
      return true;
    case 21: {
      const float stepsPerDegree = float(double(m.resolution0) / 360.0);
      r.rotatePitchSteps = ToSteps(std::trunc(stepsPerDegree * r.rotatePitch));
      return Apply(22, r);
    }
    case 22:
      r.rotatePitchSteps = std::min(std::max(r.rotatePitchSteps, m.pitchMin), m.pitchMax);
      r.rotatePitch = float(r.rotatePitchSteps) * 360.0f / float(m.resolution0);
      return true;
  }
  return false;
}

int32_t twZnvScanRange::FrameAngleSteps(int frame, int frames, int32_t rev, float startDeg, float endDeg,
                                        int32_t rotateStartSteps)
{
  if (frames <= 1)
    return rotateStartSteps;
  const float span = endDeg - startDeg;
  // A full turn is divided by the frame count, because its end coincides with its start: 8 frames
  // of 36000 steps lie 4500 apart. A partial span includes both ends, so 3 frames over 0 to 90
  // degrees stand at 0, 4500 and 9000.
  if (span == 360.0f)
    return (rev / frames) * frame;
  return ToSteps(std::trunc(double(frame) / double(frames - 1) * double(rev) * double(span) / 360.0 +
                            double(rev) / 360.0 * double(startDeg)));
}

float twZnvScanRange::FrameAngle(int32_t frameAngleSteps, int32_t rev)
{
  if (rev <= 0)
    return 0.0f;
  return float(double(frameAngleSteps) / double(rev) * kTwoPi);
}

bool twZnvScanRange::FrameWidth(const twBox3f& box, float frameAngle, float& widthMin, float& widthMax)
{
  if (box.IsEmpty())
    return false;
  const float c = std::cos(frameAngle);
  const float s = std::sin(frameAngle);
  bool first = true;
  for (float x : {box.min.x, box.max.x})
    for (float z : {box.min.z, box.max.z}) {
      // The projection is linear, so its extremes lie at the box's corners; height plays no part.
      const float projection = x * c + (-z) * s;
      widthMin = first ? projection : std::min(widthMin, projection);
      widthMax = first ? projection : std::max(widthMax, projection);
      first = false;
    }
  return true;
}

twBox3f twZnvScanRange::InUnit(const twBox3f& box, bool boxInInch, bool inInch)
{
  if (box.IsEmpty() || boxInInch == inInch)
    return box;
  const float scale = float(inInch ? 1.0 / kMmPerInch : kMmPerInch);
  return twBox3f(box.min * scale, box.max * scale);
}

int32_t twZnvScanRange::PreviewStart(int32_t heightMinSteps, int32_t step)
{
  if (heightMinSteps <= 0 || step <= 0)
    return 0;
  // Rounds up to a multiple of the step, so the start is never below the minimum: 25 with step 10
  // gives 30, and 30 stays 30.
  return ((heightMinSteps + step - 1) / step) * step;
}
