// The hole commands on the stand-in kernel.  The expected table is written
// from the command descriptions: hole selection 0x2018, hole filling 0x201A,
// hole bridging 0x2019; which record, which operation code, which fields,
// which flag.

#include "FamilyRows.h"
#include "twTaskApi.h"
#include "twTaskDataMeshHoleBridge.h"
#include "twTaskDataMeshHoleFill.h"
#include "twTaskDataMeshHoleSelection.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using familyrows::Field;
using familyrows::kRedraw;
using familyrows::SeedHeader;

using HoleSelection = twTaskDataMeshHoleSelection;
using Fill = twTaskDataMeshHoleFill;
using Bridge = twTaskDataMeshHoleBridge;

// The selection rows read their id from HoleSelection::kTaskId and so follow that constant if it
// changes, while these two are spelled out and hold the commands to the number itself.
constexpr int kBridgeTask = 0x2019, kFillTask = 0x201A;

// Gives the fields different values so that a stray write or a swapped pair is visible. The limits
// 23 and 24 and the selectBy value 77 differ from every value the tests expect there; keep it so
// when adding rows.
void SeedHoleSelection(HoleSelection& r)
{
  SeedHeader(r);
  r.selectBy = 77;
  r.pickLeft = -1.5, r.pickTop = -2.5, r.pickRight = -3.5, r.pickBottom = -4.5;
  r.spare[0] = 5.5, r.spare[1] = 6.5, r.spare[2] = 7.5;
  // The fractions used in these seeds are exact in binary, so a float or double holds them without
  // rounding and can be compared exactly.
  r.pickTolerance = 8.25f;
  r.spareWord = 9;
  r.spareSet = {10, 11};
  r.pickX = 12.5, r.pickY = 13.5;
  r.pickMatrix.m[3] = 14.0;
  r.resultMesh = 15, r.resultHole = -16, r.resultVertexIndex = 17, r.resultSpare = 18;
  r.resultAngle = 19.5;
  r.resultVertex = 20;
  r.resultScreenX = 21.5, r.resultScreenY = 22.5;
  r.minSides = 23, r.maxSides = 24;
  r.spareTail = 25;
}

// The ring counts 33 and 34 differ from the 4, 7 and 2 that the rows expect, so an unwritten count
// cannot pass for a written one.
void SeedFill(Fill& r)
{
  SeedHeader(r);
  r.meshIndex = 31;
  r.holeId = -32;
  r.expandRing = 33;
  r.smoothRings = 34;
  r.holeVertexIndex = 35;
  r.keepLargest = 36;
  r.sharpAngle = 37.5;
  r.fillAngle = 38.5;
  // True, false, true is the exact opposite of the false, true, false in the table row for
  // doSetHoleFillSmoothBoundary, so that row needs all three switches written.
  r.useNormals = true;
  r.retryStalled = false;
  r.retryNoCorner = true;
  r.repeatCount = 39;
}

// The gap mode starts at 41 because the bridge test expects 0, a value a cleared field would also
// have.
void SeedBridge(Bridge& r)
{
  SeedHeader(r);
  r.gapMode = 41;
  r.meshIndex = 42;
  r.holeA = -43, r.holeB = -44;
  r.vertexA = 45, r.vertexB = 46;
  // These addresses lead to no curve. They are only values to compare, so code run on a seeded
  // record must not follow or delete them.
  r.railCurveA = reinterpret_cast<twCurve*>(uintptr_t{0x4700});
  r.railCurveB = reinterpret_cast<twCurve*>(uintptr_t{0x4800});
  r.spare = 49;
  r.selectNewHoles = true;
  r.fillAfterBridge = false;
  r.segmentCount = 50;
}

// A setter row has an empty request list and names its field at row level, since it starts
// nothing. A run row lists one request with operation code, redraw flag and the fields that go
// with it: doHoleSelectNext expects operation 4 and names no field, doHoleSelectReselect operation
// 1 with selectBy 1.
std::vector<CommandRow<HoleSelection>> SelectionRows()
{
  return {
      {"doSetHoleSelectionMinSide", [] { return doSetHoleSelectionMinSide(6); }, HoleSelection::kTaskId, false, {},
       Field<HoleSelection>(&HoleSelection::minSides, int32_t{6}), {}},
      {"doSetHoleSelectionMaxSide", [] { return doSetHoleSelectionMaxSide(120); }, HoleSelection::kTaskId, false, {},
       Field<HoleSelection>(&HoleSelection::maxSides, int32_t{120}), {}},
      {"doClearHoleSelection", [] { return doClearHoleSelection(); }, HoleSelection::kTaskId, true, {{7, kRedraw, {}}},
       {}, {}},
      {"doHoleSelectPrev", [] { return doHoleSelectPrev(); }, HoleSelection::kTaskId, true, {{5, kRedraw, {}}}, {}, {}},
      {"doHoleSelectNext", [] { return doHoleSelectNext(); }, HoleSelection::kTaskId, true, {{4, kRedraw, {}}}, {}, {}},
      // Reselect: by number of sides.
      {"doHoleSelectReselect", [] { return doHoleSelectReselect(); }, HoleSelection::kTaskId, true,
       {{1, kRedraw, Field<HoleSelection>(&HoleSelection::selectBy, int32_t{1})}}, {}, {}},
      {"doHoleSelectAll", [] { return doHoleSelectAll(); }, HoleSelection::kTaskId, true, {{9, kRedraw, {}}}, {}, {}},
      {"doHoleSelectInverse", [] { return doHoleSelectInverse(); }, HoleSelection::kTaskId, true, {{8, kRedraw, {}}},
       {}, {}},
      {"doHoleSelectUnselectLargest", [] { return doHoleSelectUnselectLargest(); }, HoleSelection::kTaskId, true,
       {{10, kRedraw, {}}}, {}, {}},
  };
}

CommandRow<Fill>::Fields Switches(bool first, bool second, bool third)
{
  // Captures by value because the row calls this after Switches has returned, when its parameters
  // no longer exist.
  return [=](RecordImage<Fill>& e) {
    e.Set(&Fill::useNormals, first);
    e.Set(&Fill::retryStalled, second);
    e.Set(&Fill::retryNoCorner, third);
  };
}

// Both smoothing commands use smoothRings, so the operation code alone separates them:
// doSmoothHole(7) expects 14 with 7 rings, doSmoothAroundHole(2) expects 13 with 2.
std::vector<CommandRow<Fill>> FillRows()
{
  return {
      {"doSetHoleFillSmoothBoundary", [] { return doSetHoleFillSmoothBoundary(false, true, false); }, kFillTask, false,
       {}, Switches(false, true, false), {}},
      {"doSetExpandRingOnHole", [] { return doSetExpandRingOnHole(4); }, kFillTask, false, {},
       Field<Fill>(&Fill::expandRing, int32_t{4}), {}},
      // The loop count travels with the run, in the record's smoothing field.
      {"doSmoothHole", [] { return doSmoothHole(7); }, kFillTask, true,
       {{14, kRedraw, Field<Fill>(&Fill::smoothRings, int32_t{7})}}, {}, {}},
      {"doSmoothAroundHole", [] { return doSmoothAroundHole(2); }, kFillTask, true,
       {{13, kRedraw, Field<Fill>(&Fill::smoothRings, int32_t{2})}}, {}, {}},
      {"doDeleteHoleEdgePoints", [] { return doDeleteHoleEdgePoints(); }, kFillTask, true, {{11, kRedraw, {}}}, {}, {}},
      {"doFillSelectedHole", [] { return doFillSelectedHole(); }, kFillTask, true, {{5, kRedraw, {}}}, {}, {}},
      {"doFillSelectedHoleEdge", [] { return doFillSelectedHoleEdge(); }, kFillTask, true, {{6, kRedraw, {}}}, {}, {}},
      {"doCapHole", [] { return doCapHole(); }, kFillTask, true, {{22, kRedraw, {}}}, {}, {}},
      {"doAutoBridgeSelectedHole", [] { return doAutoBridgeSelectedHole(); }, kFillTask, true, {{18, kRedraw, {}}}, {}, {}},
      {"doFillAllHoles", [] { return doFillAllHoles(); }, kFillTask, true, {{2, kRedraw, {}}}, {}, {}},
      {"doFillAllHolePlacedMarker", [] { return doFillAllHolePlacedMarker(); }, kFillTask, true, {{15, kRedraw, {}}}, {}, {}},
  };
}

TEST(HoleCommandsTest, SelectionCommandsFillTheirRecordRequestTheirTaskAndFreeWhatTheyMade)
{
  // The range loop keeps the returned vector alive until it ends, so the row reference stays valid
  // throughout.
  for (const auto& row : SelectionRows())
    CheckCommandRow<HoleSelection>(row, SeedHoleSelection);
}

TEST(HoleCommandsTest, FillCommandsFillTheirRecordRequestTheirTaskAndFreeWhatTheyMade)
{
  for (const auto& row : FillRows())
    CheckCommandRow<Fill>(row, SeedFill);
}

TEST(HoleCommandsTest, TheNarrowGapBridgeAsksForTheAutomaticGapMode)
{
  // Two separate zeros are expected: the operation code of the request and the gapMode field.
  const CommandRow<Bridge> row{"doBridgeNarrowGap", [] { return doBridgeNarrowGap(); }, kBridgeTask, true,
                               {{0, kRedraw, Field<Bridge>(&Bridge::gapMode, int32_t{0})}}, {}, {}};
  CheckCommandRow<Bridge>(row, SeedBridge);
}

// The side limits are stored as given, a minimum above the maximum and the
// ends of the int range included: the selection task judges them.
TEST(HoleCommandsTest, TheSideLimitsStoreAnyIntegerUnchanged)
{
  // Both ends of the int range, a negative, zero and a small ordinary count would expose clamping,
  // a sign check or a narrower type.
  for (const int sides : {INT_MIN, -1, 0, 3, INT_MAX}) {
    const std::string text = std::to_string(sides);
    // The string behind c_str() is a temporary that lives until the end of this statement. The row
    // is therefore built inside the call; kept for later, its name could dangle.
    CheckCommandRow<HoleSelection>({("doSetHoleSelectionMinSide " + text).c_str(),
                                    [sides] { return doSetHoleSelectionMinSide(sides); }, HoleSelection::kTaskId,
                                    false, {}, Field<HoleSelection>(&HoleSelection::minSides, int32_t{sides}), {}},
                                   SeedHoleSelection);
    // The other limit stays at its seed, which gives the crossed cases: a maximum of 0 is stored
    // while minSides is 23, just as a minimum of INT_MAX is stored above while maxSides is 24.
    CheckCommandRow<HoleSelection>({("doSetHoleSelectionMaxSide " + text).c_str(),
                                    [sides] { return doSetHoleSelectionMaxSide(sides); }, HoleSelection::kTaskId,
                                    false, {}, Field<HoleSelection>(&HoleSelection::maxSides, int32_t{sides}), {}},
                                   SeedHoleSelection);
  }
}

// Each argument lands in its own switch: every combination, so that no two
// switches can be swapped unnoticed.
TEST(HoleCommandsTest, TheBoundarySwitchesFollowTheArgumentOrder)
{
  for (int bits = 0; bits < 8; ++bits) {
    // Each bit of the counter is one argument, and any nonzero result becomes true: bits 6 gives
    // false, true, true.
    const bool first = bits & 1, second = bits & 2, third = bits & 4;
    const std::string name = "doSetHoleFillSmoothBoundary " + std::to_string(bits);
    CheckCommandRow<Fill>({name.c_str(), [=] { return doSetHoleFillSmoothBoundary(first, second, third); }, kFillTask,
                           false, {}, Switches(first, second, third), {}},
                          SeedFill);
  }
}

// It takes no count and asks for nothing, so it must not report success:
// false, with or without the fill task, and not one call into the kernel.
TEST(HoleCommandsTest, FillingAllButTheLargestAnswersFalseAndTouchesNothing)
{
  // The stub is shared between tests, so it is reset first; the first call below then runs with no
  // fill record registered.
  twStubKernel& stub = twStubKernel::Get();
  stub.Reset();
  EXPECT_FALSE(doFillAllHoleExceptNLargest());
  EXPECT_TRUE(stub.calls.empty());

  // Separate ledgers keep the default record's counts apart from those of any record the command
  // might make.
  RecordLedger madeLedger, defaultLedger;
  CountedRecord<Fill> defaults(defaultLedger);
  SeedFill(defaults);
  // Taken after seeding and before the call, so the byte comparison below covers only what the
  // command did.
  const RecordImage<Fill> before(defaults);
  int made = 0;
  // Counts requests for a new record; a single one would make the count 1 and fail the check
  // below.
  stub.newRecords[kFillTask] = [&]() -> twTaskData* {
    ++made;
    return new CountedRecord<Fill>(madeLedger);
  };
  // The stub gets a plain pointer to a local record, which must outlive every call made while it
  // is registered.
  stub.defaultRecords[kFillTask] = &defaults;
  EXPECT_FALSE(doFillAllHoleExceptNLargest());
  EXPECT_TRUE(stub.calls.empty());
  EXPECT_EQ(made, 0);
  EXPECT_TRUE(SameBytes(RecordImage<Fill>(defaults).bytes(), before.bytes()));
  // One sum covers all three counts: the default record is neither retained, released nor deleted.
  EXPECT_EQ(defaultLedger.addRefs + defaultLedger.releases + defaultLedger.deletes, 0);
  // The stub still holds a callback that refers to locals and a pointer to the local default
  // record, so it has to be reset before they go out of scope.
  stub.Reset();
}

}  // namespace
