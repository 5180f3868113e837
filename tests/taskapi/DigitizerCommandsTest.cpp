// The digitizer commands on the stand-in kernel.  The expected table is
// written from the command descriptions: record class, default record,
// operation code, fields, flag; the task is whichever id the caller names,
// so the whole table runs on a family id and on a device id.
//
// The double scans have their own tests: the order of their requests and
// waits, the laser settings each run sees, the record's own settings put
// back also when the first run is aborted or the kernel throws.

#include "DefaultRecordTest.h"
#include "FamilyRows.h"
#include "twTaskApi.h"
#include "twTaskDataHalvikControl.h"
#include "twTaskFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using familyrows::All;
using familyrows::Field;
using familyrows::Fields;
using familyrows::kNoRedraw;
using familyrows::kRedraw;
using familyrows::Option;
using familyrows::SeedHeader;
using twTaskFrame::kAbortFlag;
using Halvik = twTaskDataHalvikControl;

// One family id and one device id, passed to the commands as their argument. A command that went
// to a fixed id of its own instead of the argument would find its record under one of them at
// most.
constexpr int kFamilyTask = 0x8001;
constexpr int kDeviceTask = 0x801D;
// The id under which doResetHalvikFocusStart is expected to hand the focus start to the host. It
// is compared with the id of the logged SetLongFlag call, so it must follow the command if that
// flag ever moves.
constexpr int kFocusStartFlag = 0x22001;

// Every field at a value no command writes, the switches all at `on`; the
// texts hold a marker in every unit, so that a copy that writes past its
// terminator shows.
constexpr int32_t kZoom = 61, kDistance = 250, kStrength = 63, kGain = 64, kFocusStart = 65;

// Apart from the switches and the two texts, no two fields set here share a value, so a setter
// that hits a neighbouring field or a getter that reads one shows up in the comparison. Keep that
// when adding a field: pick a value that is neither used here nor passed by a row. The switches
// take one common value, because a row can show a switch being written only against a record that
// holds the opposite.
void SeedHalvik(Halvik& r, bool on)
{
  // Fills the part inherited from twTaskData. It leaves the operation code at 99, which the
  // two-record test below expects to find again in the record that ran nothing.
  SeedHeader(r);
  r.deviceType = 41;
  r.colorMode = 42;
  r.colorSource = 43;
  r.scanMesh = 44;
  r.deviceEnabled = r.scanNew = r.autoFocus = r.autoDumpTextureMap = r.dynamicRangeExpansion = on;
  r.continuousMonitor = r.deleteBadFace = r.deleteFloater = r.turnTableEnabled = r.turnTableManual = on;
  r.multiFocus = r.fineMode = r.colorLog = r.colorDark = r.autoConvertToGrayScale = on;
  r.maximizeGreyRange = r.equalizeGreyRange = r.smoothScan = r.autoDeletePreviousMesh = on;
  r.autoSaveInOriginalFileFormat = r.turnTableCounterClockwise = on;
  r.smoothLoop = 51, r.smoothNormalLoop = 52, r.smoothMeshLoop = 53;
  r.smoothMeshWeight = -5.5f;
  r.focusStart = kFocusStart, r.focusEnd = 66, r.focusStep = 67;
  r.zoomValue = kZoom, r.refDistance = kDistance, r.laserStrength = kStrength, r.ccdGain = kGain;
  r.threshold = 71, r.numPasses = 72, r.colorLevel = 73, r.h9Mode = 74;
  r.smoothCenterWeight = -1.25f, r.smoothSideWeight = -2.25f;
  r.deleteFaceAngle = -3.25f, r.deleteAspectRatio = -4.25f;
  r.turnTableRange = -6.5f, r.turnTableStep = -7.5f, r.turnTablePosition = -8.5f;
  // The fill covers the last unit too, so the seeded arrays hold no terminator at all. Reading one
  // as a C string is defined only after a command has stored a text in it.
  std::fill(std::begin(r.baseDirectory), std::end(r.baseDirectory), u'#');
  std::fill(std::begin(r.baseFileName), std::end(r.baseFileName), u'$');
}
// The fixture takes a plain pointer to a function with the record as its one parameter, so the
// `on` argument is bound here by a named function. This is the seed for commands that pass true.
void SeedHalvikOff(Halvik& r) { SeedHalvik(r, false); }
// The counterpart for commands that pass false, and for doHalvikRescanTriangulate, whose scanNew =
// false could not be told from the seed otherwise.
void SeedHalvikOn(Halvik& r) { SeedHalvik(r, true); }

// T is deduced from the member and from the value, and the two must agree. That is why the rows
// write 0.5f for a float member: a plain 0.5 would deduce double and not compile. A mismatch is
// thus caught here instead of being converted silently into an expectation for the wrong type.
template <class T>
Fields<Halvik> HalvikField(T Halvik::*member, T value)
{
  return Field<Halvik>(member, value);
}

// An action works on the default record, hence the `false` for a new one, and makes one request
// with a redraw. The operation code is passed apart from `fields`; with `fields` left empty, the
// code is the one change expected in the record.
CommandRow<Halvik> Act(const char* name, std::function<bool()> call, int task, int op, Fields<Halvik> fields = {})
{
  return familyrows::Run<Halvik>(name, std::move(call), task, false, op, kRedraw, std::move(fields));
}

// `kept` is what differs in the default record after the call, and no request is expected. Getters
// use the same row with an empty `kept`, which says that reading changes nothing. Their call
// compares the answer with the seed, so it is true with the record and false without it: a zoom of
// 61 is found, while a missing record answers 0. This works because the seeded values behind the
// getters are not zero.
CommandRow<Halvik> KeepHalvik(const char* name, std::function<bool()> call, int task, Fields<Halvik> kept)
{
  return Option<Halvik>(name, std::move(call), task, std::move(kept));
}

// A double scan: the first run with the record's laser settings and the
// given scan kind, without redraw; the second with the caller's settings as
// a new scan, redrawn; afterwards the record has its own settings back.
CommandRow<Halvik> DoubleScan(const char* name, std::function<bool()> call, int task, bool firstScanNew,
                              int32_t strength, int32_t gain)
{
  CommandRow<Halvik> row{name, std::move(call), task, false, {}, {}, {}};
  // Traced for doHalvikDoubleRescanTriangulate(t, -5, 0): the first request sees scanNew false
  // with the record's own strength 63 and gain 64; the second sees scanNew true, strength -5 and
  // gain 0. The negative and the zero show that the arguments reach the record as given, without a
  // range check. Both requests use operation 4.
  row.requests = {{4, kNoRedraw, HalvikField(&Halvik::scanNew, firstScanNew)},
                  {4, kRedraw,
                   All<Halvik>({HalvikField(&Halvik::scanNew, true), HalvikField(&Halvik::laserStrength, strength),
                                HalvikField(&Halvik::ccdGain, gain)})}};
  // The state after the command: just the two laser fields go back, to 63 and 64. The scan kind
  // and the operation code stay as the second run left them.
  row.option = All<Halvik>({HalvikField(&Halvik::laserStrength, kStrength), HalvikField(&Halvik::ccdGain, kGain)});
  // With `found` false there is nothing to wait for and this check states nothing; that no pause
  // is made then is checked in the last test of the file.
  row.after = [](bool found) {
    if (found) {
      EXPECT_EQ(twStubKernel::Get().Sleeps(), std::vector<int>{1000}) << "a pause, then the first poll finds it idle";
    }
  };
  return row;
}

// Every row of the family on `task`.  The switches pass `on`; run over a
// record seeded with the opposite, every switch shows.
std::vector<CommandRow<Halvik>> HalvikRows(int task, bool on)
{
  // The rows are run after this function has returned, so the commands below capture by value.
  // Capturing `t` or `on` by reference would leave them reading variables that no longer exist.
  const int t = task;
  // The numbers passed to the setters differ from the seeded ones, for example zoom 7 over 61, so
  // that a setter that stores nothing fails its row. The rows that write a fixed scanNew need both
  // passes of the table: true shows over the record seeded off, false over the one seeded on.
  std::vector<CommandRow<Halvik>> rows = {
      // Actions
      Act("doHalvikUpdateVideo", [=] { return doHalvikUpdateVideo(t); }, t, 0),
      Act("doHalvikUpdateRange", [=] { return doHalvikUpdateRange(t); }, t, 1),
      Act("doHalvikSingleStepTurntable", [=] { return doHalvikSingleStepTurntable(t); }, t, 2,
          HalvikField(&Halvik::scanNew, true)),
      Act("doHalvikScanTriangulate", [=] { return doHalvikScanTriangulate(t); }, t, 4,
          HalvikField(&Halvik::scanNew, true)),
      Act("doHalvikRescanTriangulate", [=] { return doHalvikRescanTriangulate(t); }, t, 4,
          HalvikField(&Halvik::scanNew, false)),
      DoubleScan("doHalvikDoubleScanTriangulate", [=] { return doHalvikDoubleScanTriangulate(t, 90, 91); }, t, true,
                 90, 91),
      DoubleScan("doHalvikDoubleRescanTriangulate", [=] { return doHalvikDoubleRescanTriangulate(t, -5, 0); }, t,
                 false, -5, 0),
      Act("doHalvikFocus", [=] { return doHalvikFocus(t); }, t, 8),
      Act("doHalvikCalibrateTurnTable", [=] { return doHalvikCalibrateTurnTable(t); }, t, 13),
      Act("doHalvikSetTurnTableAxis", [=] { return doHalvikSetTurnTableAxis(t); }, t, 14),
      Act("doHalvikRotateTurnTable", [=] { return doHalvikRotateTurnTable(t); }, t, 15),

      // Scan settings; the getters answer the seeded values.
      KeepHalvik("doSetHalvikAutoFocus", [=] { return doSetHalvikAutoFocus(t, on); }, t,
                 HalvikField(&Halvik::autoFocus, on)),
      KeepHalvik("doSetHalvikZoomValue", [=] { return doSetHalvikZoomValue(t, 7); }, t,
                 HalvikField(&Halvik::zoomValue, int32_t{7})),
      KeepHalvik("doGetHalvikZoomValue", [=] { return doGetHalvikZoomValue(t) == kZoom; }, t, {}),
      KeepHalvik("doSetHalvikRefDistance", [=] { return doSetHalvikRefDistance(t, -300); }, t,
                 HalvikField(&Halvik::refDistance, int32_t{-300})),
      // The integer distance converted to a float.
      KeepHalvik("doGetHalvikRefDistance", [=] { return doGetHalvikRefDistance(t) == 250.0f; }, t, {}),
      KeepHalvik("doSetHalvikLaserStrength", [=] { return doSetHalvikLaserStrength(t, 8); }, t,
                 HalvikField(&Halvik::laserStrength, int32_t{8})),
      KeepHalvik("doGetHalvikLaserStrength", [=] { return doGetHalvikLaserStrength(t) == kStrength; }, t, {}),
      KeepHalvik("doSetHalvikCCDGain", [=] { return doSetHalvikCCDGain(t, 9); }, t,
                 HalvikField(&Halvik::ccdGain, int32_t{9})),
      KeepHalvik("doGetHalvikCCDGain", [=] { return doGetHalvikCCDGain(t) == kGain; }, t, {}),
      KeepHalvik("doSetHalvikThreshold", [=] { return doSetHalvikThreshold(t, 10); }, t,
                 HalvikField(&Halvik::threshold, int32_t{10})),
      KeepHalvik("doSetHalvikNumPass", [=] { return doSetHalvikNumPass(t, 11); }, t,
                 HalvikField(&Halvik::numPasses, int32_t{11})),
      KeepHalvik("doSetHalvikH9Mode", [=] { return doSetHalvikH9Mode(t, 12); }, t,
                 HalvikField(&Halvik::h9Mode, int32_t{12})),
      KeepHalvik("doSetHalvikFineMode", [=] { return doSetHalvikFineMode(t, on); }, t,
                 HalvikField(&Halvik::fineMode, on)),
      KeepHalvik("doSetHalvikDynamicRangeExpansion", [=] { return doSetHalvikDynamicRangeExpansion(t, on); }, t,
                 HalvikField(&Halvik::dynamicRangeExpansion, on)),
      KeepHalvik("doSetHalvikContinuousMonitor", [=] { return doSetHalvikContinuousMonitor(t, on); }, t,
                 HalvikField(&Halvik::continuousMonitor, on)),

      // Colour and image settings
      KeepHalvik("doSetHalvikNoColor", [=] { return doSetHalvikNoColor(t); }, t,
                 HalvikField(&Halvik::colorMode, int32_t{0})),
      KeepHalvik("doSetHalvikVertexColor", [=] { return doSetHalvikVertexColor(t); }, t,
                 HalvikField(&Halvik::colorMode, int32_t{1})),
      KeepHalvik("doSetHalvikTextureMap", [=] { return doSetHalvikTextureMap(t); }, t,
                 HalvikField(&Halvik::colorMode, int32_t{2})),
      KeepHalvik("doSetHalvikColorSourceScanned", [=] { return doSetHalvikColorSourceScanned(t); }, t,
                 HalvikField(&Halvik::colorSource, int32_t{0})),
      KeepHalvik("doSetHalvikColorSourceMonitor", [=] { return doSetHalvikColorSourceMonitor(t); }, t,
                 HalvikField(&Halvik::colorSource, int32_t{1})),
      KeepHalvik("doSetHalvikColorSourceIntensity", [=] { return doSetHalvikColorSourceIntensity(t); }, t,
                 HalvikField(&Halvik::colorSource, int32_t{2})),
      KeepHalvik("doSetHalvikColorSourceIntensityLog", [=] { return doSetHalvikColorSourceIntensityLog(t); }, t,
                 HalvikField(&Halvik::colorSource, int32_t{3})),
      KeepHalvik("doSetHalvikColorLog", [=] { return doSetHalvikColorLog(t, on); }, t,
                 HalvikField(&Halvik::colorLog, on)),
      KeepHalvik("doSetHalvikColorDark", [=] { return doSetHalvikColorDark(t, on); }, t,
                 HalvikField(&Halvik::colorDark, on)),
      KeepHalvik("doSetHalvikColorLevel", [=] { return doSetHalvikColorLevel(t, 13); }, t,
                 HalvikField(&Halvik::colorLevel, int32_t{13})),
      KeepHalvik("doSetHalvikImageAutoConvertToGrayScale",
                 [=] { return doSetHalvikImageAutoConvertToGrayScale(t, on); }, t,
                 HalvikField(&Halvik::autoConvertToGrayScale, on)),
      KeepHalvik("doSetHalvikImageMaximizeGreyRange", [=] { return doSetHalvikImageMaximizeGreyRange(t, on); }, t,
                 HalvikField(&Halvik::maximizeGreyRange, on)),
      KeepHalvik("doSetHalvikImageEqulizeGreyRange", [=] { return doSetHalvikImageEqulizeGreyRange(t, on); }, t,
                 HalvikField(&Halvik::equalizeGreyRange, on)),
      KeepHalvik("doSetHalvikAutoDumpTextureMap", [=] { return doSetHalvikAutoDumpTextureMap(t, on); }, t,
                 HalvikField(&Halvik::autoDumpTextureMap, on)),

      // Mesh and file settings
      KeepHalvik("doSetHalvikSmoothScan", [=] { return doSetHalvikSmoothScan(t, on); }, t,
                 HalvikField(&Halvik::smoothScan, on)),
      KeepHalvik("doSetHalvikSmoothLoop", [=] { return doSetHalvikSmoothLoop(t, 14); }, t,
                 HalvikField(&Halvik::smoothLoop, int32_t{14})),
      KeepHalvik("doSetHalvikSmoothCenterWeight", [=] { return doSetHalvikSmoothCenterWeight(t, 0.5f); }, t,
                 HalvikField(&Halvik::smoothCenterWeight, 0.5f)),
      KeepHalvik("doSetHalvikSmoothSideWeight", [=] { return doSetHalvikSmoothSideWeight(t, 0.25f); }, t,
                 HalvikField(&Halvik::smoothSideWeight, 0.25f)),
      KeepHalvik("doSetHalvikSmoothNormalLoop", [=] { return doSetHalvikSmoothNormalLoop(t, 15); }, t,
                 HalvikField(&Halvik::smoothNormalLoop, int32_t{15})),
      KeepHalvik("doSetHalvikSmoothMeshLoop", [=] { return doSetHalvikSmoothMeshLoop(t, 16); }, t,
                 HalvikField(&Halvik::smoothMeshLoop, int32_t{16})),
      KeepHalvik("doSetHalvikSmoothMeshWeight", [=] { return doSetHalvikSmoothMeshWeight(t, 0.75f); }, t,
                 HalvikField(&Halvik::smoothMeshWeight, 0.75f)),
      KeepHalvik("doSetHalvikDeleteBadFace", [=] { return doSetHalvikDeleteBadFace(t, on); }, t,
                 HalvikField(&Halvik::deleteBadFace, on)),
      KeepHalvik("doSetHalvikDeleteFaceAngle", [=] { return doSetHalvikDeleteFaceAngle(t, 80.0f); }, t,
                 HalvikField(&Halvik::deleteFaceAngle, 80.0f)),
      KeepHalvik("doSetHalvikDeleteAspectRatio", [=] { return doSetHalvikDeleteAspectRatio(t, 3.5f); }, t,
                 HalvikField(&Halvik::deleteAspectRatio, 3.5f)),
      KeepHalvik("doSetHalvikDeleteFloater", [=] { return doSetHalvikDeleteFloater(t, on); }, t,
                 HalvikField(&Halvik::deleteFloater, on)),
      KeepHalvik("doSetHalvikAutoDeletePreviousMesh", [=] { return doSetHalvikAutoDeletePreviousMesh(t, on); }, t,
                 HalvikField(&Halvik::autoDeletePreviousMesh, on)),
      KeepHalvik("doSetHalvikAutoSaveInOriginalFileFormat",
                 [=] { return doSetHalvikAutoSaveInOriginalFileFormat(t, on); }, t,
                 HalvikField(&Halvik::autoSaveInOriginalFileFormat, on)),
      KeepHalvik("doSetHalvikBaseDirectory", [=] { return doSetHalvikBaseDirectory(t, L"/scans/halvik"); }, t,
                 [](RecordImage<Halvik>& e) { e.SetText(&Halvik::baseDirectory, std::u16string(u"/scans/halvik")); }),
      KeepHalvik("doSetHalvikBaseFileName", [=] { return doSetHalvikBaseFileName(t, L"vase é"); }, t,
                 [](RecordImage<Halvik>& e) { e.SetText(&Halvik::baseFileName, std::u16string(u"vase é")); }),

      // Turntable and multi-focus settings.  The record keeps the
      // opposite of the automatic-turntable argument.
      KeepHalvik("doEnableHalvikTurnTable", [=] { return doEnableHalvikTurnTable(t, on); }, t,
                 HalvikField(&Halvik::turnTableEnabled, on)),
      KeepHalvik("doSetHalvikAutoTurnTable", [=] { return doSetHalvikAutoTurnTable(t, !on); }, t,
                 HalvikField(&Halvik::turnTableManual, on)),
      KeepHalvik("doSetHalvikTurnTableCounterWise", [=] { return doSetHalvikTurnTableCounterWise(t, on); }, t,
                 HalvikField(&Halvik::turnTableCounterClockwise, on)),
      KeepHalvik("doSetHalvikTurnTableRange", [=] { return doSetHalvikTurnTableRange(t, 360.0f); }, t,
                 HalvikField(&Halvik::turnTableRange, 360.0f)),
      KeepHalvik("doSetHalvikTurnTableStep", [=] { return doSetHalvikTurnTableStep(t, 22.5f); }, t,
                 HalvikField(&Halvik::turnTableStep, 22.5f)),
      KeepHalvik("doSetHalvikTurnTablePosition", [=] { return doSetHalvikTurnTablePosition(t, -45.0f); }, t,
                 HalvikField(&Halvik::turnTablePosition, -45.0f)),
      KeepHalvik("doEnableHalvikTurnTableMultiFocus", [=] { return doEnableHalvikTurnTableMultiFocus(t, on); }, t,
                 HalvikField(&Halvik::multiFocus, on)),
      KeepHalvik("doSetHalvikTurnTableFocusStart", [=] { return doSetHalvikTurnTableFocusStart(t, 17); }, t,
                 HalvikField(&Halvik::focusStart, int32_t{17})),
      KeepHalvik("doSetHalvikTurnTableFocusEnd", [=] { return doSetHalvikTurnTableFocusEnd(t, 18); }, t,
                 HalvikField(&Halvik::focusEnd, int32_t{18})),
      KeepHalvik("doSetHalvikTurnTableFocusStep", [=] { return doSetHalvikTurnTableFocusStep(t, 19); }, t,
                 HalvikField(&Halvik::focusStep, int32_t{19})),
  };
  // The focus start goes to the host's flag; the record stays.
  CommandRow<Halvik> reset = KeepHalvik("doResetHalvikFocusStart", [=] { return doResetHalvikFocusStart(t); }, t, {});
  // KeepHalvik has no parameter for an extra check, so the row is built first and completed here.
  // ASSERT_EQ leaves this lambda when the count is wrong, which keeps sets[0] from being read in
  // an empty list.
  reset.after = [](bool found) {
    const auto sets = twStubKernel::Get().CallsOf("SetLongFlag");
    if (found) {
      ASSERT_EQ(sets.size(), 1u);
      EXPECT_EQ(sets[0].id, kFocusStartFlag);
      EXPECT_EQ(sets[0].value, kFocusStart);
    } else {
      // Without the record there is no focus start to pass on, so the host's flag must not be
      // written, not even with a zero.
      EXPECT_TRUE(sets.empty());
    }
  };
  rows.push_back(std::move(reset));
  // The two state getters answer what the record holds: listed for the
  // record seeded with its switches on (the switch commands then pass
  // false), so that a found record answers true and a missing one false.
  if (!on) {
    rows.push_back(KeepHalvik("isHalvikContinuousMonitor", [=] { return isHalvikContinuousMonitor(t); }, t, {}));
    rows.push_back(KeepHalvik("isHalvikTurnTableEnabled", [=] { return isHalvikTurnTableEnabled(t); }, t, {}));
  }
  return rows;
}

// Each id gets two passes over the table: commands passing true on a record seeded false, then
// commands passing false on a record seeded true. If argument and seed were equal, a switch
// command that did nothing would pass. A new command needs just a row in HalvikRows to be run in
// all four passes.
TEST(DigitizerCommandsTest, EveryCommandOnAFamilyIdAndOnADeviceId)
{
  for (const int task : {kFamilyTask, kDeviceTask}) {
    // The row names are the same for both ids, so the id has to be in the failure message.
    SCOPED_TRACE(task);
    for (const auto& row : HalvikRows(task, true))
      CheckCommandRow<Halvik>(row, SeedHalvikOff);
    for (const auto& row : HalvikRows(task, false))
      CheckCommandRow<Halvik>(row, SeedHalvikOn);
  }
}

// ---------------------------------------------------------------------------
// The task id is the caller's: two digitizers keep two sets of settings.

TEST(DigitizerCommandsTest, TheSameCommandOnTwoTaskIdsEditsTwoRecords)
{
  // The stub is one object shared by the tests of the program, and this test has no fixture to
  // clear it, so it starts and ends with its own Reset.
  twStubKernel& stub = twStubKernel::Get();
  stub.Reset();
  // The ledgers come first because the records are built on them and must not outlive them.
  RecordLedger ledgerA, ledgerB;
  CountedRecord<Halvik> a(ledgerA), b(ledgerB);
  SeedHalvikOff(a);
  SeedHalvikOff(b);
  stub.defaultRecords[kFamilyTask] = &a;
  stub.defaultRecords[kDeviceTask] = &b;

  // The values differ per id, and the turntable is switched on for one id alone. A command that
  // wrote to both records, or to the same one each time, would break at least one of the
  // comparisons that follow.
  ASSERT_TRUE(doSetHalvikLaserStrength(kFamilyTask, 20));
  ASSERT_TRUE(doSetHalvikLaserStrength(kDeviceTask, 30));
  ASSERT_TRUE(doEnableHalvikTurnTable(kDeviceTask, true));
  ASSERT_TRUE(doSetHalvikBaseFileName(kFamilyTask, L"left"));
  ASSERT_TRUE(doSetHalvikBaseFileName(kDeviceTask, L"right"));
  EXPECT_EQ(a.laserStrength, 20);
  EXPECT_EQ(b.laserStrength, 30);
  EXPECT_EQ(doGetHalvikLaserStrength(kFamilyTask), 20);
  EXPECT_EQ(doGetHalvikLaserStrength(kDeviceTask), 30);
  // False here is the seeded value, so it shows that enabling the other digitizer's turntable did
  // not reach this record.
  EXPECT_FALSE(isHalvikTurnTableEnabled(kFamilyTask));
  EXPECT_TRUE(isHalvikTurnTableEnabled(kDeviceTask));
  // The seed leaves the array without a terminator, so this reads a proper string thanks to the
  // one the command stored.
  EXPECT_EQ(std::u16string(a.baseFileName), u"left");
  EXPECT_EQ(std::u16string(b.baseFileName), u"right");

  ASSERT_TRUE(doHalvikFocus(kDeviceTask));
  const auto requests = stub.CallsOf("OnTaskRequest");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].id, kDeviceTask);
  // The log keeps the record as a twTaskData pointer, so the address of b is converted to that
  // type before the two are compared. Equality means the request carried the default record itself
  // and not a copy.
  EXPECT_EQ(requests[0].record, static_cast<twTaskData*>(&b));
  EXPECT_EQ(b.opCode, 8);
  EXPECT_EQ(a.opCode, 99) << "the other digitizer's record stays";

  // A third id with no task: false, and neither record moves.
  const RecordImage<Halvik> beforeA(a), beforeB(b);
  EXPECT_FALSE(doSetHalvikLaserStrength(0x8014, 40));
  EXPECT_FALSE(doHalvikUpdateVideo(0x8014));
  // The getters have no way to report a missing task other than zero. Both records hold a zoom of
  // 61 and a distance of 250, so a zero cannot have come from either of them.
  EXPECT_EQ(doGetHalvikZoomValue(0x8014), 0);
  EXPECT_EQ(doGetHalvikRefDistance(0x8014), 0.0f);
  EXPECT_TRUE(SameBytes(RecordImage<Halvik>(a).bytes(), beforeA.bytes()));
  EXPECT_TRUE(SameBytes(RecordImage<Halvik>(b).bytes(), beforeB.bytes()));
  // Default records belong to whoever registered them. The commands use them without taking or
  // giving back a reference, so the counts are still zero after the whole sequence.
  EXPECT_EQ(ledgerA.addRefs + ledgerA.releases + ledgerB.addRefs + ledgerB.releases, 0);
  // The stub still points at a and b, which are locals of this test; resetting drops those
  // pointers before the records are destroyed.
  stub.Reset();
}

// ---------------------------------------------------------------------------
// Commands a row cannot state

class DigitizerRecordTest : public DefaultRecordTest<Halvik> {
protected:
  // Starts each test with the switches false, so that a stored true shows. The base fixture puts
  // the record under the family id, and therefore the tests below pass that id throughout.
  DigitizerRecordTest() : DefaultRecordTest(kFamilyTask, SeedHalvikOff) {}
};

// In the table a false answer from these getters stands for a missing record. Here the record is
// present and holds false, and the answer turns true once the setter has stored it, which shows
// that the getter follows the field and not the mere presence of the task.
TEST_F(DigitizerRecordTest, TheStateGettersAnswerFalseForARecordThatHoldsFalse)
{
  EXPECT_FALSE(isHalvikContinuousMonitor(kFamilyTask));
  EXPECT_FALSE(isHalvikTurnTableEnabled(kFamilyTask));
  ASSERT_TRUE(doSetHalvikContinuousMonitor(kFamilyTask, true));
  EXPECT_TRUE(isHalvikContinuousMonitor(kFamilyTask));
  ASSERT_TRUE(doSetHalvikRefDistance(kFamilyTask, 250));
  EXPECT_EQ(doGetHalvikRefDistance(kFamilyTask), 250.0f);
}

// The refusal does not depend on the argument, so both values are tried. The log has to be empty
// as a whole, not just free of requests, because the command answers before it turns to the
// kernel.
TEST_F(DigitizerRecordTest, AutoExposureIsRefusedEvenWithTheTask)
{
  const std::vector<uint8_t> before = Bytes();
  EXPECT_FALSE(doSetHalvikColorAE(kFamilyTask, true));
  EXPECT_FALSE(doSetHalvikColorAE(kFamilyTask, false));
  EXPECT_TRUE(SameBytes(Bytes(), before));
  EXPECT_TRUE(stub().calls.empty()) << "not even the record is looked up";
}

// Strings of the base folder and name: a text fits when its UTF-16 length
// is below the 256 units of the array, a character outside the basic plane
// taking two; a longer text, or none, is refused whole and the stored one
// stays.
TEST_F(DigitizerRecordTest, ATextFitsWhenItsUtf16LengthIsBelowTheArray)
{
  // N is deduced from the array. With 256 units, 255 letters fit and 256 do not; 253 letters and a
  // pair make 255 units and fit, 254 and a pair make 256 and are refused. 127 pairs and one letter
  // fill 255 units, while 128 pairs are too long. No read-back function is given, so the stored
  // bytes alone are judged.
  CheckTextRule(
      "base folder", [](const wchar_t* text) { return doSetHalvikBaseDirectory(kFamilyTask, text); },
      defaults_.baseDirectory);
  // The same rule on the second array. The comparison covers the whole record, so a text that ran
  // over into another field would show as well.
  CheckTextRule(
      "base name", [](const wchar_t* text) { return doSetHalvikBaseFileName(kFamilyTask, text); },
      defaults_.baseFileName);}

// The double scans wait for the first run: a pause of a second, then polls
// every tenth of a second until the kernel is idle; then the second run.
TEST_F(DigitizerRecordTest, TheSecondScanFollowsWhenTheFirstRunHasEnded)
{
  // The pairs hold the gain first and the strength second. For strength 200 and gain 300 the
  // second entry is therefore {300, 200}, after {64, 63} from the seed.
  std::vector<std::pair<int, int32_t>> strengthAtRequest;
  std::vector<int> pollsAtRequest;
  // The hook runs while the request is being made and sees the record as the kernel would. Looking
  // after the command would be too late, because the laser settings have been put back by then.
  stub().onRequest = [&](int, twTaskData*, int) {
    strengthAtRequest.push_back({defaults_.ccdGain, defaults_.laserStrength});
    pollsAtRequest.push_back(stub().polls);
  };
  // Three busy answers and then idle. The wait is a pause of 1000, a busy poll, then three times a
  // pause of 100 and another poll, the last one idle. That gives four pauses, and four polls
  // before the second request.
  stub().completeAnswers = {0, 0, 0, 1};
  ASSERT_TRUE(doHalvikDoubleRescanTriangulate(kFamilyTask, 200, 300));
  EXPECT_EQ(stub().Sleeps(), (std::vector<int>{1000, 100, 100, 100}));
  EXPECT_EQ(pollsAtRequest, (std::vector<int>{0, 4})) << "the second request after the idle answer";
  EXPECT_EQ(strengthAtRequest, (std::vector<std::pair<int, int32_t>>{{kGain, kStrength}, {300, 200}}));
  const auto requests = stub().CallsOf("OnTaskRequest");
  ASSERT_EQ(requests.size(), 2u);
  // The value of a logged request is its flag: the first run is made without a redraw, the second
  // with one, so the view is refreshed once for the whole command.
  EXPECT_EQ(requests[0].value, 0);
  EXPECT_EQ(requests[1].value, 1);
  EXPECT_EQ(defaults_.laserStrength, kStrength);
  EXPECT_EQ(defaults_.ccdGain, kGain);
  // The scan kind is not among the settings that are put back. The first run of a rescan had it
  // false, so true can come only from the second run.
  EXPECT_TRUE(defaults_.scanNew) << "the second run is a new scan";
  EXPECT_EQ(ledger_.addRefs + ledger_.releases + ledger_.deletes, 0);
}

// The user aborts the first run: no second request, false, and the record
// keeps its own laser settings (the caller's were never stored).
TEST_F(DigitizerRecordTest, AnAbortDuringTheFirstRunEndsTheCommandWithTheRecordsSettings)
{
  // Both double scans have the same signature and must end the same way, so one body checks them
  // in turn.
  for (auto* command : {doHalvikDoubleScanTriangulate, doHalvikDoubleRescanTriangulate}) {
    // Clears what the previous command left in the stub, the abort flag above all, since a flag
    // still set would end the next wait too early. The reset also drops the registered record, so
    // it is seeded and registered again.
    stub().Reset();
    Reseed();
    stub().defaultRecords[kFamilyTask] = &defaults_;
    // Far more busy answers than the test uses up, so that the wait can end this early through the
    // abort alone and not through an idle kernel.
    stub().completeAnswers.assign(50, 0);
    stub().onPoll = [&](int poll) {
      if (poll == 2)
        stub().boolFlags[kAbortFlag] = 1;
    };
    EXPECT_FALSE(command(kFamilyTask, 200, 300));
    EXPECT_EQ(stub().CallsOf("OnTaskRequest").size(), 1u);
    // The long pause and two short ones, then the command gives up instead of using the remaining
    // busy answers.
    EXPECT_EQ(stub().Sleeps(), (std::vector<int>{1000, 100, 100}));
    EXPECT_EQ(defaults_.laserStrength, kStrength);
    EXPECT_EQ(defaults_.ccdGain, kGain);
    // The operation code of the first run stays in the record. What the command protects is the
    // pair of laser settings, not the record as a whole.
    EXPECT_EQ(defaults_.opCode, 4);
  }
}

// A kernel that throws from the second request: the command answers false
// and the record still gets its own laser settings back.
TEST_F(DigitizerRecordTest, TheRecordsSettingsComeBackWhenTheSecondRequestThrows)
{
  int requests = 0;
  // The throw comes at the worst moment: during the second request the record holds the caller's
  // 200 and 300, so the old values have to be put back on the way out of the exception.
  stub().onRequest = [&](int, twTaskData*, int) {
    if (++requests == 2)
      throw std::runtime_error("kernel fault");
  };
  // The exception must not leave the command; it is turned into the answer false.
  EXPECT_FALSE(doHalvikDoubleScanTriangulate(kFamilyTask, 200, 300));
  // Shows that the fault was really reached. A command that gave up after the first run would also
  // answer false and leave 63 and 64 in the record.
  EXPECT_EQ(requests, 2);
  EXPECT_EQ(defaults_.laserStrength, kStrength);
  EXPECT_EQ(defaults_.ccdGain, kGain);
}

// The body below runs twice, without a record and with one of another class, so each line must
// hold in both cases. The getters answer zero for a record of the wrong class just as for none.
TEST_F(DigitizerRecordTest, WithoutTheTaskOrWithAnotherRecordTheHandWrittenCommandsAnswerFalse)
{
  CheckRefusedWithoutItsRecord([] {
    EXPECT_FALSE(doHalvikDoubleScanTriangulate(kFamilyTask, 1, 2));
    EXPECT_FALSE(doHalvikDoubleRescanTriangulate(kFamilyTask, 1, 2));
    EXPECT_EQ(doGetHalvikZoomValue(kFamilyTask), 0);
    EXPECT_EQ(doGetHalvikRefDistance(kFamilyTask), 0.0f);
    EXPECT_EQ(doGetHalvikLaserStrength(kFamilyTask), 0);
    EXPECT_EQ(doGetHalvikCCDGain(kFamilyTask), 0);
    EXPECT_FALSE(isHalvikContinuousMonitor(kFamilyTask));
    EXPECT_FALSE(isHalvikTurnTableEnabled(kFamilyTask));
    EXPECT_FALSE(doSetHalvikBaseDirectory(kFamilyTask, L"/scans"));
    EXPECT_FALSE(doSetHalvikBaseFileName(kFamilyTask, L"scan"));
    EXPECT_FALSE(doResetHalvikFocusStart(kFamilyTask));
    // The double scans look for their record before the long pause, so a call that cannot succeed
    // returns at once.
    EXPECT_TRUE(twStubKernel::Get().Sleeps().empty());
    EXPECT_TRUE(twStubKernel::Get().CallsOf("SetLongFlag").empty());
  });
}

}  // namespace
