// The patch and grid commands on the stand-in kernel.  The expected tables
// are written from the command descriptions: task, record class, new or
// default record, operation code, fields, flag.

#include "DefaultRecordTest.h"
#include "FamilyRows.h"
#include "twTaskApi.h"
#include "twTaskDataFitNURBSCurveToPolyLine.h"
#include "twTaskDataGridEditor.h"
#include "twTaskDataGridMerger.h"
#include "twTaskDataPatchDelete.h"
#include "twTaskDataPatchEditor.h"
#include "twTaskDataPatchMapCreator.h"
#include "twTaskDataPatchStitcher.h"
#include "twTaskDataPatchSubdivide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <string>

namespace {

using familyrows::All;
using familyrows::Field;
using familyrows::Fields;
using familyrows::kKeep;
using familyrows::kNoRedraw;
using familyrows::kRedraw;
using familyrows::Option;
using familyrows::SeedHeader;

// ---------------------------------------------------------------------------
// Patch editor (0x6003), stitching (0x6005), curve fitting (0x500C)

using PatchEditor = twTaskDataPatchEditor;

// Each seed value differs from every value the table below expects for the same field: the codes
// run from 4098 to 4121 and the fit modes are 1, 6, 7 and 10, against 77 and 88 here. A command
// that stores nothing therefore cannot leave the expected value by chance. Keep that gap when
// adding a row or changing a seed.
void SeedEditor(PatchEditor& r)
{
  SeedHeader(r);
  r.patchCommand = 77;
  r.fitMode = 88;
  // The fractions are exact in binary, so the seeded floats can be compared without rounding
  // trouble. None of them equals a value that a row stores.
  r.uValue = -1.5f;
  r.vValue = -2.5f;
  r.rValue = -3.5f;
  r.uCount = 91;
  r.vCount = 92;
  r.gridOffset = -9.25f;
}

Fields<PatchEditor> Command(int32_t code) { return Field<PatchEditor>(&PatchEditor::patchCommand, code); }
Fields<PatchEditor> FitMode(int32_t mode) { return Field<PatchEditor>(&PatchEditor::fitMode, mode); }

// Builds the expectation for doSetNURBSPatchUVR, which takes six arguments of which five reach the
// record. For the call (0.25, 0.75, 5, 12, 6, 7) the row passes 0.25, 0.75, 12, 6 and 7: the 5 is
// dropped, and the fourth argument lands in rValue.
Fields<PatchEditor> UVR(float u, float v, float r, int32_t uCount, int32_t vCount)
{
  // A row takes a single Fields value, so the five one-field expectations are joined into one
  // here.
  return All<PatchEditor>({Field<PatchEditor>(&PatchEditor::uValue, u), Field<PatchEditor>(&PatchEditor::vValue, v),
                           Field<PatchEditor>(&PatchEditor::rValue, r), Field<PatchEditor>(&PatchEditor::uCount, uCount),
                           Field<PatchEditor>(&PatchEditor::vCount, vCount)});
}

// Run rows are told apart mainly by the code in patchCommand, option rows by the one setting they
// store. Two commands may share a code: 4109 and 4114 each appear under more than one name.
// doSetNURBSCvDegreeFitCoons also sends 4114, and differs from doSetNURBSCvDegree by setting
// fitMode to 1, the same mode that doSetFitGridBilinear stores.
TEST(PatchCommandsTest, PatchEditorCommandsAndOptions)
{
  // Arithmetic on a NaN gives a NaN again, so a third argument that was added into one of the
  // stored floats could not leave 0.25, 0.75 or 12 there. An ordinary number might slip through
  // such a mistake.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The true or false after the task id tells a new record from the default one; doResetNURBS is
  // the one run row here that expects the default record. Commands with arguments are wrapped in
  // lambdas, so that every row holds a call without arguments. The NaN row has to capture, because
  // a const float local cannot be used inside a lambda's body otherwise.
  const std::vector<CommandRow<PatchEditor>> rows = {
      familyrows::Run<PatchEditor>("doSetNURBSCvDegreeFitCoons", doSetNURBSCvDegreeFitCoons, PatchEditor::kTaskId, true,
                                   1, kRedraw, All<PatchEditor>({FitMode(1), Command(4114)})),
      familyrows::Run<PatchEditor>("doSetNURBSIsoResolution", doSetNURBSIsoResolution, PatchEditor::kTaskId, true, 1,
                                   kRedraw, Command(4109)),
      familyrows::Run<PatchEditor>("doSetNURBSCvDegree", doSetNURBSCvDegree, PatchEditor::kTaskId, true, 1, kRedraw,
                                   Command(4114)),
      // The second name of the same command.
      familyrows::Run<PatchEditor>("doSetSelectedPatchUVNumCVandDegree", doSetSelectedPatchUVNumCVandDegree,
                                   PatchEditor::kTaskId, true, 1, kRedraw, Command(4114)),
      familyrows::Run<PatchEditor>("doRebuildNURBS", doRebuildNURBS, PatchEditor::kTaskId, true, 0, kRedraw,
                                   Command(4119)),
      familyrows::Run<PatchEditor>("doResetNURBS", doResetNURBS, PatchEditor::kTaskId, false, 0, kRedraw,
                                   Command(4098)),
      familyrows::Run<PatchEditor>("doSetSelectedPatchUVIsoByValue", doSetSelectedPatchUVIsoByValue,
                                   PatchEditor::kTaskId, true, 1, kRedraw, Command(4109)),
      familyrows::Run<PatchEditor>("doBindPatchToTexture", doBindPatchToTexture, PatchEditor::kTaskId, true, kKeep,
                                   kRedraw, Command(4120)),
      familyrows::Run<PatchEditor>("doOffsetGrid", doOffsetGrid, PatchEditor::kTaskId, true, kKeep, kRedraw,
                                   Command(4121)),
      Option<PatchEditor>("doSetOffsetGridValue", [] { return doSetOffsetGridValue(2.75f); }, PatchEditor::kTaskId,
                          Field<PatchEditor>(&PatchEditor::gridOffset, 2.75f)),
      Option<PatchEditor>("doSetFitGridBilinear", doSetFitGridBilinear, PatchEditor::kTaskId, FitMode(1)),
      Option<PatchEditor>("doSetFitGridAsCV", doSetFitGridAsCV, PatchEditor::kTaskId, FitMode(10)),
      Option<PatchEditor>("doSetFitGridLeaseSquare", doSetFitGridLeaseSquare, PatchEditor::kTaskId, FitMode(7)),
      Option<PatchEditor>("doSetFitGridInterpolate", doSetFitGridInterpolate, PatchEditor::kTaskId, FitMode(6)),
      // The third argument is not read: whatever it holds, the record ends
      // the same.
      Option<PatchEditor>("doSetNURBSPatchUVR", [] { return doSetNURBSPatchUVR(0.25f, 0.75f, 5.0f, 12.0f, 6, 7); },
                          PatchEditor::kTaskId, UVR(0.25f, 0.75f, 12.0f, 6, 7)),
      Option<PatchEditor>("doSetNURBSPatchUVR(third nan)",
                          [=] { return doSetNURBSPatchUVR(0.25f, 0.75f, nan, 12.0f, 6, 7); }, PatchEditor::kTaskId,
                          UVR(0.25f, 0.75f, 12.0f, 6, 7)),
      Option<PatchEditor>("doSetNURBSPatchUVR(negative)",
                          [] { return doSetNURBSPatchUVR(-1.0f, 2.0f, -7.0f, 0.0f, -1, 0); }, PatchEditor::kTaskId,
                          UVR(-1.0f, 2.0f, 0.0f, -1, 0)),
  };
  // The seeder is handed over rather than called here, which leaves it to the check to decide when
  // a record is filled.
  for (const auto& row : rows)
    CheckCommandRow<PatchEditor>(row, SeedEditor);
}

// The three curve runs expect the default record, and that is also where doSetNURBSCurveFitNumCV
// stores its count, so a count set earlier is in the record they run. They share task 0x500C and
// are told apart by operation codes 5, 4 and 6 alone.
TEST(PatchCommandsTest, StitchingAndCurveFitting)
{
  // The row lists no fields of its own, so the seeder fills just the header.
  CheckCommandRow<twTaskDataPatchStitcher>(
      familyrows::Run<twTaskDataPatchStitcher>("doStitchNURBSToMesh", doStitchNURBSToMesh, 0x6005, true, 0, kRedraw),
      [](twTaskDataPatchStitcher& r) { SeedHeader(r); });

  using CurveFit = twTaskDataFitNURBSCurveToPolyLine;
  const std::vector<CommandRow<CurveFit>> rows = {
      Option<CurveFit>("doSetNURBSCurveFitNumCV", [] { return doSetNURBSCurveFitNumCV(12); }, 0x500C,
                       Field<CurveFit>(&CurveFit::numCV, int32_t{12})),
      familyrows::Run<CurveFit>("doNURBSCurveFitNumCVBasedOnLength", doNURBSCurveFitNumCVBasedOnLength, 0x500C, false, 5, kRedraw),
      familyrows::Run<CurveFit>("doCurveNumCVBasedOnLengthReference", doCurveNumCVBasedOnLengthReference, 0x500C, false, 4,
                    kRedraw),
      familyrows::Run<CurveFit>("doUpdateCurveNumCV", doUpdateCurveNumCV, 0x500C, false, 6, kRedraw),
  };
  for (const auto& row : rows)
    CheckCommandRow<CurveFit>(row, [](CurveFit& r) {
      SeedHeader(r);
      // 33 is unlike the 12 that the option row stores, so a setter that did nothing would leave a
      // visible difference.
      r.numCV = 33;
    });
}

// ---------------------------------------------------------------------------
// Grids: the grid editor (0x6008), deletion (0x6001), subdivision (0x6002),
// merging (0x6009)

using Grid = twTaskDataGridEditor;
// Written as a number instead of being read from the record class, so the expected id does not
// follow if the class's own constant is changed.
constexpr int kGridTask = 0x6008;

// The four switches start off because the rows that use this seed turn them on; a stored true then
// has to change the record. The numbers 66, 55 and 44 differ from each other and from the 20, 8
// and -2 that the options store, so a value put in the wrong field shows as well.
void SeedGrid(Grid& r)
{
  SeedHeader(r);
  r.gridCommand = 77;
  r.relaxLoopCount = 66;
  r.relaxCheckValidFace = false;
  r.relaxCheckNormal = false;
  r.uResolution = 55;
  r.vResolution = 44;
  r.uSwitch = false;
  r.vSwitch = false;
}

void SeedGridOn(Grid& r)
{
  SeedGrid(r);
  // This has to come after SeedGrid, which would otherwise set the four switches back to false.
  r.relaxCheckValidFace = r.relaxCheckNormal = r.uSwitch = r.vSwitch = true;
}

// Holds what the grid runs have in common: the grid task, a new record and a redraw. The operation
// code defaults to 1, and doInverseLockGridRes is the one row that passes something else. A
// command that needs arguments or uses the default record does not fit this helper.
CommandRow<Grid> GridRun(const char* name, bool (*command)(), int32_t code, int op = 1)
{
  return familyrows::Run<Grid>(name, command, kGridTask, true, op, kRedraw, Field<Grid>(&Grid::gridCommand, code));
}

// With the task, record and flag alike, gridCommand is what separates one grid command from
// another, such as 4107 for doLockGridRes and 4108 for doUnlockGridRes; no code appears twice in
// this table. The codes have meaning only together with the task id: 4114 is
// doSetGridResolutionSub here but doSetNURBSCvDegree in the patch editor.
TEST(PatchCommandsTest, GridOptionsStayInTheDefaultRecordAndGridCommandsRunNewRecords)
{
  // The -2 for doSetGridVRes is deliberate in effect: the row expects a negative resolution to be
  // stored as given, neither clamped nor refused.
  const std::vector<CommandRow<Grid>> rows = {
      Option<Grid>("doSetGridU", [] { return doSetGridU(true); }, kGridTask, Field<Grid>(&Grid::uSwitch, true)),
      Option<Grid>("doSetGridV", [] { return doSetGridV(true); }, kGridTask, Field<Grid>(&Grid::vSwitch, true)),
      Option<Grid>("doSetGridURes", [] { return doSetGridURes(8); }, kGridTask,
                   Field<Grid>(&Grid::uResolution, int32_t{8})),
      Option<Grid>("doSetGridVRes", [] { return doSetGridVRes(-2); }, kGridTask,
                   Field<Grid>(&Grid::vResolution, int32_t{-2})),
      Option<Grid>("doSetGridRelaxCheckNormal", [] { return doSetGridRelaxCheckNormal(true); }, kGridTask,
                   Field<Grid>(&Grid::relaxCheckNormal, true)),
      Option<Grid>("doSetGridRelaxCheckValidFace", [] { return doSetGridRelaxCheckValidFace(true); }, kGridTask,
                   Field<Grid>(&Grid::relaxCheckValidFace, true)),
      Option<Grid>("doSetGridRelaxLoopCount", [] { return doSetGridRelaxLoopCount(20); }, kGridTask,
                   Field<Grid>(&Grid::relaxLoopCount, int32_t{20})),
      GridRun("doSetGridResolutionByValue", doSetGridResolutionByValue, 4110),
      GridRun("doSetGridResolutionBouble", doSetGridResolutionBouble, 4111),
      GridRun("doSetGridResolutionHalf", doSetGridResolutionHalf, 4112),
      GridRun("doSetGridResolutionAdd", doSetGridResolutionAdd, 4113),
      GridRun("doSetGridResolutionSub", doSetGridResolutionSub, 4114),
      GridRun("doResetGrid", doResetGrid, 4096),
      GridRun("doUpdateGrid", doUpdateGrid, 4099),
      GridRun("doRotateGrid", doRotateGrid, 4101),
      GridRun("doSyncGrid", doSyncGrid, 4102),
      GridRun("doLockGridPoint", doLockGridPoint, 4105),
      GridRun("doUnlockGridPoint", doUnlockGridPoint, 4106),
      GridRun("doLockGridRes", doLockGridRes, 4107),
      GridRun("doUnlockGridRes", doUnlockGridRes, 4108),
      GridRun("doInverseLockGridRes", doInverseLockGridRes, 4109, kKeep),
      GridRun("doEvenGridResAverage", doEvenGridResAverage, 4116),
      GridRun("doEvenGridResMax", doEvenGridResMax, 4117),
      GridRun("doEvenGridResMin", doEvenGridResMin, 4118),
      GridRun("doPropagateGridRes", doPropagateGridRes, 4119),
      GridRun("doSyncGridTJoint", doSyncGridTJoint, 4120),
      GridRun("doPropagateGridTJoint", doPropagateGridTJoint, 4121),
      GridRun("doRelaxGrid", doRelaxGrid, 12289),
      GridRun("doRelaxGridBoundary", doRelaxGridBoundary, 12290),
  };
  for (const auto& row : rows)
    CheckCommandRow<Grid>(row, SeedGrid);
}

TEST(PatchCommandsTest, GridSwitchesAlsoTurnOff)
{
  const std::vector<CommandRow<Grid>> rows = {
      Option<Grid>("doSetGridU(false)", [] { return doSetGridU(false); }, kGridTask, Field<Grid>(&Grid::uSwitch, false)),
      Option<Grid>("doSetGridV(false)", [] { return doSetGridV(false); }, kGridTask, Field<Grid>(&Grid::vSwitch, false)),
      Option<Grid>("doSetGridRelaxCheckNormal(false)", [] { return doSetGridRelaxCheckNormal(false); }, kGridTask,
                   Field<Grid>(&Grid::relaxCheckNormal, false)),
      Option<Grid>("doSetGridRelaxCheckValidFace(false)", [] { return doSetGridRelaxCheckValidFace(false); },
                   kGridTask, Field<Grid>(&Grid::relaxCheckValidFace, false)),
  };
  // The seed with the switches on is essential here. Starting from SeedGrid, the switches would
  // already be false and these rows would pass even if the setters stored nothing.
  for (const auto& row : rows)
    CheckCommandRow<Grid>(row, SeedGridOn);
}

// Three record classes with one command each, and they differ in more than the task id. Deletion
// expects a new record, while subdivision and merging expect the default one. Merging is also the
// only command in these tables that expects kNoRedraw.
TEST(PatchCommandsTest, GridDeletionSubdivisionAndMerging)
{
  CheckCommandRow<twTaskDataPatchDelete>(
      familyrows::Run<twTaskDataPatchDelete>("doDeleteGrid", doDeleteGrid, 0x6001, true, 1, kRedraw),
      [](twTaskDataPatchDelete& r) {
        SeedHeader(r);
        // The row names no field, so objectIndex is not among the values that doDeleteGrid is
        // expected to set.
        r.objectIndex = 21;
      });
  CheckCommandRow<twTaskDataPatchSubdivide>(
      familyrows::Run<twTaskDataPatchSubdivide>("doSubdivideGrid", doSubdivideGrid, 0x6002, false, kKeep, kRedraw),
      [](twTaskDataPatchSubdivide& r) { SeedHeader(r); });
  CheckCommandRow<twTaskDataGridMerger>(
      familyrows::Run<twTaskDataGridMerger>("doCreateCmeahFromGrid", doCreateCmeahFromGrid, 0x6009, false, 0, kNoRedraw),
      [](twTaskDataGridMerger& r) { SeedHeader(r); });
}

// ---------------------------------------------------------------------------
// Patch maps (0x6004)

using PatchMaps = twTaskDataPatchMapCreator;

// Every switch off and odd sizes; the texts hold a marker in every unit, so
// that a copy that writes past its terminator shows.
void SeedPatchMaps(PatchMaps& r)
{
  SeedHeader(r);
  r.texture = r.displacement = r.normal = r.bump = false;
  r.signedError = r.unsignedError = r.dump = false;
  // Width and height differ from each other as well as from the 2048 and 512 stored later, so
  // swapped fields would show.
  r.width = 11;
  r.height = 12;
  // The fill covers the last unit too, so after seeding neither array has a terminating zero. Do
  // not read one as a string before an option has stored a text in it. The two markers differ, and
  // neither occurs in the texts used below.
  std::fill(std::begin(r.outputFolder), std::end(r.outputFolder), u'#');
  std::fill(std::begin(r.baseName), std::end(r.baseName), u'$');
}

// Each option row turns on one switch or sets one size from a seed where all switches are off, so
// a setter wired to a neighbouring switch is caught. The closing row expects doCreatePatchMaps to
// use a new record with runMode 1; runMode belongs to the base twTaskData, and its member pointer
// converts to the derived class.
TEST(PatchCommandsTest, PatchMapOptionsStayInTheDefaultRecordAndTheMapsRunOnTheWorker)
{
  const std::vector<CommandRow<PatchMaps>> rows = {
      Option<PatchMaps>("doSetPatchMapDump", [] { return doSetPatchMapDump(true); }, PatchMaps::kTaskId,
                        Field<PatchMaps>(&PatchMaps::dump, true)),
      Option<PatchMaps>("doSetPatchMapWidth", [] { return doSetPatchMapWidth(2048); }, PatchMaps::kTaskId,
                        Field<PatchMaps>(&PatchMaps::width, int32_t{2048})),
      Option<PatchMaps>("doSetPatchMapHeight", [] { return doSetPatchMapHeight(512); }, PatchMaps::kTaskId,
                        Field<PatchMaps>(&PatchMaps::height, int32_t{512})),
      Option<PatchMaps>("doSetPatchMapTexture", [] { return doSetPatchMapTexture(true); }, PatchMaps::kTaskId,
                        Field<PatchMaps>(&PatchMaps::texture, true)),
      Option<PatchMaps>("doSetPatchMapDisplacement", [] { return doSetPatchMapDisplacement(true); }, PatchMaps::kTaskId,
                        Field<PatchMaps>(&PatchMaps::displacement, true)),
      Option<PatchMaps>("doSetPatchMapBump", [] { return doSetPatchMapBump(true); }, PatchMaps::kTaskId,
                        Field<PatchMaps>(&PatchMaps::bump, true)),
      Option<PatchMaps>("doSetPatchMapNormal", [] { return doSetPatchMapNormal(true); }, PatchMaps::kTaskId,
                        Field<PatchMaps>(&PatchMaps::normal, true)),
      Option<PatchMaps>("doSetPatchMapSignedError", [] { return doSetPatchMapSignedError(true); }, PatchMaps::kTaskId,
                        Field<PatchMaps>(&PatchMaps::signedError, true)),
      Option<PatchMaps>("doSetPatchMapUnsignedError", [] { return doSetPatchMapUnsignedError(true); },
                        PatchMaps::kTaskId, Field<PatchMaps>(&PatchMaps::unsignedError, true)),
      familyrows::Run<PatchMaps>("doCreatePatchMaps", doCreatePatchMaps, PatchMaps::kTaskId, true, kKeep, kRedraw,
                                 Field<PatchMaps>(&twTaskData::runMode, int32_t{1})),
  };
  for (const auto& row : rows)
    CheckCommandRow<PatchMaps>(row, SeedPatchMaps);
}

// The two text options copy into fixed UTF-16 arrays, which a row's field
// setter cannot name; their cases compare the record's bytes here, with the
// same three kernels that CheckCommandRow uses.
class PatchMapTextTest : public DefaultRecordTest<PatchMaps> {
protected:
  // GoogleTest builds a fresh fixture for each test, so this hands over the task id and the seeder
  // anew every time, and no test relies on texts stored by another.
  PatchMapTextTest() : DefaultRecordTest(PatchMaps::kTaskId, SeedPatchMaps) {}

  // The record's bytes with `units` and a terminating zero at the start of
  // `field`; every unit after the terminator as it was.
  std::vector<uint8_t> WithText(const char16_t* field, const std::u16string& units) const
  {
    // The length is in bytes and counts the terminator, which c_str() guarantees after the last
    // unit. For "vase" that is (4 + 1) * 2 = 10 bytes.
    return With(field, units.c_str(), (units.size() + 1) * sizeof(char16_t));
  }
};

TEST_F(PatchMapTextTest, EachTextGoesToItsOwnArrayTerminated)
{
  // The expectation is built before the call, while the array still holds its markers. Built
  // afterwards, it would start from whatever the call had written and hide a stray write.
  std::vector<uint8_t> expected = WithText(defaults_.outputFolder, u"/scans/maps");
  // The options take wide text, whose unit size depends on the platform, while the record holds
  // UTF-16; the expected text is therefore a u"" literal. ASSERT ends the test on a refusal, since
  // the comparisons after it would mean nothing.
  ASSERT_TRUE(doSetPatchMapPath(L"/scans/maps"));
  EXPECT_TRUE(SameBytes(Bytes(), expected)) << "only the folder's units and its terminator";
  // Rebuilt from the record as it stands now, so it already contains the folder. The comparison
  // then also proves that storing the name leaves the folder alone.
  expected = WithText(defaults_.baseName, u"vase");
  ASSERT_TRUE(doSetPatchMapName(L"vase"));
  EXPECT_TRUE(SameBytes(Bytes(), expected)) << "only the name's units and its terminator";
  // A shorter text ends at its own terminator, whatever the longer one
  // left behind it.
  ASSERT_TRUE(doSetPatchMapPath(L"/x"));
  // The string constructor reads up to the first zero, so this fails if the new terminator is
  // missing at index 2 and the tail of "/scans/maps" joins on.
  EXPECT_EQ(std::u16string(defaults_.outputFolder), u"/x");
  // An empty text is accepted and clears the name, unlike a null pointer, which is refused.
  ASSERT_TRUE(doSetPatchMapName(L""));
  EXPECT_EQ(defaults_.baseName[0], u'\0');
  // Asked once at the end, so it covers all four stores above.
  EXPECT_TRUE(twStubKernel::Get().CallsOf("OnTaskRequest").empty()) << "options run nothing";
  EXPECT_EQ(ledger_.addRefs + ledger_.releases + ledger_.deletes, 0) << "a default record is never held";
}

// A text fits when its UTF-16 length is below the array: 1023 units of
// folder and 255 of name, counted in UTF-16 units, so a character outside
// the basic plane takes two.  A longer text is refused whole, not cut.
TEST_F(PatchMapTextTest, ATextFitsWhenItsUtf16LengthIsBelowTheArray)
{
  // Both options go through the same check, each with its own array. For the name, 253 basic
  // characters and one outside the basic plane make 255 units and fit; 254 and one make 256 and
  // are refused.
  CheckTextRule("folder", doSetPatchMapPath, defaults_.outputFolder);
  CheckTextRule("name", doSetPatchMapName, defaults_.baseName);}

TEST_F(PatchMapTextTest, NoTextIsRefusedAndTheStoredOneStays)
{
  // Real texts are stored first, so that a null which cleared or shortened them would change the
  // bytes.
  ASSERT_TRUE(doSetPatchMapPath(L"/kept"));
  ASSERT_TRUE(doSetPatchMapName(L"kept"));
  // The copy covers the whole record, not just the two texts, so a refused call that touched any
  // other field would fail the comparison too.
  const std::vector<uint8_t> before = Bytes();
  EXPECT_FALSE(doSetPatchMapPath(nullptr));
  EXPECT_FALSE(doSetPatchMapName(nullptr));
  EXPECT_TRUE(SameBytes(Bytes(), before));
}

TEST_F(PatchMapTextTest, WithoutTheTaskOrWithAnotherRecordItAnswersFalse)
{
  // Both texts are short and valid, so a false answer cannot come from the length or null rules.
  // EXPECT is used so that the name option is still tried when the folder option fails; ASSERT
  // would leave the lambda at once.
  CheckRefusedWithoutItsRecord([] {
    EXPECT_FALSE(doSetPatchMapPath(L"/maps"));
    EXPECT_FALSE(doSetPatchMapName(L"maps"));
  });
}

}  // namespace
