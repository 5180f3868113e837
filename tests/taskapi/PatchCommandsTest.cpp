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

using namespace familyrows;

// ---------------------------------------------------------------------------
// Patch editor (0x6003), stitching (0x6005), curve fitting (0x500C)

using Editor = twTaskDataPatchEditor;
constexpr int kEditorTask = 0x6003;

void SeedEditor(Editor& r)
{
  SeedHeader(r);
  r.patchCommand = 77;
  r.fitMode = 88;
  r.uValue = -1.5f;
  r.vValue = -2.5f;
  r.rValue = -3.5f;
  r.uCount = 91;
  r.vCount = 92;
  r.gridOffset = -9.25f;
}

Fields<Editor> Command(int32_t code) { return Field<Editor>(&Editor::patchCommand, code); }
Fields<Editor> Fit(int32_t mode) { return Field<Editor>(&Editor::fitMode, mode); }

Fields<Editor> UVR(float u, float v, float r, int32_t uCount, int32_t vCount)
{
  return All<Editor>({Field<Editor>(&Editor::uValue, u), Field<Editor>(&Editor::vValue, v),
                      Field<Editor>(&Editor::rValue, r), Field<Editor>(&Editor::uCount, uCount),
                      Field<Editor>(&Editor::vCount, vCount)});
}

TEST(PatchCommandsTest, PatchEditorCommandsAndOptions)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<CommandRow<Editor>> rows = {
      familyrows::Run<Editor>("doSetNURBSCvDegreeFitCoons", doSetNURBSCvDegreeFitCoons, kEditorTask, true, 1, kRedraw,
                  All<Editor>({Fit(1), Command(4114)})),
      familyrows::Run<Editor>("doSetNURBSIsoResolution", doSetNURBSIsoResolution, kEditorTask, true, 1, kRedraw, Command(4109)),
      familyrows::Run<Editor>("doSetNURBSCvDegree", doSetNURBSCvDegree, kEditorTask, true, 1, kRedraw, Command(4114)),
      // The second name of the same command.
      familyrows::Run<Editor>("doSetSelectedPatchUVNumCVandDegree", doSetSelectedPatchUVNumCVandDegree, kEditorTask, true, 1,
                  kRedraw, Command(4114)),
      familyrows::Run<Editor>("doRebuildNURBS", doRebuildNURBS, kEditorTask, true, 0, kRedraw, Command(4119)),
      familyrows::Run<Editor>("doResetNURBS", doResetNURBS, kEditorTask, false, 0, kRedraw, Command(4098)),
      familyrows::Run<Editor>("doSetSelectedPatchUVIsoByValue", doSetSelectedPatchUVIsoByValue, kEditorTask, true, 1, kRedraw,
                  Command(4109)),
      familyrows::Run<Editor>("doBindPatchToTexture", doBindPatchToTexture, kEditorTask, true, kKeep, kRedraw, Command(4120)),
      familyrows::Run<Editor>("doOffsetGrid", doOffsetGrid, kEditorTask, true, kKeep, kRedraw, Command(4121)),
      Option<Editor>("doSetOffsetGridValue", [] { return doSetOffsetGridValue(2.75f); }, kEditorTask,
                     Field<Editor>(&Editor::gridOffset, 2.75f)),
      Option<Editor>("doSetFitGridBilinear", doSetFitGridBilinear, kEditorTask, Fit(1)),
      Option<Editor>("doSetFitGridAsCV", doSetFitGridAsCV, kEditorTask, Fit(10)),
      Option<Editor>("doSetFitGridLeaseSquare", doSetFitGridLeaseSquare, kEditorTask, Fit(7)),
      Option<Editor>("doSetFitGridInterpolate", doSetFitGridInterpolate, kEditorTask, Fit(6)),
      // The third argument is not read: whatever it holds, the record ends
      // the same.
      Option<Editor>("doSetNURBSPatchUVR", [] { return doSetNURBSPatchUVR(0.25f, 0.75f, 5.0f, 12.0f, 6, 7); },
                     kEditorTask, UVR(0.25f, 0.75f, 12.0f, 6, 7)),
      Option<Editor>("doSetNURBSPatchUVR(third nan)", [=] { return doSetNURBSPatchUVR(0.25f, 0.75f, nan, 12.0f, 6, 7); },
                     kEditorTask, UVR(0.25f, 0.75f, 12.0f, 6, 7)),
      Option<Editor>("doSetNURBSPatchUVR(negative)", [] { return doSetNURBSPatchUVR(-1.0f, 2.0f, -7.0f, 0.0f, -1, 0); },
                     kEditorTask, UVR(-1.0f, 2.0f, 0.0f, -1, 0)),
  };
  for (const auto& row : rows)
    CheckCommandRow<Editor>(row, SeedEditor);
}

TEST(PatchCommandsTest, StitchingAndCurveFitting)
{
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
      r.numCV = 33;
    });
}

// ---------------------------------------------------------------------------
// Grids: the grid editor (0x6008), deletion (0x6001), subdivision (0x6002),
// merging (0x6009)

using Grid = twTaskDataGridEditor;
constexpr int kGridTask = 0x6008;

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
  r.relaxCheckValidFace = r.relaxCheckNormal = r.uSwitch = r.vSwitch = true;
}

CommandRow<Grid> GridRun(const char* name, bool (*command)(), int32_t code, int op = 1)
{
  return familyrows::Run<Grid>(name, command, kGridTask, true, op, kRedraw, Field<Grid>(&Grid::gridCommand, code));
}

TEST(PatchCommandsTest, GridOptionsStayInTheDefaultRecordAndGridCommandsRunNewRecords)
{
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
  for (const auto& row : rows)
    CheckCommandRow<Grid>(row, SeedGridOn);
}

TEST(PatchCommandsTest, GridDeletionSubdivisionAndMerging)
{
  CheckCommandRow<twTaskDataPatchDelete>(
      familyrows::Run<twTaskDataPatchDelete>("doDeleteGrid", doDeleteGrid, 0x6001, true, 1, kRedraw),
      [](twTaskDataPatchDelete& r) {
        SeedHeader(r);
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

using Maps = twTaskDataPatchMapCreator;
constexpr int kMapsTask = 0x6004;

// Every switch off and odd sizes; the texts hold a marker in every unit, so
// that a copy that writes past its terminator shows.
void SeedMaps(Maps& r)
{
  SeedHeader(r);
  r.texture = r.displacement = r.normal = r.bump = false;
  r.signedError = r.unsignedError = r.dump = false;
  r.width = 11;
  r.height = 12;
  std::fill(std::begin(r.outputFolder), std::end(r.outputFolder), u'#');
  std::fill(std::begin(r.baseName), std::end(r.baseName), u'$');
}

TEST(PatchCommandsTest, PatchMapOptionsStayInTheDefaultRecordAndTheMapsRunOnTheWorker)
{
  const std::vector<CommandRow<Maps>> rows = {
      Option<Maps>("doSetPatchMapDump", [] { return doSetPatchMapDump(true); }, kMapsTask, Field<Maps>(&Maps::dump, true)),
      Option<Maps>("doSetPatchMapWidth", [] { return doSetPatchMapWidth(2048); }, kMapsTask,
                   Field<Maps>(&Maps::width, int32_t{2048})),
      Option<Maps>("doSetPatchMapHeight", [] { return doSetPatchMapHeight(512); }, kMapsTask,
                   Field<Maps>(&Maps::height, int32_t{512})),
      Option<Maps>("doSetPatchMapTexture", [] { return doSetPatchMapTexture(true); }, kMapsTask,
                   Field<Maps>(&Maps::texture, true)),
      Option<Maps>("doSetPatchMapDisplacement", [] { return doSetPatchMapDisplacement(true); }, kMapsTask,
                   Field<Maps>(&Maps::displacement, true)),
      Option<Maps>("doSetPatchMapBump", [] { return doSetPatchMapBump(true); }, kMapsTask, Field<Maps>(&Maps::bump, true)),
      Option<Maps>("doSetPatchMapNormal", [] { return doSetPatchMapNormal(true); }, kMapsTask,
                   Field<Maps>(&Maps::normal, true)),
      Option<Maps>("doSetPatchMapSignedError", [] { return doSetPatchMapSignedError(true); }, kMapsTask,
                   Field<Maps>(&Maps::signedError, true)),
      Option<Maps>("doSetPatchMapUnsignedError", [] { return doSetPatchMapUnsignedError(true); }, kMapsTask,
                   Field<Maps>(&Maps::unsignedError, true)),
      familyrows::Run<Maps>("doCreatePatchMaps", doCreatePatchMaps, kMapsTask, true, kKeep, kRedraw,
                Field<Maps>(&twTaskData::runMode, int32_t{1})),
  };
  for (const auto& row : rows)
    CheckCommandRow<Maps>(row, SeedMaps);
}

// The two text options copy into fixed UTF-16 arrays, which a row's field
// setter cannot name; their cases compare the record's bytes here, with the
// same three kernels that CheckCommandRow uses.
class PatchMapTextTest : public DefaultRecordTest<Maps> {
protected:
  PatchMapTextTest() : DefaultRecordTest(kMapsTask, SeedMaps) {}

  // The record's bytes with `units` and a terminating zero at the start of
  // `field`; every unit after the terminator as it was.
  std::vector<uint8_t> WithText(const char16_t* field, const std::u16string& units) const
  {
    return With(field, units.c_str(), (units.size() + 1) * sizeof(char16_t));
  }
};

TEST_F(PatchMapTextTest, EachTextGoesToItsOwnArrayTerminated)
{
  std::vector<uint8_t> expected = WithText(defaults_.outputFolder, u"/scans/maps");
  ASSERT_TRUE(doSetPatchMapPath(L"/scans/maps"));
  EXPECT_TRUE(SameBytes(Bytes(), expected)) << "only the folder's units and its terminator";
  expected = WithText(defaults_.baseName, u"vase");
  ASSERT_TRUE(doSetPatchMapName(L"vase"));
  EXPECT_TRUE(SameBytes(Bytes(), expected)) << "only the name's units and its terminator";
  // A shorter text ends at its own terminator, whatever the longer one
  // left behind it.
  ASSERT_TRUE(doSetPatchMapPath(L"/x"));
  EXPECT_EQ(std::u16string(defaults_.outputFolder), u"/x");
  ASSERT_TRUE(doSetPatchMapName(L""));
  EXPECT_EQ(defaults_.baseName[0], u'\0');
  EXPECT_TRUE(twStubKernel::Get().CallsOf("OnTaskRequest").empty()) << "options run nothing";
  EXPECT_EQ(ledger_.addRefs + ledger_.releases + ledger_.deletes, 0) << "a default record is never held";
}

// A text fits when its UTF-16 length is below the array: 1023 units of
// folder and 255 of name, counted in UTF-16 units, so a character outside
// the basic plane takes two.  A longer text is refused whole, not cut.
TEST_F(PatchMapTextTest, ATextFitsWhenItsUtf16LengthIsBelowTheArray)
{
  CheckTextRule("folder", doSetPatchMapPath, defaults_.outputFolder);
  CheckTextRule("name", doSetPatchMapName, defaults_.baseName);}

TEST_F(PatchMapTextTest, NoTextIsRefusedAndTheStoredOneStays)
{
  ASSERT_TRUE(doSetPatchMapPath(L"/kept"));
  ASSERT_TRUE(doSetPatchMapName(L"kept"));
  const std::vector<uint8_t> before = Bytes();
  EXPECT_FALSE(doSetPatchMapPath(nullptr));
  EXPECT_FALSE(doSetPatchMapName(nullptr));
  EXPECT_TRUE(SameBytes(Bytes(), before));
}

TEST_F(PatchMapTextTest, WithoutTheTaskOrWithAnotherRecordItAnswersFalse)
{
  CheckRefusedWithoutItsRecord([] {
    EXPECT_FALSE(doSetPatchMapPath(L"/maps"));
    EXPECT_FALSE(doSetPatchMapName(L"maps"));
  });
}

}  // namespace
