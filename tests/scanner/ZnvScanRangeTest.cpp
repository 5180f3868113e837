// The scan range conversions on a hand-made scan mode: each row sets a
// record field in the user's unit (or adds steps), runs one operation and
// checks the steps and the value read back.  Resolutions are powers of two
// where a row sits on a rounding half, so the half is exact in float.

#include "twTaskDataOstrelZnvControl.h"
#include "twZnvScanRange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using Record = twTaskDataOstrelZnvControl;

// The width fields convert with `resolution0` and the height fields with `resolution1`, both in
// steps per inch. The rotary rows read `resolution0` as steps per turn instead, so `Mode(1800,
// 254)` has 5 steps to a degree.
twZnv::ModeInfo Mode(int32_t res0, int32_t res1)
{
  twZnv::ModeInfo m{};
  m.resolution0 = res0;
  m.resolution1 = res1;
  m.resolution2 = res1;
  // Limits are in steps, not inches: widths are held to -4600..4600 and heights to 0..2032
  // whatever resolutions a row picks. The pitch limits 2 and 100 are what the rotary pitch rows
  // run into.
  m.min0 = -4600;
  m.max0 = 4600;
  m.min1 = 0;
  m.max1 = 2032;
  m.pitchMin = 2;
  m.pitchMax = 100;
  return m;
}

// `set` fills a fresh record, `op` is the code handed to `Apply`, and `check` then looks at the
// same record.
struct Row {
  const char* name;
  twZnv::ModeInfo mode;
  bool inch;
  int op;
  std::function<void(Record&)> set;
  std::function<void(const Record&)> check;
};

// Several fields have two codes: 6, 7, 11 and 21 start from the value in the user's unit, while
// 13, 14, 18 and 22 start from the steps. A width minimum rounds a half down (10.5 to 10, -10.5 to
// -11) and a maximum rounds it up (10.5 to 11), so rounding never narrows the requested range.
const Row kRows[] = {
    {"HeightMinInch", Mode(400, 100), true, 6, [](Record& r) { r.heightMin = 1.0f; },
     [](const Record& r) {
       EXPECT_EQ(r.heightMinSteps, 100);
       EXPECT_EQ(r.heightMin, 1.0f);
     }},
    {"HeightMinMillimetre", Mode(400, 100), false, 6, [](Record& r) { r.heightMin = 25.4f; },
     [](const Record& r) {
       // 25.4 mm is one inch, hence the same 100 steps as the row above, and the value is read
       // back in millimetres.
       EXPECT_EQ(r.heightMinSteps, 100);
       EXPECT_EQ(r.heightMin, 25.4f);
     }},
    {"BackRoundsToThreeDecimals", Mode(400, 3), true, 6, [](Record& r) { r.heightMin = 0.3333f; },
     [](const Record& r) {
       // 0.3333 * 3 is 0.9999, which rounds to 1 step; 1/3 inch is then written back as 0.333.
       EXPECT_EQ(r.heightMinSteps, 1);
       EXPECT_EQ(r.heightMin, 0.333f);
     }},
    {"HeightMinAboveMaxTakesMax", Mode(400, 100), true, 13,
     [](Record& r) {
       r.heightMinSteps = 900;
       r.heightMaxSteps = 700;
     },
     [](const Record& r) {
       // The field being set gives way: the minimum drops from 900 to the maximum's 700, and 700 /
       // 100 reads back as 7 inches.
       EXPECT_EQ(r.heightMinSteps, 700);
       EXPECT_EQ(r.heightMin, 7.0f);
     }},
    {"HeightMinHeldInMode", Mode(400, 100), true, 13, [](Record& r) { r.heightMinSteps = -40; },
     [](const Record& r) { EXPECT_EQ(r.heightMinSteps, 0); }},
    {"HeightMaxRaisedToMinThenHeld", Mode(400, 100), true, 14,
     [](Record& r) {
       r.heightMinSteps = 300;
       r.heightMaxSteps = 100;
     },
     [](const Record& r) { EXPECT_EQ(r.heightMaxSteps, 300); }},
    {"HeightMaxAboveMode", Mode(400, 100), true, 7, [](Record& r) { r.heightMax = 30.0f; },
     [](const Record& r) {
       // 30 inches would be 3000 steps, so the mode's 2032 wins and the value is rewritten to
       // match it.
       EXPECT_EQ(r.heightMaxSteps, 2032);
       EXPECT_EQ(r.heightMax, 20.32f);
     }},
    {"HeightPitchOnEmptyRangeIsOne", Mode(400, 100), true, 15,
     [](Record& r) {
       r.heightMinSteps = 500;
       r.heightMaxSteps = 500;
       r.heightPitchSteps = 20;
     },
     [](const Record& r) {
       // A range of 500 to 500 has no room for a pitch of 20, yet the result is 1 step and not 0.
       EXPECT_EQ(r.heightPitchSteps, 1);
       EXPECT_EQ(r.heightPitch, 0.01f);
     }},
    {"WidthPitchUpToMultipleOfUnit", Mode(256, 64), true, 11, [](Record& r) { r.widthPitch = 10.0f / 256; },
     [](const Record& r) {
       // The unit is 256 / 64 = 4 width steps per height step. 10 steps are 2.5 units and go up to
       // 12, while the 9 of the next row are 2.25 units and go down to 8. Where height is finer
       // than width, as in the last row, the unit stays 1.
       EXPECT_EQ(r.widthPitchSteps, 12);
       EXPECT_EQ(r.widthPitch, 0.047f);
     }},
    {"WidthPitchDownToMultipleOfUnit", Mode(256, 64), true, 11, [](Record& r) { r.widthPitch = 9.0f / 256; },
     [](const Record& r) { EXPECT_EQ(r.widthPitchSteps, 8); }},
    {"WidthPitchAtLeastUnit", Mode(256, 64), true, 18, [](Record& r) { r.widthPitchSteps = 1; },
     [](const Record& r) { EXPECT_EQ(r.widthPitchSteps, 4); }},
    {"WidthMinRoundsHalfDown", Mode(256, 64), true, 9, [](Record& r) { r.widthMin = 10.5f / 256; },
     [](const Record& r) { EXPECT_EQ(r.widthMinSteps, 10); }},
    {"WidthMaxRoundsHalfUp", Mode(256, 64), true, 10, [](Record& r) { r.widthMax = 10.5f / 256; },
     [](const Record& r) { EXPECT_EQ(r.widthMaxSteps, 11); }},
    {"WidthMinNegativeHalfDown", Mode(256, 64), true, 9, [](Record& r) { r.widthMin = -10.5f / 256; },
     [](const Record& r) { EXPECT_EQ(r.widthMinSteps, -11); }},
    {"WidthBeyondInt32IsHeldNotWrapped", Mode(256, 64), true, 9, [](Record& r) { r.widthMin = -1e20f; },
     [](const Record& r) { EXPECT_EQ(r.widthMinSteps, -4600); }},
    {"WidthMaxFarAboveMode", Mode(256, 64), true, 10, [](Record& r) { r.widthMax = 1e20f; },
     [](const Record& r) { EXPECT_EQ(r.widthMaxSteps, 4600); }},
    {"WidthPitchUnit", Mode(256, 64), true, 12, [](Record&) {},
     [](const Record& r) { EXPECT_EQ(r.widthPitchUnit, 4); }},
    {"RotateStartOneDegree", Mode(1800, 254), true, 19, [](Record& r) { r.rotateStartDeg = 1.0f; },
     [](const Record& r) {
       EXPECT_EQ(r.rotateStartSteps, 5);
       EXPECT_EQ(r.rotateStartDeg, 1.0f);
     }},
    {"RotateStartTruncates", Mode(1800, 254), true, 19, [](Record& r) { r.rotateStartDeg = 0.3f; },
     [](const Record& r) {
       // 0.3 degrees is 1.5 steps; rounding would give 2, but the rotary start cuts to 1, which is
       // 0.2 degrees.
       EXPECT_EQ(r.rotateStartSteps, 1);
       EXPECT_FLOAT_EQ(r.rotateStartDeg, 0.2f);
     }},
    {"RotateEndFullTurn", Mode(1800, 254), true, 20, [](Record& r) { r.rotateEndDeg = 360.0f; },
     [](const Record& r) {
       // A full turn stays 1800 steps and is not wrapped to 0, so it remains distinct from an end
       // at the start.
       EXPECT_EQ(r.rotateEndSteps, 1800);
       EXPECT_EQ(r.rotateEndDeg, 360.0f);
     }},
    {"RotatePitchBelowSmallest", Mode(1800, 254), true, 21, [](Record& r) { r.rotatePitch = 0.1f; },
     [](const Record& r) {
       // 0.1 degrees is half a step; the mode's smallest pitch of 2 steps makes it 0.4 degrees.
       EXPECT_EQ(r.rotatePitchSteps, 2);
       EXPECT_FLOAT_EQ(r.rotatePitch, 0.4f);
     }},
    {"RotatePitchAboveLargest", Mode(1800, 254), true, 22, [](Record& r) { r.rotatePitchSteps = 500; },
     [](const Record& r) {
       EXPECT_EQ(r.rotatePitchSteps, 100);
       EXPECT_EQ(r.rotatePitch, 20.0f);
     }},
    // A mode not read yet must not divide by zero; the record stays.
    {"NoResolutionLeavesRecord", Mode(0, 0), true, 6, [](Record& r) { r.heightMin = 2.0f; },
     [](const Record& r) {
       // `Apply` still returns true here, since the test body expects that of every row.
       EXPECT_EQ(r.heightMinSteps, 0);
       EXPECT_EQ(r.heightMin, 2.0f);
     }},
    {"FinerHeightThanWidthKeepsUnitOne", Mode(100, 254), true, 11, [](Record& r) { r.widthPitch = 0.1f; },
     [](const Record& r) { EXPECT_EQ(r.widthPitchSteps, 10); }},
};

class ZnvScanRangeTest : public testing::TestWithParam<Row> {};

TEST_P(ZnvScanRangeTest, ConvertsAndClamps)
{
  const Row& row = GetParam();
  Record record;
  row.set(record);
  // `Apply` returning true means only that the code is a conversion, not that the value was kept
  // as given.
  EXPECT_TRUE(twZnvScanRange(row.mode, row.inch).Apply(row.op, record));
  row.check(record);
}

// The row name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores, or GoogleTest rejects it.
INSTANTIATE_TEST_SUITE_P(Rows, ZnvScanRangeTest, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

TEST(ZnvScanRange, OnlyConversionCodesAreConversions)
{
  Record record;
  const twZnv::ModeInfo mode = Mode(400, 100);
  // 5 and 23 lie just outside the codes 6 to 22 that the rows use.
  for (int op : {0, 5, 23, 24})
    EXPECT_FALSE(twZnvScanRange(mode, true).Apply(op, record)) << op;
}

TEST(ZnvScanRange, PlanarFramePositions)
{
  struct Case {
    float startDeg, endDeg;
    int32_t expected[4];
  };
  // A full turn is split by the frame count, 3200 / 4 = 800, because a frame at 360 degrees would
  // repeat the first. A half turn is split by one less, 1600 / 3, so that both ends get a frame;
  // fractions are cut, and the last frame still lands on 1600 rather than 3 * 533 = 1599.
  for (const Case& c : {Case{0.0f, 360.0f, {0, 800, 1600, 2400}}, Case{0.0f, 180.0f, {0, 533, 1066, 1600}}}) {
    for (int frame = 0; frame < 4; ++frame)
      EXPECT_EQ(twZnvScanRange::FrameAngleSteps(frame, 4, 3200, c.startDeg, c.endDeg, 0), c.expected[frame])
          << c.endDeg << " frame " << frame;
  }
  // One frame stands where the rotary start puts it.
  EXPECT_EQ(twZnvScanRange::FrameAngleSteps(0, 1, 3200, 0.0f, 360.0f, 77), 77);
  // The angle is in radians: 800 of 3200 steps is a quarter turn. With zero steps per turn the
  // result is 0 instead of a division by zero.
  EXPECT_FLOAT_EQ(twZnvScanRange::FrameAngle(800, 3200), float(M_PI / 2));
  EXPECT_EQ(twZnvScanRange::FrameAngle(800, 0), 0.0f);
}

TEST(ZnvScanRange, PreviewStartsOnMultipleOfStep)
{
  // Starts round up, so 130 becomes 3 * 50. Rounding -70 up would give -50, but a negative start
  // is held at 0.
  EXPECT_EQ(twZnvScanRange::PreviewStart(130, 50), 150);
  EXPECT_EQ(twZnvScanRange::PreviewStart(150, 50), 150);
  EXPECT_EQ(twZnvScanRange::PreviewStart(0, 50), 0);
  EXPECT_EQ(twZnvScanRange::PreviewStart(-70, 50), 0);
}

}  // namespace

namespace {

// The preview box seen by the sensor of a frame: at 0 the width runs along
// x, a quarter turn later along -z.
TEST(ZnvScanRange, FrameWidthProjectsThePreviewOutline)
{
  const twBox3f box(twVec3f(-1.0f, 0.0f, -3.0f), twVec3f(2.0f, 5.0f, 1.0f));
  struct Case {
    float angle, lo, hi;
  };
  // The box's y extent plays no part. At a quarter turn z from -3 to 1 is negated and swaps ends,
  // giving -1 to 3; at a half turn x from -1 to 2 becomes -2 to 1.
  for (const Case& c : {Case{0.0f, -1.0f, 2.0f}, Case{float(M_PI / 2), -1.0f, 3.0f}, Case{float(M_PI), -2.0f, 1.0f}}) {
    float lo = 0.0f, hi = 0.0f;
    ASSERT_TRUE(twZnvScanRange::FrameWidth(box, c.angle, lo, hi));
    // A float pi is not exact, so its sine and cosine leave a tiny share of the other axis, which
    // the tolerance absorbs.
    EXPECT_NEAR(lo, c.lo, 1e-6) << c.angle;
    EXPECT_NEAR(hi, c.hi, 1e-6) << c.angle;
  }
  // The odd starting values show that a refused box leaves both outputs untouched, so a caller
  // keeps the widths it had.
  float lo = 7.0f, hi = 8.0f;
  EXPECT_FALSE(twZnvScanRange::FrameWidth(twBox3f(), 0.0f, lo, hi));
  EXPECT_EQ(lo, 7.0f);
  EXPECT_EQ(hi, 8.0f);
}

}  // namespace
