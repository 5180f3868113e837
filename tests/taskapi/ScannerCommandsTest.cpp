// The scanner control commands on the stand-in kernel.  The expected table
// is written from the command descriptions: every command works on the
// default record of task 0x8036, with its operation code, fields, flag and
// answer.  A small scanner task that rounds and clamps as the scanner
// plug-in does stands behind the requests where an answer must be the
// value the task left, not the one the command stored.

#include "DefaultRecordTest.h"
#include "FamilyRows.h"
#include "twTaskApi.h"
#include "twTaskDataOstrelZnvControl.h"
#include "twTaskIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using familyrows::All;
using familyrows::Field;
using familyrows::Fields;
using familyrows::kNoRedraw;
using familyrows::kRedraw;
using familyrows::Option;
using familyrows::SeedHeader;
using twTaskIds::kScannerTask;
using Scanner = twTaskDataOstrelZnvControl;
using ScannerRow = CommandRow<Scanner>;

// Values no command writes, so that a field a command sets always shows;
// the bools all `flags`, so that each bool option shows against the other
// value.
void SeedScannerWith(Scanner& r, bool flags)
{
  SeedHeader(r);
  r.scanKind = 7;
  r.deleteBadFace = flags;
  r.faceAngle = 61.5f;
  r.aspectRatio = 4.25f;
  r.deleteFloater = flags;
  r.rotateStartDeg = 12.5f;
  r.rotateEndDeg = 300.5f;
  r.rotatePitch = 2.5f;
  r.rotateStartSteps = 61;
  r.rotateEndSteps = 1501;
  r.rotatePitchSteps = 9;
  r.heightMin = 0.75f;
  r.heightMax = 8.5f;
  r.heightPitch = 0.125f;
  r.heightMinSteps = 150;
  r.heightMaxSteps = 1700;
  r.heightPitchSteps = 25;
  r.widthMin = -2.25f;
  r.widthMax = 2.75f;
  r.widthPitch = 0.0625f;
  r.widthMinSteps = -3600;
  r.widthMaxSteps = 4400;
  r.widthPitchSteps = 40;
  r.widthPitchUnit = 6;
  r.estimatedSeconds = 431;
  r.quietEstimate = 7;
  r.unitInch = flags;
  r.port = 5;
  r.scannersFound = 3;
  r.rotaryAutoStop = flags;
  r.planarAutoStop = flags;
  r.numOfPlane = 4;
  r.frameIndex = 2;
  r.smartWidthSetting = flags;
  r.deleteDumppedModel = flags;
  r.autoSaveInOriginalFileFormat = flags;
}
void SeedScanner(Scanner& r) { SeedScannerWith(r, true); }
void SeedFalse(Scanner& r) { SeedScannerWith(r, false); }

const Scanner& Seeded()
{
  static const Scanner seeded = [] {
    Scanner r;
    SeedScanner(r);
    return r;
  }();
  return seeded;
}

template <class T>
Fields<Scanner> ScannerField(T Scanner::*member, T value)
{
  return Field<Scanner>(member, value);
}
Fields<Scanner> Mode(int32_t kind) { return ScannerField(&Scanner::scanKind, kind); }

// A getter: nothing requested, nothing changed, the field answered.
ScannerRow Getter(const char* name, std::function<bool()> answersSeed)
{
  return {name, std::move(answersSeed), kScannerTask, false, {}, {}, {}};
}

// A conversion on the default record with no redraw; the stand-in runs
// nothing, so the answer is the field as the command stored it.
ScannerRow Convert(const char* name, std::function<bool()> call, int op, Fields<Scanner> fields)
{
  return familyrows::Run<Scanner>(name, std::move(call), kScannerTask, false, op, kNoRedraw, std::move(fields));
}

std::vector<ScannerRow> ScannerRows()
{
  const Scanner& s = Seeded();
  return {
      // Port, unit and mesh options
      Convert("doSetZnvPortID",
              [] {
                int found = -9;
                return doSetZnvPortID(3, &found) == Seeded().scannersFound && found == 3;
              },
              23, ScannerField(&Scanner::port, int32_t{3})),
      Getter("doGetZnvPortID", [] { return doGetZnvPortID() == Seeded().port; }),
      Getter("isZnvUnitInch", [] { return isZnvUnitInch(); }),
      Getter("doGetZnvDeleteFloater", [] { return doGetZnvDeleteFloater(); }),
      Getter("doGetZnvDeleteBadFace", [] { return doGetZnvDeleteBadFace(); }),
      Option<Scanner>("doSetZnvFaceAngle", [] { return doSetZnvFaceAngle(33.5f); }, kScannerTask,
                      ScannerField(&Scanner::faceAngle, 33.5f)),
      Getter("doGetZnvFaceAngle", [] { return doGetZnvFaceAngle() == Seeded().faceAngle; }),
      Option<Scanner>("doSetZnvAspectRatio", [] { return doSetZnvAspectRatio(6.5f); }, kScannerTask,
                      ScannerField(&Scanner::aspectRatio, 6.5f)),
      Getter("doGetZnvAspectRatio", [] { return doGetZnvAspectRatio() == Seeded().aspectRatio; }),

      // Scan mode, planes and rotary settings
      Option<Scanner>("doSetZnvRotaryScan", [] { return doSetZnvRotaryScan(); }, kScannerTask, Mode(0)),
      Option<Scanner>("doSetZnvPlanarScan", [] { return doSetZnvPlanarScan(); }, kScannerTask, Mode(1)),
      Option<Scanner>("doSetZnvNumOfPlane", [] { return doSetZnvNumOfPlane(6); }, kScannerTask,
                      ScannerField(&Scanner::numOfPlane, int32_t{6})),
      Getter("doGetZnvNumOfPlane", [] { return doGetZnvNumOfPlane() == Seeded().numOfPlane; }),
      Convert("doSetZnvRotateStartDeg", [] { return doSetZnvRotateStartDeg(45.5f) == 45.5f; }, 19,
              All<Scanner>({ScannerField(&Scanner::rotateStartDeg, 45.5f), Mode(0)})),
      Convert("doSetZnvRotateEndDeg", [] { return doSetZnvRotateEndDeg(270.5f) == 270.5f; }, 20,
              All<Scanner>({ScannerField(&Scanner::rotateEndDeg, 270.5f), Mode(0)})),
      Convert("doSetZnvRotatePitch", [] { return doSetZnvRotatePitch(0.75f) == 0.75f; }, 21,
              All<Scanner>({ScannerField(&Scanner::rotatePitch, 0.75f), Mode(0)})),
      Convert("doSetZnvRotatePitchAdjust", [] { return doSetZnvRotatePitchAdjust(-4) == Seeded().rotatePitch; }, 22,
              All<Scanner>({ScannerField(&Scanner::rotatePitchSteps, s.rotatePitchSteps - 4), Mode(0)})),

      // Height settings keep the scan mode
      Convert("doSetZnvHeightMin", [] { return doSetZnvHeightMin(1.5f) == 1.5f; }, 6,
              ScannerField(&Scanner::heightMin, 1.5f)),
      Getter("doGetZnvHeightMin", [] { return doGetZnvHeightMin() == Seeded().heightMin; }),
      Convert("doSetZnvHeightMax", [] { return doSetZnvHeightMax(9.5f) == 9.5f; }, 7,
              ScannerField(&Scanner::heightMax, 9.5f)),
      Getter("doGetZnvHeightMax", [] { return doGetZnvHeightMax() == Seeded().heightMax; }),
      Convert("doSetZnvHeightPitch", [] { return doSetZnvHeightPitch(0.25f) == 0.25f; }, 8,
              ScannerField(&Scanner::heightPitch, 0.25f)),
      Getter("doGetZnvHeightPitch", [] { return doGetZnvHeightPitch() == Seeded().heightPitch; }),
      Convert("doSetZnvHeightPitchAdjust", [] { return doSetZnvHeightPitchAdjust(5) == Seeded().heightPitch; }, 15,
              ScannerField(&Scanner::heightPitchSteps, s.heightPitchSteps + 5)),
      // An adjustment by nothing is the pitch update.
      Convert("doSetZnvHeightPitchAdjust(0)", [] { return doSetZnvHeightPitchAdjust(0) == Seeded().heightPitch; },
              15, {}),
      Convert("doUpdateZnvHeightMin", [] { return doUpdateZnvHeightMin() == Seeded().heightMin; }, 13, {}),
      Convert("doUpdateZnvHeightMax", [] { return doUpdateZnvHeightMax() == Seeded().heightMax; }, 14, {}),
      Convert("doUpdateZnvHeightPitch", [] { return doUpdateZnvHeightPitch() == Seeded().heightPitch; }, 15, {}),

      // Width settings set planar mode
      Convert("doSetZnvWidthMin", [] { return doSetZnvWidthMin(-1.5f) == -1.5f; }, 9,
              All<Scanner>({ScannerField(&Scanner::widthMin, -1.5f), Mode(1)})),
      Getter("doGetZnvWidthMin", [] { return doGetZnvWidthMin() == Seeded().widthMin; }),
      Convert("doSetZnvWidthMax", [] { return doSetZnvWidthMax(1.75f) == 1.75f; }, 10,
              All<Scanner>({ScannerField(&Scanner::widthMax, 1.75f), Mode(1)})),
      Getter("doGetZnvWidthMax", [] { return doGetZnvWidthMax() == Seeded().widthMax; }),
      Convert("doSetZnvWidthPitch", [] { return doSetZnvWidthPitch(0.5f) == 0.5f; }, 11,
              All<Scanner>({ScannerField(&Scanner::widthPitch, 0.5f), Mode(1)})),
      Getter("doGetZnvWidthPitch", [] { return doGetZnvWidthPitch() == Seeded().widthPitch; }),
      Convert("doSetZnvWidthPitchAdjust(3 steps)",
              [] { return doSetZnvWidthPitchAdjust(3, false) == Seeded().widthPitch; }, 18,
              ScannerField(&Scanner::widthPitchSteps, s.widthPitchSteps + 3)),
      // In multiples: the multiple refreshed first (operation 12), then the
      // step lowered by one multiple and clamped (18).
      ScannerRow{"doSetZnvWidthPitchAdjust(-1 multiple)",
                 [] { return doSetZnvWidthPitchAdjust(-1, true) == Seeded().widthPitch; },
                 kScannerTask,
                 false,
                 {{12, kNoRedraw, {}},
                  {18, kNoRedraw, ScannerField(&Scanner::widthPitchSteps, s.widthPitchSteps - s.widthPitchUnit)}},
                 {},
                 {}},
      Convert("doUpdateZnvWidthMin", [] { return doUpdateZnvWidthMin() == Seeded().widthMin; }, 16, {}),
      Convert("doUpdateZnvWidthMax", [] { return doUpdateZnvWidthMax() == Seeded().widthMax; }, 17, {}),
      Convert("doUpdateZnvWidthPitch", [] { return doUpdateZnvWidthPitch() == Seeded().widthPitch; }, 18, {}),

      // Preview, time estimate, scan and stop
      familyrows::Run<Scanner>("doZnvPreview", [] { return doZnvPreview(); }, kScannerTask, false, 3, kRedraw),
      familyrows::Run<Scanner>("doZnvRotatePreview", [] { return doZnvRotatePreview(); }, kScannerTask, false, 3,
                               kRedraw, Mode(0)),
      familyrows::Run<Scanner>("doZnvPlanarPreview", [] { return doZnvPlanarPreview(); }, kScannerTask, false, 3,
                               kRedraw, Mode(1)),
      // The rotary estimate leaves the quiet flag as it found it.
      Convert("doZnvRotateEstimateTime", [] { return doZnvRotateEstimateTime() == Seeded().estimatedSeconds; }, 5,
              Mode(0)),
      ScannerRow{"doZnvPlanarEstimateTime(true)",
                 [] { return doZnvPlanarEstimateTime(true) == Seeded().estimatedSeconds + 30 * Seeded().numOfPlane; },
                 kScannerTask,
                 false,
                 {{5, kNoRedraw, All<Scanner>({Mode(1), ScannerField(&Scanner::quietEstimate, int32_t{1})})}},
                 ScannerField(&Scanner::quietEstimate, int32_t{0}),
                 {}},
      ScannerRow{"doZnvPlanarEstimateTime(false)",
                 [] { return doZnvPlanarEstimateTime(false) == Seeded().estimatedSeconds + 30 * Seeded().numOfPlane; },
                 kScannerTask,
                 false,
                 {{5, kNoRedraw, All<Scanner>({Mode(1), ScannerField(&Scanner::quietEstimate, int32_t{0})})}},
                 {},
                 {}},
      familyrows::Run<Scanner>("doZnvRotateStartScan", [] { return doZnvRotateStartScan(); }, kScannerTask, false, 0,
                               kRedraw, Mode(0)),
      familyrows::Run<Scanner>("doZnvRotateStopScan", [] { return doZnvRotateStopScan(); }, kScannerTask, false, 1,
                               kRedraw, Mode(0)),
      familyrows::Run<Scanner>("doZnvPlanarStartScan", [] { return doZnvPlanarStartScan(); }, kScannerTask, false, 0,
                               kRedraw, All<Scanner>({ScannerField(&Scanner::frameIndex, int32_t{0}), Mode(1)})),
      familyrows::Run<Scanner>("doZnvPlanarStopScan", [] { return doZnvPlanarStopScan(); }, kScannerTask, false, 1,
                               kRedraw, All<Scanner>({ScannerField(&Scanner::frameIndex, s.numOfPlane), Mode(1)})),

      // Scan file and dump settings
      Getter("doGetZNVAutoSaveInOriginalFileFormat", [] { return doGetZNVAutoSaveInOriginalFileFormat(); }),
      Getter("isZnvSmartWidthSetting", [] { return isZnvSmartWidthSetting(); }),
      Getter("isZnvDeleteDumppedModel", [] { return isZnvDeleteDumppedModel(); }),
  };
}

TEST(ScannerCommandsTest, EveryCommandEditsTheDefaultRecordAndRequestsItsOperation)
{
  for (const ScannerRow& row : ScannerRows())
    CheckCommandRow<Scanner>(row, SeedScanner);
}

// Each bool option stores its argument: shown against a seed of the other
// value, both ways.
TEST(ScannerCommandsTest, BoolOptionsStoreTheirArgument)
{
  struct BoolOption {
    const char* name;
    bool (*set)(bool);
    bool Scanner::*field;
  };
  const BoolOption options[] = {
      {"doSetZnvUnitInch", doSetZnvUnitInch, &Scanner::unitInch},
      {"doSetZnvDeleteFloater", doSetZnvDeleteFloater, &Scanner::deleteFloater},
      {"doSetZnvDeleteBadFace", doSetZnvDeleteBadFace, &Scanner::deleteBadFace},
      {"doSetZnvRotaryAutoStop", doSetZnvRotaryAutoStop, &Scanner::rotaryAutoStop},
      {"doSetZnvPlanarAutoStop", doSetZnvPlanarAutoStop, &Scanner::planarAutoStop},
      {"doSetZNVAutoSaveInOriginalFileFormat", doSetZNVAutoSaveInOriginalFileFormat,
       &Scanner::autoSaveInOriginalFileFormat},
      {"doSetZnvSmartWidthSetting", doSetZnvSmartWidthSetting, &Scanner::smartWidthSetting},
      {"doSetZnvDeleteDumppedModel", doSetZnvDeleteDumppedModel, &Scanner::deleteDumppedModel},
  };
  for (const BoolOption& o : options) {
    CheckCommandRow<Scanner>(
        Option<Scanner>(o.name, [&] { return o.set(true); }, kScannerTask, ScannerField(o.field, true)), SeedFalse);
    CheckCommandRow<Scanner>(
        Option<Scanner>(o.name, [&] { return o.set(false); }, kScannerTask, ScannerField(o.field, false)), SeedScanner);
  }
}

class ScannerRecordTest : public DefaultRecordTest<Scanner> {
protected:
  ScannerRecordTest() : DefaultRecordTest(kScannerTask, SeedScanner) {}
};

// Without the task (or with another task's record in its place) every
// command answers the value its description names, and nothing is asked.
TEST_F(ScannerRecordTest, EachCommandAnswersItsSentinelWithoutItsRecord)
{
  CheckRefusedWithoutItsRecord([] {
    int found = 17;
    EXPECT_EQ(doSetZnvPortID(2, &found), 0);
    EXPECT_EQ(found, 17) << "untouched";
    EXPECT_EQ(doGetZnvPortID(), -1);
    EXPECT_EQ(doGetZnvNumOfPlane(), -1);
    EXPECT_EQ(doZnvRotateEstimateTime(), 0);
    EXPECT_EQ(doZnvPlanarEstimateTime(true), 0);

    struct Value {
      const char* name;
      float (*call)();
      float sentinel;
    };
    const Value values[] = {
        {"doGetZnvFaceAngle", [] { return doGetZnvFaceAngle(); }, -1.0f},
        {"doGetZnvAspectRatio", [] { return doGetZnvAspectRatio(); }, 0.0f},
        {"doSetZnvRotateStartDeg", [] { return doSetZnvRotateStartDeg(10.0f); }, 0.0f},
        {"doSetZnvRotateEndDeg", [] { return doSetZnvRotateEndDeg(10.0f); }, 0.0f},
        {"doSetZnvRotatePitch", [] { return doSetZnvRotatePitch(10.0f); }, 0.0f},
        {"doSetZnvRotatePitchAdjust", [] { return doSetZnvRotatePitchAdjust(1); }, 0.0f},
        {"doSetZnvHeightMin", [] { return doSetZnvHeightMin(1.0f); }, 0.0f},
        {"doGetZnvHeightMin", [] { return doGetZnvHeightMin(); }, -1.0f},
        {"doSetZnvHeightMax", [] { return doSetZnvHeightMax(1.0f); }, 0.0f},
        {"doGetZnvHeightMax", [] { return doGetZnvHeightMax(); }, -1.0f},
        {"doSetZnvHeightPitch", [] { return doSetZnvHeightPitch(1.0f); }, 0.0f},
        {"doGetZnvHeightPitch", [] { return doGetZnvHeightPitch(); }, 0.0f},
        {"doSetZnvHeightPitchAdjust", [] { return doSetZnvHeightPitchAdjust(1); }, 0.0f},
        {"doUpdateZnvHeightMin", [] { return doUpdateZnvHeightMin(); }, 0.0f},
        {"doUpdateZnvHeightMax", [] { return doUpdateZnvHeightMax(); }, 0.0f},
        {"doUpdateZnvHeightPitch", [] { return doUpdateZnvHeightPitch(); }, 0.0f},
        {"doSetZnvWidthMin", [] { return doSetZnvWidthMin(1.0f); }, -100000.0f},
        {"doGetZnvWidthMin", [] { return doGetZnvWidthMin(); }, -100000.0f},
        {"doSetZnvWidthMax", [] { return doSetZnvWidthMax(1.0f); }, 100000.0f},
        {"doGetZnvWidthMax", [] { return doGetZnvWidthMax(); }, 100000.0f},
        {"doSetZnvWidthPitch", [] { return doSetZnvWidthPitch(1.0f); }, 0.0f},
        {"doGetZnvWidthPitch", [] { return doGetZnvWidthPitch(); }, 0.0f},
        {"doSetZnvWidthPitchAdjust", [] { return doSetZnvWidthPitchAdjust(1, true); }, 0.0f},
        {"doUpdateZnvWidthMin", [] { return doUpdateZnvWidthMin(); }, -1.0f},
        {"doUpdateZnvWidthMax", [] { return doUpdateZnvWidthMax(); }, -1.0f},
        {"doUpdateZnvWidthPitch", [] { return doUpdateZnvWidthPitch(); }, 0.0f},
    };
    for (const Value& v : values)
      EXPECT_EQ(v.call(), v.sentinel) << v.name;

    struct Flag {
      const char* name;
      bool (*call)();
    };
    const Flag flags[] = {
        {"isZnvUnitInch", isZnvUnitInch},
        {"doGetZnvDeleteFloater", doGetZnvDeleteFloater},
        {"doGetZnvDeleteBadFace", doGetZnvDeleteBadFace},
        {"doGetZNVAutoSaveInOriginalFileFormat", doGetZNVAutoSaveInOriginalFileFormat},
        {"isZnvSmartWidthSetting", isZnvSmartWidthSetting},
        {"isZnvDeleteDumppedModel", isZnvDeleteDumppedModel},
        {"doSetZnvDumpFileName", [] { return doSetZnvDumpFileName(L"a"); }},
        {"doSetZnvFilePath", [] { return doSetZnvFilePath(L"a"); }},
        {"doSetZnvFileBaseFileName", [] { return doSetZnvFileBaseFileName(L"a"); }},
    };
    for (const Flag& f : flags)
      EXPECT_FALSE(f.call()) << f.name;

    EXPECT_EQ(doGetZNVDumpFileName(), nullptr);
    EXPECT_EQ(doGetZnvFilePath(), nullptr);
    EXPECT_EQ(doGetZnvFileBaseFileName(), nullptr);
  });
  // The getters let go of the lock on the way out, found or not.
  EXPECT_EQ(stub().CallsOf("LockBlock").size(), stub().CallsOf("Unlock").size());
}

// ---------------------------------------------------------------------------
// Against a scanner task that converts and clamps

// The scanner task of the plug-in, reduced to its arithmetic: a scanner of
// 200 vertical and 1600 horizontal steps per inch and 1800 steps per turn,
// heights 0 to 2032 steps, widths -4600 to 4600, rotary pitch 1 to 90
// steps.  A conversion in the wrong scan mode uses the other mode's
// horizontal resolution, as the real task does, and so shows.
class ClampingScanner {
public:
  static constexpr double kVertical = 200.0;
  static constexpr int32_t kHeightLimit = 2032;
  static constexpr int32_t kWidthLimit = 4600;
  static constexpr int32_t kRotaryPitchLimit = 90;

  int secondsPerFrame = 120;
  // The port search: scanners that answer, and the port of the last one.
  int scanners = 1;
  int32_t lastPort = 4;
  // The quiet flag as each estimate saw it.
  std::vector<int32_t> quietSeen;
  std::vector<int32_t> ops;

  void Install()
  {
    twStubKernel::Get().onRequest = [this](int, twTaskData* record, int) {
      twStubKernel::Get().requestAnswer = Execute(*static_cast<Scanner*>(record)) ? 1 : 0;
    };
  }

private:
  static double Horizontal(const Scanner& r) { return r.scanKind == 1 ? 1600.0 : 1800.0; }
  static double StepsPerTurn(const Scanner& r) { return r.scanKind == 0 ? 1800.0 : 1600.0; }
  static double Inches(const Scanner& r, float length) { return r.unitInch ? length : length / 25.4; }
  static float Length(const Scanner& r, int32_t steps, double perInch)
  {
    const double inches = steps / perInch;
    return static_cast<float>(std::round((r.unitInch ? inches : inches * 25.4) * 1000.0) / 1000.0);
  }
  static int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

  bool Execute(Scanner& r)
  {
    ops.push_back(r.opCode);
    const double v = kVertical;
    const double h = Horizontal(r);
    const int32_t multiple = static_cast<int32_t>(h) / static_cast<int32_t>(v);
    switch (r.opCode) {
    case 5:
      quietSeen.push_back(r.quietEstimate);
      r.estimatedSeconds = secondsPerFrame * (r.scanKind == 1 ? r.numOfPlane : 1);
      return true;
    case 6:
      r.heightMinSteps = static_cast<int32_t>(std::floor(Inches(r, r.heightMin) * v + 0.5));
      [[fallthrough]];
    case 13:
      r.heightMinSteps = Clamp(r.heightMinSteps, 0, std::min(r.heightMaxSteps, kHeightLimit));
      r.heightMin = Length(r, r.heightMinSteps, v);
      return true;
    case 7:
      r.heightMaxSteps = static_cast<int32_t>(std::floor(Inches(r, r.heightMax) * v + 0.5));
      [[fallthrough]];
    case 14:
      r.heightMaxSteps = Clamp(r.heightMaxSteps, std::max(r.heightMinSteps, 0), kHeightLimit);
      r.heightMax = Length(r, r.heightMaxSteps, v);
      return true;
    case 8:
      r.heightPitchSteps = static_cast<int32_t>(std::floor(Inches(r, r.heightPitch) * v + 0.5));
      [[fallthrough]];
    case 15:
      r.heightPitchSteps = Clamp(r.heightPitchSteps, 1, std::min(r.heightMaxSteps - r.heightMinSteps, kHeightLimit));
      r.heightPitch = Length(r, r.heightPitchSteps, v);
      return true;
    case 9:
      r.widthMinSteps = static_cast<int32_t>(std::ceil(Inches(r, r.widthMin) * h - 0.5));
      [[fallthrough]];
    case 16:
      r.widthMinSteps = Clamp(r.widthMinSteps, -kWidthLimit, std::min(r.widthMaxSteps, kWidthLimit));
      r.widthMin = Length(r, r.widthMinSteps, h);
      return true;
    case 10:
      r.widthMaxSteps = static_cast<int32_t>(std::floor(Inches(r, r.widthMax) * h + 0.5));
      [[fallthrough]];
    case 17:
      r.widthMaxSteps = Clamp(r.widthMaxSteps, std::max(r.widthMinSteps, -kWidthLimit), kWidthLimit);
      r.widthMax = Length(r, r.widthMaxSteps, h);
      return true;
    case 11:
      r.widthPitchSteps = static_cast<int32_t>(std::floor(Inches(r, r.widthPitch) * v + 0.5)) * multiple;
      [[fallthrough]];
    case 18:
      r.widthPitchSteps = Clamp(r.widthPitchSteps, multiple, 2 * kWidthLimit);
      r.widthPitchSteps -= r.widthPitchSteps % multiple;
      r.widthPitch = Length(r, r.widthPitchSteps, h);
      return true;
    case 12:
      r.widthPitchUnit = multiple;
      return true;
    case 19:
      r.rotateStartSteps = static_cast<int32_t>(r.rotateStartDeg / 360.0 * StepsPerTurn(r));
      r.rotateStartDeg = static_cast<float>(r.rotateStartSteps * 360.0 / StepsPerTurn(r));
      return true;
    case 20:
      r.rotateEndSteps = static_cast<int32_t>(r.rotateEndDeg / 360.0 * StepsPerTurn(r));
      r.rotateEndDeg = static_cast<float>(r.rotateEndSteps * 360.0 / StepsPerTurn(r));
      return true;
    case 21:
      r.rotatePitchSteps = static_cast<int32_t>(StepsPerTurn(r) / 360.0 * r.rotatePitch);
      [[fallthrough]];
    case 22:
      r.rotatePitchSteps = Clamp(r.rotatePitchSteps, 1, kRotaryPitchLimit);
      r.rotatePitch = static_cast<float>(r.rotatePitchSteps * 360.0 / StepsPerTurn(r));
      return true;
    case 23:
      r.scannersFound = scanners;
      if (scanners == 0)
        return false;
      r.port = lastPort;
      return true;
    default:
      return true;
    }
  }
};

// The record as the plug-in starts it, behind the clamping task.
void SeedFresh(Scanner& r) { r = Scanner(); }

class ScannerTaskTest : public DefaultRecordTest<Scanner> {
protected:
  ScannerTaskTest() : DefaultRecordTest(kScannerTask, SeedFresh) {}
  void SetUp() override
  {
    DefaultRecordTest::SetUp();
    task_.Install();
  }
  ClampingScanner task_;
};

TEST_F(ScannerTaskTest, SettersAnswerTheValueTheTaskRoundedAndClamped)
{
  struct Case {
    const char* name;
    float (*call)();
    float expected;
  };
  // Inches: 200 height steps, 1600 width steps per inch; 5 steps a degree.
  const Case cases[] = {
      {"height max above the scanner's range", [] { return doSetZnvHeightMax(20.0f); }, 10.16f},
      {"height min below zero", [] { return doSetZnvHeightMin(-1.0f); }, 0.0f},
      {"height min to the nearest step", [] { return doSetZnvHeightMin(1.0013f); }, 1.0f},
      {"height pitch below one step", [] { return doSetZnvHeightPitch(0.001f); }, 0.005f},
      {"height pitch up 3 steps", [] { return doSetZnvHeightPitchAdjust(3); }, 0.02f},
      {"height pitch update", [] { return doUpdateZnvHeightPitch(); }, 0.02f},
      {"width min beyond the scanner's range", [] { return doSetZnvWidthMin(-10.0f); }, -2.875f},
      {"width max beyond the scanner's range", [] { return doSetZnvWidthMax(10.0f); }, 2.875f},
      {"width pitch below one multiple", [] { return doSetZnvWidthPitch(0.001f); }, 0.005f},
      {"start angle truncated to a step", [] { return doSetZnvRotateStartDeg(10.1f); }, 10.0f},
      {"end angle truncated to a step", [] { return doSetZnvRotateEndDeg(359.9f); }, 359.8f},
      {"rotary pitch below one step", [] { return doSetZnvRotatePitch(0.05f); }, 0.2f},
      {"rotary pitch up 3 steps", [] { return doSetZnvRotatePitchAdjust(3); }, 0.8f},
      {"rotary pitch down past the limit", [] { return doSetZnvRotatePitchAdjust(-100); }, 0.2f},
      {"rotary pitch up past the limit", [] { return doSetZnvRotatePitchAdjust(1000); }, 18.0f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(c.call(), c.expected, 1e-5f) << c.name;
  EXPECT_EQ(defaults_.rotatePitchSteps, ClampingScanner::kRotaryPitchLimit);
}

// The width commands switch to planar mode and the angle commands to rotary
// mode before their request, whatever mode was left; so an angle after a
// width converts with the turntable's resolution.
TEST_F(ScannerTaskTest, ConversionsRunInTheirScanMode)
{
  defaults_.scanKind = 0;
  EXPECT_NEAR(doSetZnvWidthMax(1.0f), 1.0f, 1e-6f);
  EXPECT_EQ(defaults_.widthMaxSteps, 1600);
  EXPECT_NEAR(doSetZnvRotateEndDeg(90.0f), 90.0f, 1e-6f);
  EXPECT_EQ(defaults_.rotateEndSteps, 450);
  EXPECT_EQ(defaults_.scanKind, 0);
  // Heights convert in whichever mode is set.
  doSetZnvPlanarScan();
  EXPECT_NEAR(doSetZnvHeightMax(2.0f), 2.0f, 1e-6f);
  EXPECT_EQ(defaults_.scanKind, 1);
}

// Adjusting in multiples refreshes the multiple first: a record that still
// holds another resolution's multiple is lowered by the current one, before
// the clamp.
TEST_F(ScannerTaskTest, WidthPitchAdjustInMultiplesUsesTheRefreshedMultiple)
{
  defaults_.scanKind = 1;
  defaults_.widthPitchSteps = 40;
  defaults_.widthPitchUnit = 3;
  EXPECT_NEAR(doSetZnvWidthPitchAdjust(-1, true), 32 / 1600.0f, 1e-6f);
  EXPECT_EQ(defaults_.widthPitchSteps, 32);
  EXPECT_EQ(defaults_.widthPitchUnit, 8);
  EXPECT_EQ(task_.ops, (std::vector<int32_t>{12, 18}));

  // Below one multiple the clamp holds it there.
  defaults_.widthPitchSteps = 10;
  EXPECT_NEAR(doSetZnvWidthPitchAdjust(-1, true), 8 / 1600.0f, 1e-6f);
  EXPECT_EQ(defaults_.widthPitchSteps, 8);

  // Plain steps: rounded down to a whole multiple by the task, one request.
  task_.ops.clear();
  defaults_.widthPitchSteps = 40;
  EXPECT_NEAR(doSetZnvWidthPitchAdjust(7, false), 40 / 1600.0f, 1e-6f);
  EXPECT_NEAR(doSetZnvWidthPitchAdjust(9, false), 48 / 1600.0f, 1e-6f);
  EXPECT_EQ(task_.ops, (std::vector<int32_t>{18, 18}));
}

// Adjustments far beyond any scanner end at its limit instead of wrapping
// round to the other end.
TEST_F(ScannerTaskTest, HugeAdjustmentsEndAtTheScannersLimit)
{
  defaults_.scanKind = 1;
  defaults_.widthPitchSteps = 40;
  EXPECT_NEAR(doSetZnvWidthPitchAdjust(INT32_MAX, true), 2 * 4600 / 1600.0f, 1e-5f);
  defaults_.rotatePitchSteps = 10;
  EXPECT_NEAR(doSetZnvRotatePitchAdjust(INT32_MAX), 18.0f, 1e-5f);
  EXPECT_NEAR(doSetZnvHeightPitchAdjust(INT32_MAX), 10.16f, 1e-5f);
}

// After a unit switch the updates give the same limits and pitches in the
// new unit; the unit reaches the task only with a request.
TEST_F(ScannerTaskTest, UpdatesAfterAUnitSwitchAnswerTheNewUnit)
{
  defaults_.scanKind = 1;
  ASSERT_NEAR(doSetZnvHeightMax(8.0f), 8.0f, 1e-6f);
  ASSERT_NEAR(doSetZnvHeightMin(1.0f), 1.0f, 1e-6f);
  ASSERT_NEAR(doSetZnvHeightPitch(0.01f), 0.01f, 1e-6f);
  ASSERT_NEAR(doSetZnvWidthMin(-1.0f), -1.0f, 1e-6f);
  ASSERT_NEAR(doSetZnvWidthMax(2.0f), 2.0f, 1e-6f);
  ASSERT_NEAR(doSetZnvWidthPitch(0.02f), 0.02f, 1e-6f);

  EXPECT_TRUE(doSetZnvUnitInch(false));
  EXPECT_FALSE(isZnvUnitInch());
  EXPECT_EQ(doGetZnvHeightMax(), 8.0f) << "nothing converted before a request";
  EXPECT_NEAR(doUpdateZnvHeightMax(), 203.2f, 1e-3f);
  EXPECT_NEAR(doUpdateZnvHeightMin(), 25.4f, 1e-3f);
  EXPECT_NEAR(doUpdateZnvHeightPitch(), 0.254f, 1e-3f);
  EXPECT_NEAR(doUpdateZnvWidthMin(), -25.4f, 1e-3f);
  EXPECT_NEAR(doUpdateZnvWidthMax(), 50.8f, 1e-3f);
  EXPECT_NEAR(doUpdateZnvWidthPitch(), 0.508f, 1e-3f);
  EXPECT_EQ(defaults_.heightMaxSteps, 1600) << "the steps stay";

  EXPECT_TRUE(doSetZnvUnitInch(true));
  EXPECT_NEAR(doUpdateZnvHeightMax(), 8.0f, 1e-6f);
  EXPECT_NEAR(doUpdateZnvWidthPitch(), 0.02f, 1e-6f);
}

TEST_F(ScannerTaskTest, PlanarEstimateAddsHalfAMinutePerPlaneAndIsQuietOnlyForItsRequest)
{
  defaults_.numOfPlane = 5;
  defaults_.quietEstimate = 0;
  EXPECT_EQ(doZnvPlanarEstimateTime(true), 750);
  EXPECT_EQ(defaults_.estimatedSeconds, 600) << "the task's own estimate stays in the record";
  EXPECT_EQ(defaults_.quietEstimate, 0);
  EXPECT_EQ(doZnvPlanarEstimateTime(false), 750);
  EXPECT_EQ(defaults_.quietEstimate, 0);
  // The rotary estimate: one turn, nothing added.
  EXPECT_EQ(doZnvRotateEstimateTime(), 120);
  EXPECT_EQ(task_.quietSeen, (std::vector<int32_t>{1, 0, 0}));
}

TEST_F(ScannerTaskTest, PortSelectionAnswersTheScannersFoundAndThePortInUse)
{
  struct Case {
    const char* name;
    int scanners;
    int expected;
    int foundPort;
  };
  const Case cases[] = {
      {"no scanner: the task refuses", 0, 0, -5},
      {"one scanner", 1, 1, 4},
      {"two scanners: the last one's port", 2, 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    task_.scanners = c.scanners;
    int found = -5;
    EXPECT_EQ(doSetZnvPortID(-1, &found), c.expected);
    EXPECT_EQ(found, c.foundPort);
    EXPECT_EQ(defaults_.opCode, 23);
    EXPECT_EQ(defaults_.scannersFound, c.scanners);
  }
  EXPECT_EQ(stub().CallsOf("OnTaskRequest").size(), 3u);
}

// A null out-pointer could never be written: nothing is stored or asked.
TEST_F(ScannerTaskTest, PortSelectionWithoutAnOutPointerAsksNothing)
{
  const auto before = Bytes();
  EXPECT_EQ(doSetZnvPortID(3, nullptr), 0);
  EXPECT_TRUE(stub().CallsOf("OnTaskRequest").empty());
  EXPECT_TRUE(SameBytes(Bytes(), before));
}

// The planar frame counter as the task sees it at start and at stop.
TEST_F(ScannerTaskTest, PlanarScanStartsAtTheFirstFrameAndStopsAfterTheCurrentOne)
{
  std::vector<int32_t> frames;
  stub().onRequest = [&](int, twTaskData* record, int) { frames.push_back(static_cast<Scanner*>(record)->frameIndex); };
  defaults_.numOfPlane = 6;
  defaults_.frameIndex = 3;
  EXPECT_TRUE(doZnvPlanarStartScan());
  defaults_.frameIndex = 2;  // the plug-in moving on
  EXPECT_TRUE(doZnvPlanarStopScan());
  EXPECT_EQ(frames, (std::vector<int32_t>{0, 6}));
}

// ---------------------------------------------------------------------------
// Texts

struct TextCommands {
  const char* name;
  bool (*set)(const wchar_t*);
  const wchar_t* (*get)();
  char16_t (Scanner::*field)[Scanner::kTextUnits];
};

const TextCommands kTexts[] = {
    {"dump file name", doSetZnvDumpFileName, doGetZNVDumpFileName, &Scanner::dumpFileName},
    {"dump folder", doSetZnvFilePath, doGetZnvFilePath, &Scanner::filePath},
    {"dump base name", doSetZnvFileBaseFileName, doGetZnvFileBaseFileName, &Scanner::fileBaseFileName},
};

// A character outside the basic plane: two UTF-16 units.
constexpr wchar_t kWide = L'\U0001F600';

TEST_F(ScannerRecordTest, TextsUpTo1023UnitsFitLongerOnesAndNoneAreRefused)
{
  for (const TextCommands& t : kTexts)
    CheckTextRule(t.name, t.set, defaults_.*t.field, t.get);
  EXPECT_TRUE(stub().CallsOf("OnTaskRequest").empty()) << "options only";}

TEST_F(ScannerRecordTest, TextIsStoredAsUtf16)
{
  ASSERT_TRUE(doSetZnvFilePath((std::wstring(L"/scans/") + kWide).c_str()));
  const std::u16string stored(defaults_.filePath);
  EXPECT_EQ(stored, u"/scans/\U0001F600");
  EXPECT_EQ(stored.size(), 9u);
}

// A getter's answer is its own copy: a scan start rewriting the record, or
// another getter, leaves it as it was; the same getter's next call on the
// thread gives the new text.
TEST_F(ScannerRecordTest, TextGettersAnswerACopyThatStaysUntilTheirNextCall)
{
  ASSERT_TRUE(doSetZnvDumpFileName(L"/scans/one.vrd"));
  ASSERT_TRUE(doSetZnvFilePath(L"/scans"));
  ASSERT_TRUE(doSetZnvFileBaseFileName(L"one"));
  for (const TextCommands& t : kTexts) {
    const char16_t* field = defaults_.*t.field;
    const void* answer = t.get();
    EXPECT_FALSE(answer >= static_cast<const void*>(field) &&
                 answer < static_cast<const void*>(field + Scanner::kTextUnits))
        << t.name << ": no pointer into the shared record";
  }
  const wchar_t* name = doGetZNVDumpFileName();
  const wchar_t* folder = doGetZnvFilePath();
  const wchar_t* base = doGetZnvFileBaseFileName();

  // The plug-in's scan start writes the next file's name.
  const std::u16string next = u"/scans/two.vrd";
  std::copy(next.c_str(), next.c_str() + next.size() + 1, defaults_.dumpFileName);
  EXPECT_STREQ(name, L"/scans/one.vrd");
  EXPECT_STREQ(folder, L"/scans");
  EXPECT_STREQ(base, L"one");
  const wchar_t* second = doGetZNVDumpFileName();
  EXPECT_STREQ(second, L"/scans/two.vrd");
  EXPECT_STREQ(folder, L"/scans") << "another getter's copy is its own";

  // Another thread's call has its own buffer.
  std::wstring otherThread;
  std::thread([&] {
    const std::u16string third = u"/scans/three.vrd";
    std::copy(third.c_str(), third.c_str() + third.size() + 1, defaults_.dumpFileName);
    otherThread = doGetZNVDumpFileName();
  }).join();
  EXPECT_EQ(otherThread, L"/scans/three.vrd");
  EXPECT_STREQ(second, L"/scans/two.vrd") << "this thread's copy is untouched";
}

// The copy is made under the application lock, released afterwards; the
// record is asked for before the lock is taken (the kernel takes its API
// lock before the application lock, never inside it).
TEST_F(ScannerRecordTest, TextGettersCopyUnderTheApplicationLock)
{
  for (const TextCommands& t : kTexts) {
    stub().calls.clear();
    ASSERT_NE(t.get(), nullptr);
    std::vector<std::string> order;
    for (const twStubCall& call : stub().calls)
      order.push_back(call.function);
    EXPECT_EQ(order, (std::vector<std::string>{"GetDefaultTaskData", "LockBlock", "Unlock"})) << t.name;
  }
}

// A field that lost its terminator is read to its end and no further.
TEST_F(ScannerRecordTest, TextGettersStopAtTheEndOfAnUnterminatedField)
{
  for (const TextCommands& t : kTexts) {
    std::fill(std::begin(defaults_.*t.field), std::end(defaults_.*t.field), u'z');
    EXPECT_EQ(std::wstring(t.get()), std::wstring(Scanner::kTextUnits, L'z')) << t.name;
  }
}

}  // namespace
