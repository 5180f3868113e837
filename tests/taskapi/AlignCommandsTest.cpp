// The alignment and merge commands on the stand-in kernel.  The expected
// table is written from the command descriptions: alignment 0x201C, merge
// 0x201D, their default records, which operation code, which fields, which
// flag, which commands refuse while the kernel is busy.  The one-button
// sequences also read the scanner control record (0x8036); their waits
// cost nothing, because the stand-in only counts sleeps.

#include "DefaultRecordTest.h"
#include "FamilyRows.h"
#include "twTaskApi.h"
#include "twTaskDataAlignMesh.h"
#include "twTaskDataMergeMesh.h"
#include "twTaskDataOstrelZnvControl.h"
#include "twTaskFrame.h"
#include "twTaskIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace {

using familyrows::All;
using familyrows::Field;
using familyrows::Fields;
using familyrows::kNoRedraw;
using familyrows::kRedraw;
using familyrows::Option;
using familyrows::Run;
using familyrows::SeedHeader;
using twTaskFrame::kAbortFlag;
using twTaskIds::kScannerTask;
using Align = twTaskDataAlignMesh;
using Merge = twTaskDataMergeMesh;
using Scanner = twTaskDataOstrelZnvControl;

// The numbers are written out here and not taken from the headers, so a changed task number makes
// the rows fail instead of changing the expectation along with the code.
constexpr int kAlignTask = 0x201C, kMergeTask = 0x201D;
constexpr int kAlignModeFlag = 0x2100A, kRefreshRateFlag = 0x21007, kMergeResolutionFlag = 0x44011;

// Values no command writes; `on` for every bool, so that a bool option
// shows against the seed of the other value.
void SeedAlignWith(Align& r, bool on)
{
  SeedHeader(r);
  // The numbers run from 41 to 50.5 without a repeat, and none is a value that the commands tested
  // below store. A store that lands in the wrong field, or one that is left out, therefore changes
  // the comparison.
  r.globalConvergenceMode = 41;
  r.ignoreNormal = on;
  r.convergenceRate = 42.5f;
  r.alignMeshIndex = 43;
  r.useBoundaryPoint = on;
  r.samplingMethod = 44;
  r.sampleRate = 45.5f;
  r.trimPercent = 46;
  r.iterationCount = 47;
  r.icpMethod = 48;
  r.searchMode = 49;
  r.searchRange = 50.5f;
}
// The row checks take a seed that has the record as its only argument, so this fixes the bool
// side. True is the side needed by the table, whose bool options all store false.
void SeedAlign(Align& r) { SeedAlignWith(r, true); }

// Covers the merge record in the same way as the alignment one, with its own range of numbers, 61
// to 70. The bools all take one value, so a caller that needs a mixture changes single fields
// afterwards.
void SeedMergeWith(Merge& r, bool on)
{
  SeedHeader(r);
  r.mergeInput = 61;
  r.mergeStyle = 62;
  r.ignoreColor = 63;
  r.colorMethod = 64;
  r.addBoxFace = on;
  r.edgeConfidenceRange = 65;
  r.rampScale = 66;
  r.volumeResolution = 67.5f;
  r.removeOriginal = on;
  r.removeSliver = on;
  r.smoothSliver = on;
  r.removeFloater = on;
  r.fillHoleEdge = on;
  r.fillHole = on;
  r.callerSwitch = on;
  r.callerValue = 68;
  r.dontFillLargeHole = 69;
  r.ballRadius = 70;
}
// The seed for the merge table and for the tests of refused values. With every bool true, the rows
// that pass false to an option show their store.
void SeedMerge(Merge& r) { SeedMergeWith(r, true); }

// Every bool opposite to what the one-button sequences store, so that each
// store shows; fill holes and the caller switch false.
void SeedMergeForSequences(Merge& r)
{
  // The sequences store true in most of the bools they touch, so false is the useful start.
  // smoothSliver is the one they store as false, hence the exception after this line. fillHole
  // stays false because only the first sequence turns it on, and the second must be seen to leave
  // it alone.
  SeedMergeWith(r, false);
  r.smoothSliver = true;
}

// ---------------------------------------------------------------------------
// The records a one-button row needs besides the alignment record: handed
// to the stand-in at every call, since it forgets them at every reset.

struct SequenceRecords {
  // The ledgers stand before the records because the records are built on them. Members are
  // constructed in order of declaration and destroyed in reverse, so each ledger exists for the
  // whole life of its record. Moving them below the records would break that.
  RecordLedger mergeLedger, scannerLedger;
  CountedRecord<Merge> merge{mergeLedger};
  CountedRecord<Scanner> scanner{scannerLedger};
  RecordImage<Merge> mergeBefore;

  // Call this inside the row's action, just before the command. It wipes out what the previous
  // sequence stored in the merge record, takes a new snapshot and registers both records again.
  // The ledgers are not cleared, so their counts run on over all the calls.
  void Install(int planes)
  {
    SeedMergeForSequences(merge);
    // The snapshot has to come after the seeding and before the command. Taken earlier, it would
    // hold the stores of the previous call, and the check for an untouched record would compare
    // against the wrong state.
    mergeBefore = RecordImage<Merge>(merge);
    scanner.numOfPlane = planes;
    twStubKernel::Get().defaultRecords[kMergeTask] = &merge;
    twStubKernel::Get().defaultRecords[kScannerTask] = &scanner;
  }
};

SequenceRecords& Sequence()
{
  static SequenceRecords records;
  return records;
}

// What both sequences store in the alignment record before their request.
Fields<Align> OneButtonAlignment()
{
  // alignMeshIndex, samplingMethod and trimPercent are not in this list, so the row expects them
  // to keep their seeds of 43, 44 and 46. Add a field here only when both sequences store it,
  // since both rows use the list.
  return All<Align>({Field<Align>(&Align::iterationCount, int32_t{60}), Field<Align>(&Align::icpMethod, int32_t{0}),
                     Field<Align>(&Align::convergenceRate, 0.004f), Field<Align>(&Align::useBoundaryPoint, false),
                     Field<Align>(&Align::ignoreNormal, false), Field<Align>(&Align::searchMode, int32_t{2}),
                     Field<Align>(&Align::searchRange, 3.0f), Field<Align>(&Align::sampleRate, 0.4f),
                     Field<Align>(&Align::globalConvergenceMode, int32_t{0})});
}

// The merge record after a sequence, from its seed; `second`: the scan
// page's variant with the caller's values.
RecordImage<Merge> OneButtonMerge(int32_t edgeRange, bool second, bool callerSwitch, int32_t callerValue)
{
  // Starting from the snapshot and changing only the fields a sequence stores gives a complete
  // expected record. Compared byte for byte, it also catches a store that nobody listed, such as a
  // change to mergeStyle or volumeResolution.
  RecordImage<Merge> e = Sequence().mergeBefore;
  e.Set(&Merge::removeSliver, true);
  e.Set(&Merge::smoothSliver, false);
  e.Set(&Merge::removeFloater, true);
  e.Set(&Merge::fillHoleEdge, true);
  e.Set(&Merge::dontFillLargeHole, int32_t{0});
  e.Set(&Merge::removeOriginal, true);
  e.Set(&Merge::ignoreColor, int32_t{1});
  e.Set(&Merge::edgeConfidenceRange, edgeRange);
  // The two variants differ in three fields. The second takes over the caller's switch and value
  // and leaves fillHole at its seed. The first turns fillHole on and leaves the caller's fields
  // alone, so the last two arguments are not looked at for it.
  if (second) {
    e.Set(&Merge::callerSwitch, callerSwitch);
    e.Set(&Merge::callerValue, callerValue);
  } else {
    e.Set(&Merge::fillHole, true);
  }
  return e;
}

// The flags and the merge record: set as the sequence sets them when it
// found its records, untouched otherwise.
void CheckSequenceLeftovers(bool found, const RecordImage<Merge>& expected)
{
  twStubKernel& stub = twStubKernel::Get();
  SequenceRecords& records = Sequence();
  if (found) {
    // Whole maps are compared, not single entries, so a sequence that sets one more flag fails
    // here as surely as one that forgets a flag.
    EXPECT_EQ(stub.longFlags, (std::map<int, int>{{kAlignModeFlag, 0}, {kRefreshRateFlag, 10}}));
    EXPECT_EQ(stub.floatFlags, (std::map<int, float>{{kMergeResolutionFlag, 0.6f}}));
    EXPECT_TRUE(SameBytes(RecordImage<Merge>(records.merge).bytes(), expected.bytes()));
  } else {
    EXPECT_TRUE(stub.longFlags.empty()) << "no flag changes";
    EXPECT_TRUE(stub.floatFlags.empty());
    EXPECT_TRUE(SameBytes(RecordImage<Merge>(records.merge).bytes(), records.mergeBefore.bytes()));
  }
  // The counts of both ledgers are added up in one check. Because they run on from call to call, a
  // reference taken in an earlier row would still show in a later one.
  EXPECT_EQ(records.mergeLedger.addRefs + records.mergeLedger.releases + records.scannerLedger.addRefs +
                records.scannerLedger.releases,
            0)
      << "default records are never held";
}

std::vector<CommandRow<Align>> AlignRows()
{
  using Row = CommandRow<Align>;
  // A Run row names the operation code the command must leave in the record and whether it asks
  // for a redraw. An Option row names only the fields it stores. The arguments differ from the
  // seeds, for example 25 iterations against a seeded 47, so that each store can be seen. Setting
  // the search range is the one option here that writes two fields, since it also puts the search
  // mode to 2.
  std::vector<Row> rows = {
      Run<Align>("doMeshICPSetup", [] { return doMeshICPSetup(); }, kAlignTask, false, 13, kRedraw),
      Run<Align>("doMeshMarkerAlign", [] { return doMeshMarkerAlign(); }, kAlignTask, false, 0, kRedraw),
      Run<Align>("doMeshICPAlign", [] { return doMeshICPAlign(); }, kAlignTask, false, 1, kNoRedraw),
      Run<Align>("doMeshICPFinish", [] { return doMeshICPFinish(); }, kAlignTask, false, 5, kRedraw),
      Run<Align>("doGlobalAlign", [] { return doGlobalAlign(); }, kAlignTask, false, 3, kRedraw),
      Run<Align>("doGlobalAlignWithMerge", [] { return doGlobalAlignWithMerge(); }, kAlignTask, false, 4, kRedraw),
      Run<Align>("doRemoveSelectedICPInfo", [] { return doRemoveSelectedICPInfo(); }, kAlignTask, false, 7,
                 kNoRedraw),
      Run<Align>("doRemoveAllICPInfo", [] { return doRemoveAllICPInfo(); }, kAlignTask, false, 8, kNoRedraw),
      Option<Align>("doSetICPMethod", [] { return doSetICPMethod(1); }, kAlignTask,
                    Field<Align>(&Align::icpMethod, int32_t{1})),
      Option<Align>("doSetICPSearchRange", [] { return doSetICPSearchRange(12.5f); }, kAlignTask,
                    All<Align>({Field<Align>(&Align::searchMode, int32_t{2}), Field<Align>(&Align::searchRange, 12.5f)})),
      Option<Align>("doSetICPSampleRate", [] { return doSetICPSampleRate(0.35f); }, kAlignTask,
                    Field<Align>(&Align::sampleRate, 0.35f)),
      Option<Align>("doSetICPIteration", [] { return doSetICPIteration(25); }, kAlignTask,
                    Field<Align>(&Align::iterationCount, int32_t{25})),
      Option<Align>("doSetICPConvergenceRate", [] { return doSetICPConvergenceRate(0.002f); }, kAlignTask,
                    Field<Align>(&Align::convergenceRate, 0.002f)),
      Option<Align>("doSetICPUsingBoundaryPoint", [] { return doSetICPUsingBoundaryPoint(false); }, kAlignTask,
                    Field<Align>(&Align::useBoundaryPoint, false)),
      Option<Align>("doSetICPIgnoreNormal", [] { return doSetICPIgnoreNormal(false); }, kAlignTask,
                    Field<Align>(&Align::ignoreNormal, false)),
  };

  // Undo of the last pass: the abort comes first, and only when the task
  // was found.
  Row abortLast = Run<Align>("doMeshICPAbortLast", [] { return doMeshICPAbortLast(); }, kAlignTask, false, 6, kRedraw);
  abortLast.after = [](bool found) {
    // The call is counted on both paths, because an abort sent without a record to work on would
    // stop a running task and then undo nothing.
    EXPECT_EQ(twStubKernel::Get().CallsOf("AbortCurrentTask").size(), found ? 1u : 0u);
  };
  rows.push_back(abortLast);

  // The sequences: one request of the alignment record, with the merge and
  // scanner records beside it (five planes).
  Row first = Run<Align>(
      "doOneButtonGlobalAlignMerge",
      [] {
        Sequence().Install(5);
        return doOneButtonGlobalAlignMerge();
      },
      kAlignTask, false, 4, kNoRedraw, OneButtonAlignment());
  // Five planes give an edge range of 20, as the table in
  // EdgeConfidenceRangeFollowsTheNumberOfPlanes shows. The check runs after the command on the
  // records that Install filled inside the action.
  first.after = [](bool found) { CheckSequenceLeftovers(found, OneButtonMerge(20, false, false, 0)); };
  rows.push_back(first);
  Row second = Run<Align>(
      "doOneButtonGlobalAlignMerge2",
      [] {
        Sequence().Install(5);
        return doOneButtonGlobalAlignMerge2(true, 77);
      },
      kAlignTask, false, 4, kNoRedraw, OneButtonAlignment());
  // True and 77 are the arguments of the call above and differ from the seeds, false and 68, so
  // the check proves that they reach the merge record.
  second.after = [](bool found) { CheckSequenceLeftovers(found, OneButtonMerge(20, true, true, 77)); };
  rows.push_back(second);
  return rows;
}

std::vector<CommandRow<Merge>> MergeRows()
{
  using Row = CommandRow<Merge>;
  // Every estimate and merge stores style 0 together with its kind of input: 0 for the mesh
  // commands, 1 for the point estimate and the structured merge, 2 for the unstructured merge. The
  // seeds 62 and 61 make both stores visible.
  const auto styleAndInput = [](int32_t input) {
    return All<Merge>({Field<Merge>(&Merge::mergeStyle, int32_t{0}), Field<Merge>(&Merge::mergeInput, input)});
  };
  // Several runs share an operation code and are told apart by their input alone. The two
  // estimates both use code 1 with input 0 or 1, and the three volumetric merges all use code 0
  // with input 0, 1 or 2. A row that checked only the code would not notice one command standing
  // in for another.
  std::vector<Row> rows = {
      Run<Merge>("doEstimateMeshMerge", [] { return doEstimateMeshMerge(); }, kMergeTask, false, 1, kNoRedraw,
                 styleAndInput(0)),
      Run<Merge>("doEstimatePointMerge", [] { return doEstimatePointMerge(); }, kMergeTask, false, 1, kNoRedraw,
                 styleAndInput(1)),
      Run<Merge>("doMeshAddVirtualBoxScan", [] { return doMeshAddVirtualBoxScan(); }, kMergeTask, false, 2,
                 kNoRedraw, styleAndInput(0)),
      Run<Merge>("doMeshVolumetricMerge", [] { return doMeshVolumetricMerge(); }, kMergeTask, false, 0, kRedraw,
                 styleAndInput(0)),
      Run<Merge>("doPointVolumetricMergeStructured", [] { return doPointVolumetricMergeStructured(); }, kMergeTask,
                 false, 0, kRedraw, styleAndInput(1)),
      Run<Merge>("doPointVolumetricMergeUnstructured", [] { return doPointVolumetricMergeUnstructured(); },
                 kMergeTask, false, 0, kRedraw, styleAndInput(2)),
      Option<Merge>("doSetMergeBallRadius", [] { return doSetMergeBallRadius(-12); }, kMergeTask,
                    Field<Merge>(&Merge::ballRadius, int32_t{-12})),
      Option<Merge>("doSetMergeVolumeResolution", [] { return doSetMergeVolumeResolution(0.25f); }, kMergeTask,
                    Field<Merge>(&Merge::volumeResolution, 0.25f)),
      Option<Merge>("doSetMergeVolumeRampScale", [] { return doSetMergeVolumeRampScale(3); }, kMergeTask,
                    Field<Merge>(&Merge::rampScale, int32_t{3})),
      Option<Merge>("doSetMergeVolumeAddBoxFace", [] { return doSetMergeVolumeAddBoxFace(false); }, kMergeTask,
                    Field<Merge>(&Merge::addBoxFace, false)),
      Option<Merge>("doSetMergeVolumeRemoveSliver", [] { return doSetMergeVolumeRemoveSliver(false); }, kMergeTask,
                    Field<Merge>(&Merge::removeSliver, false)),
      Option<Merge>("doSetMergeVolumeSmoothSliver", [] { return doSetMergeVolumeSmoothSliver(false); }, kMergeTask,
                    Field<Merge>(&Merge::smoothSliver, false)),
      Option<Merge>("doSetMergeVolumeRemoveFloater", [] { return doSetMergeVolumeRemoveFloater(false); },
                    kMergeTask, Field<Merge>(&Merge::removeFloater, false)),
      Option<Merge>("doSetMergeVolumeFillHole", [] { return doSetMergeVolumeFillHole(false); }, kMergeTask,
                    Field<Merge>(&Merge::fillHole, false)),
      Option<Merge>("doSetMergeVolumeFillHoleEdge", [] { return doSetMergeVolumeFillHoleEdge(false); }, kMergeTask,
                    Field<Merge>(&Merge::fillHoleEdge, false)),
      Option<Merge>("doSetMergeVolumeRemoveOriginal", [] { return doSetMergeVolumeRemoveOriginal(false); },
                    kMergeTask, Field<Merge>(&Merge::removeOriginal, false)),
      Option<Merge>("doSetMergeVolumeIgnoreColor(true)", [] { return doSetMergeVolumeIgnoreColor(true); },
                    kMergeTask, Field<Merge>(&Merge::ignoreColor, int32_t{1})),
      Option<Merge>("doSetMergeVolumeIgnoreColor(false)", [] { return doSetMergeVolumeIgnoreColor(false); },
                    kMergeTask, Field<Merge>(&Merge::ignoreColor, int32_t{0})),
      Option<Merge>("doSetMergeVolumeDontFillLargeHole", [] { return doSetMergeVolumeDontFillLargeHole(2); },
                    kMergeTask, Field<Merge>(&Merge::dontFillLargeHole, int32_t{2})),
      Option<Merge>("doSetMergeVolumeEdgeConfidenceRange", [] { return doSetMergeVolumeEdgeConfidenceRange(7.9f); },
                    kMergeTask, Field<Merge>(&Merge::edgeConfidenceRange, int32_t{7})),
      Option<Merge>("doSetMergeColorMethod", [] { return doSetMergeColorMethod(2); }, kMergeTask,
                    Field<Merge>(&Merge::colorMethod, int32_t{2})),
      Option<Merge>("doSetMergeStyle", [] { return doSetMergeStyle(3); }, kMergeTask,
                    Field<Merge>(&Merge::mergeStyle, int32_t{3})),
  };
  // The setup stores nearly the same fields as the sequences but not the same values. It sets
  // dontFillLargeHole to 1 and the edge range to 5, where the sequences store 0 and a range that
  // depends on the planes. It leaves fillHole and the caller's fields alone, so the expected
  // values cannot be shared with OneButtonMerge.
  Row setup = Option<Merge>("doOneButtonMergeSetup", [] { return doOneButtonMergeSetup(); }, kMergeTask,
                            All<Merge>({Field<Merge>(&Merge::removeSliver, true), Field<Merge>(&Merge::smoothSliver, false),
                                        Field<Merge>(&Merge::removeFloater, true), Field<Merge>(&Merge::fillHoleEdge, true),
                                        Field<Merge>(&Merge::dontFillLargeHole, int32_t{1}),
                                        Field<Merge>(&Merge::edgeConfidenceRange, int32_t{5}),
                                        Field<Merge>(&Merge::removeOriginal, true), Field<Merge>(&Merge::ignoreColor, int32_t{1})}));
  setup.after = [](bool found) {
    // The resolution factor lives in a kernel flag and not in the merge record, so the row's field
    // list cannot cover it and this extra check has to.
    const auto& flags = twStubKernel::Get().floatFlags;
    if (found)
      EXPECT_EQ(flags, (std::map<int, float>{{kMergeResolutionFlag, 0.6f}}));
    else
      EXPECT_TRUE(flags.empty()) << "the factor changes only with the record";
  };
  rows.push_back(setup);
  return rows;
}

TEST(AlignCommandsTest, EveryAlignmentCommandFillsTheDefaultRecordAndRequestsItsTask)
{
  for (const auto& row : AlignRows())
    CheckCommandRow<Align>(row, SeedAlign);
}

TEST(AlignCommandsTest, EveryMergeCommandFillsTheDefaultRecordAndRequestsItsTask)
{
  for (const auto& row : MergeRows())
    CheckCommandRow<Merge>(row, SeedMerge);
}

// The bool options store their argument: the true side, on records seeded
// false.
TEST(AlignCommandsTest, BoolOptionsStoreTrueOnARecordThatWasFalse)
{
  CheckCommandRow<Align>(Option<Align>("doSetICPUsingBoundaryPoint(true)",
                                       [] { return doSetICPUsingBoundaryPoint(true); }, kAlignTask,
                                       Field<Align>(&Align::useBoundaryPoint, true)),
                         [](Align& r) { SeedAlignWith(r, false); });
  CheckCommandRow<Align>(Option<Align>("doSetICPIgnoreNormal(true)", [] { return doSetICPIgnoreNormal(true); },
                                       kAlignTask, Field<Align>(&Align::ignoreNormal, true)),
                         [](Align& r) { SeedAlignWith(r, false); });
  // A function pointer and a member pointer together let one loop drive all the setters. The types
  // also demand that each setter takes a bool and that each member is a bool of the merge record.
  struct MergeBool {
    const char* name;
    bool (*set)(bool);
    bool Merge::*member;
  };
  // callerSwitch is the one bool of the seeded merge record without an entry, since it is written
  // by the second sequence and not by an option of its own.
  const MergeBool options[] = {
      {"doSetMergeVolumeAddBoxFace", doSetMergeVolumeAddBoxFace, &Merge::addBoxFace},
      {"doSetMergeVolumeRemoveSliver", doSetMergeVolumeRemoveSliver, &Merge::removeSliver},
      {"doSetMergeVolumeSmoothSliver", doSetMergeVolumeSmoothSliver, &Merge::smoothSliver},
      {"doSetMergeVolumeRemoveFloater", doSetMergeVolumeRemoveFloater, &Merge::removeFloater},
      {"doSetMergeVolumeFillHole", doSetMergeVolumeFillHole, &Merge::fillHole},
      {"doSetMergeVolumeFillHoleEdge", doSetMergeVolumeFillHoleEdge, &Merge::fillHoleEdge},
      {"doSetMergeVolumeRemoveOriginal", doSetMergeVolumeRemoveOriginal, &Merge::removeOriginal},
  };
  // The action captures the loop's option by reference. That holds because the row is built,
  // checked and dropped within this one statement; a row kept for later would refer to an entry
  // that has gone.
  for (const MergeBool& option : options)
    CheckCommandRow<Merge>(Option<Merge>(option.name, [&] { return option.set(true); }, kMergeTask,
                                         Field<Merge>(option.member, true)),
                           [](Merge& r) { SeedMergeWith(r, false); });
}

// Truncated toward zero, the whole int32 range included.
TEST(AlignCommandsTest, EdgeConfidenceRangeIsTruncatedTowardZero)
{
  // The values sit at the edges of the conversion. Rounding down would turn -2.5 into -3 and -0.99
  // into -1, so those two prove truncation. 2147483520 is the largest float below 2 to the power
  // 31, as floats there are 128 apart, and -2147483648 is exactly the smallest int32.
  const struct {
    float range;
    int32_t stored;
  } cases[] = {{7.9f, 7}, {-2.5f, -2}, {-0.99f, 0}, {0.0f, 0}, {2147483520.0f, 2147483520}, {-2147483648.0f, INT32_MIN}};
  for (const auto& c : cases) {
    // The name needs a variable of its own because the row is given only a character pointer. The
    // string has to live until the check is over.
    const std::string name = "doSetMergeVolumeEdgeConfidenceRange(" + std::to_string(c.range) + ")";
    CheckCommandRow<Merge>(Option<Merge>(name.c_str(), [&] { return doSetMergeVolumeEdgeConfidenceRange(c.range); },
                                         kMergeTask, Field<Merge>(&Merge::edgeConfidenceRange, c.stored)),
                           SeedMerge);
  }
}

// ---------------------------------------------------------------------------
// Values the merge cannot take are refused: false, and the record as it was.

class MergeOptionTest : public DefaultRecordTest<Merge> {
protected:
  MergeOptionTest() : DefaultRecordTest(kMergeTask, SeedMerge) {}
  void SetUp() override
  {
    // The base must set up first, so that the snapshot holds the state in which the test body
    // finds the record.
    DefaultRecordTest::SetUp();
    before_ = Bytes();
  }
  ::testing::AssertionResult Unchanged() { return SameBytes(Bytes(), before_); }
  // Taken once for each test and not renewed when an option succeeds. Unchanged therefore has a
  // meaning only until the first accepted value, so refused values must be tried before accepted
  // ones.
  std::vector<uint8_t> before_;
};

TEST_F(MergeOptionTest, ColourMethodAndStyleOutsideZeroToThreeAreRefused)
{
  // -1 and 4 lie just outside the accepted range and the two int limits far outside it. The second
  // loop then takes 0 and 3, the ends of the range, which shows that the limits themselves are
  // included.
  for (const int value : {-1, 4, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(value);
    EXPECT_FALSE(doSetMergeColorMethod(value));
    EXPECT_FALSE(doSetMergeStyle(value));
    EXPECT_TRUE(Unchanged());
  }
  for (const int value : {0, 3}) {
    EXPECT_TRUE(doSetMergeColorMethod(value));
    EXPECT_TRUE(doSetMergeStyle(value));
    EXPECT_EQ(defaults_.colorMethod, value);
    EXPECT_EQ(defaults_.mergeStyle, value);
  }
}

// Converting these to an integer is undefined: they are refused.
TEST_F(MergeOptionTest, EdgeConfidenceRangeThatIsNotAnInt32IsRefused)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // 2147483648 and -2147483904 are the first floats beyond the int32 range on either side; below
  // the minimum, floats are 256 apart. NaN needs its own case because it compares false with every
  // limit, so a test written as "too small or too large" would let it through.
  for (const float range : {nan, inf, -inf, 2147483648.0f, -2147483904.0f, 1e30f}) {
    SCOPED_TRACE(range);
    EXPECT_FALSE(doSetMergeVolumeEdgeConfidenceRange(range));
    EXPECT_TRUE(Unchanged());
  }
}

// The estimates and merges run with merge style 0 whatever the option said.
TEST_F(MergeOptionTest, MergeRunsResetTheStyleTheOptionStored)
{
  for (bool (*run)() : {doEstimateMeshMerge, doEstimatePointMerge, doMeshAddVirtualBoxScan, doMeshVolumetricMerge,
                        doPointVolumetricMergeStructured, doPointVolumetricMergeUnstructured}) {
    // The style has to be stored again in each turn because the run before it left 0 behind.
    // Without a fresh 2, a command that does not reset the style would pass unnoticed.
    ASSERT_TRUE(doSetMergeStyle(2));
    EXPECT_TRUE(run());
    EXPECT_EQ(defaults_.mergeStyle, 0);
  }
}

TEST(AlignFlagTest, RefreshRateSetsItsFlagWithoutARecord)
{
  twStubKernel& stub = twStubKernel::Get();
  stub.Reset();
  EXPECT_TRUE(doSetICPRefreshRate(25));
  EXPECT_EQ(stub.longFlags, (std::map<int, int>{{kRefreshRateFlag, 25}}));
  EXPECT_TRUE(stub.CallsOf("GetDefaultTaskData").empty());
  EXPECT_TRUE(doSetICPRefreshRate(-4));
  EXPECT_EQ(stub.longFlags[kRefreshRateFlag], -4);
  stub.Reset();
}

// ---------------------------------------------------------------------------
// The busy guard: while a background task or a file load runs, the guarded
// commands answer false and leave their record, operation code included,
// as it was; the estimates and the virtual box scan go ahead.

class BusyTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    twStubKernel& stub = twStubKernel::Get();
    stub.Reset();
    SeedAlign(align_);
    SeedMerge(merge_);
    stub.defaultRecords[kAlignTask] = &align_;
    stub.defaultRecords[kMergeTask] = &merge_;
    alignBefore_ = RecordImage<Align>(align_);
    mergeBefore_ = RecordImage<Merge>(merge_);
  }
  void TearDown() override { twStubKernel::Get().Reset(); }
  void Busy()
  {
    // Clearing the calls lets the checks count from zero for each command. The single 0 answers
    // one question with "still busy"; once it is used up the kernel counts as idle, which is why a
    // second try goes through.
    twStubKernel::Get().calls.clear();
    twStubKernel::Get().completeAnswers = {0};
  }
  Align align_;
  Merge merge_;
  RecordImage<Align> alignBefore_;
  RecordImage<Merge> mergeBefore_;
};

// The list mixes alignment and merge commands, and both records are compared after each one. A
// command that refuses but has already written to either record is caught, whichever task it
// belongs to.
TEST_F(BusyTest, GuardedCommandsRefuseAndKeepTheOperationCode)
{
  const struct {
    const char* name;
    bool (*call)();
  } guarded[] = {
      {"doMeshICPSetup", doMeshICPSetup},
      {"doMeshMarkerAlign", doMeshMarkerAlign},
      {"doMeshICPAlign", doMeshICPAlign},
      {"doMeshICPFinish", doMeshICPFinish},
      {"doGlobalAlign", doGlobalAlign},
      {"doGlobalAlignWithMerge", doGlobalAlignWithMerge},
      {"doRemoveSelectedICPInfo", doRemoveSelectedICPInfo},
      {"doRemoveAllICPInfo", doRemoveAllICPInfo},
      {"doMeshVolumetricMerge", doMeshVolumetricMerge},
      {"doPointVolumetricMergeStructured", doPointVolumetricMergeStructured},
      {"doPointVolumetricMergeUnstructured", doPointVolumetricMergeUnstructured},
  };
  for (const auto& command : guarded) {
    SCOPED_TRACE(command.name);
    Busy();
    EXPECT_FALSE(command.call());
    // Exactly one question shows that the guard refuses at once. A command that waited for the
    // kernel would ask again, get the idle answer and run.
    EXPECT_EQ(twStubKernel::Get().CallsOf("IsTaskComplete").size(), 1u);
    EXPECT_TRUE(twStubKernel::Get().CallsOf("OnTaskRequest").empty());
    EXPECT_EQ(align_.opCode, 99);
    EXPECT_TRUE(SameBytes(RecordImage<Align>(align_).bytes(), alignBefore_.bytes()));
    EXPECT_TRUE(SameBytes(RecordImage<Merge>(merge_).bytes(), mergeBefore_.bytes()));
    // Once the kernel is free the same command runs.
    EXPECT_TRUE(command.call());
    EXPECT_EQ(twStubKernel::Get().CallsOf("OnTaskRequest").size(), 1u);
    // The command that has just run left its operation code and fields in a record. Without a new
    // seed the next command would be compared with a record that had already changed.
    SetUp();
  }
}

TEST_F(BusyTest, EstimatesAndTheVirtualBoxScanDoNotAskWhetherTheKernelIsBusy)
{
  for (bool (*run)() : {doEstimateMeshMerge, doEstimatePointMerge, doMeshAddVirtualBoxScan}) {
    // The busy answer stays unused, because these commands never ask for it. Busy still matters
    // here: it empties the call list in each turn, so the count of one request belongs to this
    // command alone.
    Busy();
    EXPECT_TRUE(run());
    EXPECT_TRUE(twStubKernel::Get().CallsOf("IsTaskComplete").empty());
    EXPECT_EQ(twStubKernel::Get().CallsOf("OnTaskRequest").size(), 1u);
  }
}

// ---------------------------------------------------------------------------
// Sequences and waits.

class SequenceTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    twStubKernel& stub = twStubKernel::Get();
    stub.Reset();
    SeedAlign(align_);
    SeedMergeForSequences(merge_);
    stub.defaultRecords[kAlignTask] = &align_;
    stub.defaultRecords[kMergeTask] = &merge_;
    stub.defaultRecords[kScannerTask] = &scanner_;
  }
  void TearDown() override { twStubKernel::Get().Reset(); }

  // The functions called, in order, from the first that matters here.
  static std::vector<std::string> Course()
  {
    // Polls, record lookups and flag changes are left out, so a test can compare the order of
    // waits, aborts and requests as one list. A sleep carries its length in its name, for example
    // Sleep15000, which makes a wait of the wrong length fail too.
    std::vector<std::string> course;
    for (const twStubCall& call : twStubKernel::Get().calls) {
      if (call.function == "Sleep")
        course.push_back("Sleep" + std::to_string(call.value));
      else if (call.function == "OnTaskRequest" || call.function == "AbortCurrentTask")
        course.push_back(call.function);
    }
    return course;
  }
  // The kernel stays busy for `polls` polls, then is idle.
  static void BusyFor(int polls) { twStubKernel::Get().completeAnswers.assign(static_cast<size_t>(polls), 0); }

  Align align_;
  Merge merge_;
  Scanner scanner_;
};

TEST_F(SequenceTest, EdgeConfidenceRangeFollowsTheNumberOfPlanes)
{
  const struct {
    // Up to three planes give 5, four give 10, and five or more give 20. Zero, a negative count
    // and INT32_MAX are there to show that both ends stay flat.
    int32_t planes;
    int32_t range;
  } cases[] = {{-1, 5}, {0, 5}, {3, 5}, {4, 10}, {5, 20}, {6, 20}, {INT32_MAX, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE("planes " + std::to_string(c.planes));
    scanner_.numOfPlane = c.planes;
    merge_.edgeConfidenceRange = -7;
    EXPECT_TRUE(doOneButtonGlobalAlignMerge());
    EXPECT_EQ(merge_.edgeConfidenceRange, c.range);
    // The field is set to -7 again because the first sequence has just stored the right range.
    // Without this, the second sequence would pass even if it stored nothing.
    merge_.edgeConfidenceRange = -7;
    EXPECT_TRUE(doOneButtonGlobalAlignMerge2(false, 0));
    EXPECT_EQ(merge_.edgeConfidenceRange, c.range);
    EXPECT_EQ(scanner_.numOfPlane, c.planes) << "the scanner record is only read";
  }
}

// Waits until idle, requests, lets the alignment get going, and waits until
// it is over.
TEST_F(SequenceTest, FirstSequenceWaitsBeforeAndAfterItsRequest)
{
  // Two busy answers give the first two sleeps, and the idle third poll lets the request go out.
  // After the 15000 sleep, polls four and five are busy and the sixth is idle, which makes six
  // polls in all. The long sleep comes before the first poll that follows the request.
  twStubKernel::Get().completeAnswers = {0, 0, 1, 0, 0, 1};
  EXPECT_TRUE(doOneButtonGlobalAlignMerge());
  EXPECT_EQ(Course(), (std::vector<std::string>{"Sleep1000", "Sleep1000", "OnTaskRequest", "Sleep15000", "Sleep1000",
                                                "Sleep1000"}));
  EXPECT_EQ(twStubKernel::Get().polls, 6);
}

// The scan page's variant returns as soon as it has asked, with the
// alignment still running.
TEST_F(SequenceTest, SecondSequenceReturnsAfterItsRequest)
{
  BusyFor(3);
  EXPECT_TRUE(doOneButtonGlobalAlignMerge2(true, -5));
  EXPECT_EQ(Course(), (std::vector<std::string>{"Sleep1000", "Sleep1000", "Sleep1000", "OnTaskRequest"}));
  // Course leaves out polls, so this looks at the raw call list: nothing at all, not even a
  // question to the kernel, may follow the request.
  EXPECT_EQ(twStubKernel::Get().calls.back().function, "OnTaskRequest");
  EXPECT_EQ(align_.opCode, twAlignOp::kGlobalWithMerge);
  EXPECT_TRUE(merge_.callerSwitch);
  EXPECT_EQ(merge_.callerValue, -5);
  EXPECT_FALSE(merge_.fillHole) << "left as the host set it";
}

// All three records are tested before anything changes: one missing, or of
// another class, leaves every flag and record as it was.
TEST_F(SequenceTest, AMissingRecordChangesNothing)
{
  Align otherClass;
  const struct {
    const char* name;
    int task;
    twTaskData* record;
  } cases[] = {
      {"no alignment", kAlignTask, nullptr},
      {"no merge", kMergeTask, nullptr},
      {"no scanner", kScannerTask, nullptr},
      {"scanner of another class", kScannerTask, &otherClass},
  };
  for (const auto& c : cases) {
    for (const bool second : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (second ? ", second" : ", first"));
      // The turn before replaced one of the registered records, so everything is registered and
      // seeded anew. Otherwise the missing records would pile up, and a later case would no longer
      // test its own record alone.
      SetUp();
      // The last case registers an alignment record under the scanner's task. The pointer is not
      // null, so only a check of the record's class can refuse it.
      twStubKernel::Get().defaultRecords[c.task] = c.record;
      const RecordImage<Align> alignBefore(align_);
      const RecordImage<Merge> mergeBefore(merge_);
      EXPECT_FALSE(second ? doOneButtonGlobalAlignMerge2(true, 1) : doOneButtonGlobalAlignMerge());
      EXPECT_TRUE(twStubKernel::Get().longFlags.empty());
      EXPECT_TRUE(twStubKernel::Get().floatFlags.empty());
      EXPECT_TRUE(Course().empty()) << "no wait, no request";
      EXPECT_TRUE(SameBytes(RecordImage<Align>(align_).bytes(), alignBefore.bytes()));
      EXPECT_TRUE(SameBytes(RecordImage<Merge>(merge_).bytes(), mergeBefore.bytes()));
    }
  }
}

// Esc during a wait ends it: nothing more is requested, and the command
// says it did not finish.
TEST_F(SequenceTest, AbortDuringTheWaitBeforeTheRequestStopsTheSequence)
{
  for (const bool second : {false, true}) {
    SCOPED_TRACE(second ? "second" : "first");
    SetUp();
    // There are far more busy answers than the test uses, so the wait cannot end by the kernel
    // becoming idle. Only the flag raised in the poll callback can end it.
    BusyFor(1000);
    twStubKernel::Get().onPoll = [](int poll) {
      if (poll == 3)
        twStubKernel::Get().boolFlags[kAbortFlag] = 1;
    };
    EXPECT_FALSE(second ? doOneButtonGlobalAlignMerge2(false, 0) : doOneButtonGlobalAlignMerge());
    EXPECT_TRUE(twStubKernel::Get().CallsOf("OnTaskRequest").empty());
    EXPECT_EQ(twStubKernel::Get().polls, 4);
    EXPECT_EQ(align_.opCode, 99) << "the run was never set up";
  }
}

TEST_F(SequenceTest, AbortWhileTheAlignmentRunsEndsTheWaitAfterIt)
{
  BusyFor(1000);
  // Changing only the first answer lets the request go out without a sleep and leaves the other
  // 999 busy. The abort then falls in the second wait, and the six polls are one before the
  // request and five after it.
  twStubKernel::Get().completeAnswers.front() = 1;  // idle before the request
  twStubKernel::Get().onPoll = [](int poll) {
    if (poll == 5)
      twStubKernel::Get().boolFlags[kAbortFlag] = 1;
  };
  // False here does not mean that nothing was requested: the request has already gone out, as the
  // next check shows. Only the wait for its end was cut short.
  EXPECT_FALSE(doOneButtonGlobalAlignMerge());
  EXPECT_EQ(twStubKernel::Get().CallsOf("OnTaskRequest").size(), 1u);
  EXPECT_EQ(twStubKernel::Get().polls, 6);
}

// A flag left up by an earlier abort does not end a new wait: the
// sequence waits for the kernel as usual.
TEST_F(SequenceTest, AnAbortFlagAlreadyUpDoesNotEndTheWait)
{
  // The flag is raised before the command starts, not from a poll as in the two tests above. The
  // request still goes out, so what ends a wait is the flag going up while it lasts, not the flag
  // being up.
  twStubKernel::Get().boolFlags[kAbortFlag] = 1;
  BusyFor(4);
  EXPECT_TRUE(doOneButtonGlobalAlignMerge2(false, 0));
  EXPECT_EQ(twStubKernel::Get().CallsOf("OnTaskRequest").size(), 1u);
}

TEST_F(SequenceTest, AbortLastAbortsWaitsForTheKernelThenUndoes)
{
  BusyFor(2);
  EXPECT_TRUE(doMeshICPAbortLast());
  // The order matters: the abort comes first so that the kernel can become free, and the undo is
  // requested only after the poll that finds it idle. Two busy answers give the two sleeps in
  // between.
  EXPECT_EQ(Course(), (std::vector<std::string>{"AbortCurrentTask", "Sleep1000", "Sleep1000", "OnTaskRequest"}));
  EXPECT_EQ(align_.opCode, twAlignOp::kUndoLast);
  EXPECT_EQ(twStubKernel::Get().CallsOf("OnTaskRequest")[0].value, 1) << "with redraw";
}

// Its own abort raises the flag that ends an open-ended wait, so the wait
// is bounded instead: a kernel that does not come free gets no undo.
TEST_F(SequenceTest, AbortLastGivesUpAfterSixtyPolls)
{
  BusyFor(1000);
  EXPECT_FALSE(doMeshICPAbortLast());
  EXPECT_EQ(twStubKernel::Get().polls, 60);
  // A sleep follows every busy poll, the last one included, so giving up takes 60 sleeps of 1000
  // and not 59.
  EXPECT_EQ(twStubKernel::Get().Sleeps(), std::vector<int>(60, 1000));
  EXPECT_TRUE(twStubKernel::Get().CallsOf("OnTaskRequest").empty());
  EXPECT_EQ(align_.opCode, 99);

  SetUp();
  BusyFor(59);
  EXPECT_TRUE(doMeshICPAbortLast()) << "free at the sixtieth poll";
}

}  // namespace
