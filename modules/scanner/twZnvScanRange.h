#pragma once
// The scan range of the scanner record between the user's unit (inch or
// millimetre, degrees) and whole scanner steps, held inside the limits of
// the scan mode.  Lengths go to steps with fixed rounding per field (a
// lower width limit rounds halves down, every other length rounds them up)
// and come back rounded to three decimals through the text the scan page
// shows, so a value read back is exactly the one displayed.  Angles come
// back unrounded.
//
// A mode without a resolution (no mode read yet, or a scan kind that
// selects none) leaves the fields as they are: the step of a unit would be
// a division by zero.

#include "twBox.h"
#include "twZnvDriverApi.h"

#include <cstdint>

class twTaskDataOstrelZnvControl;

class twZnvScanRange {
public:
  twZnvScanRange(const twZnv::ModeInfo& mode, bool inInch) : mode_(mode), inInch_(inInch) {}

  // Runs conversion `op` (6 to 22) on the record; false for any other code.
  bool Apply(int op, twTaskDataOstrelZnvControl& record) const;

  // Width steps per height step of the mode; at least 1.
  int32_t WidthPitchUnit() const;

  // Steps to the record's unit, rounded through "%10.3f".
  static float RoundTrip(double value);
  // Truncation, floor or ceiling results stored as steps; values beyond
  // int32 (an empty box's 1e20) are held at its ends instead of overflowing.
  static int32_t ToSteps(double value);

  // Turntable position of planar frame `frame` of `frames`, in steps of a
  // revolution of `rev`.
  static int32_t FrameAngleSteps(int frame, int frames, int32_t rev, float startDeg, float endDeg,
                                 int32_t rotateStartSteps);
  // That position in radians; 0 without a revolution.
  static float FrameAngle(int32_t frameAngleSteps, int32_t rev);
  // Width range of a planar frame at `frameAngle` (radians) over the
  // preview's box: its x-z corners (x, -z) projected on (cos, sin), the
  // sensor's width axis at that turntable position.  False for an empty box.
  static bool FrameWidth(const twBox3f& previewBox, float frameAngle, float& widthMin, float& widthMax);
  // `box`, measured in inches when `boxInInch` is set and else in
  // millimetres, in the unit `inInch` names; an empty box stays empty.
  static twBox3f InUnit(const twBox3f& box, bool boxInInch, bool inInch);
  // First preview line: the smallest multiple of `step` not below `heightMinSteps`.
  static int32_t PreviewStart(int32_t heightMinSteps, int32_t step);

private:
  double InInch(float value) const { return inInch_ ? double(value) : double(value) / 25.4; }
  float Back(int32_t steps, int32_t resolution) const;

  const twZnv::ModeInfo& mode_;
  bool inInch_;
};
