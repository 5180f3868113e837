// The point-cloud commands on the stand-in kernel.  The expected tables are
// written from the command descriptions: task, record class, new or default
// record, operation code, fields, flag.  The clipping-box commands read the
// box widget's box from an analytic-surface manager that a small
// application and database manager hand out behind twApi_GetApp.

#include "DefaultRecordTest.h"
#include "FakeKernel.h"
#include "FamilyRows.h"
#include "StubKernelTest.h"
#include "twAnalyticSurfaceMgr.h"
#include "twNeutralAnalyticSurfaceMgr.h"
#include "twNeutralObjectMgr.h"
#include "twTaskApi.h"
#include "twTaskDataBoxWidgetEditor.h"
#include "twTaskDataPointCloudCopy.h"
#include "twTaskDataPointCloudDelete.h"
#include "twTaskDataPointCloudFromMesh.h"
#include "twTaskDataPointCloudMerge.h"
#include "twTaskDataPointCloudSelection.h"
#include "twTaskDataPointCloudTriangulate.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace {

using familyrows::Field;
using familyrows::Fields;
using familyrows::kKeep;
using familyrows::kNoRedraw;
using familyrows::kRedraw;
using familyrows::Option;
using familyrows::SeedHeader;

// ---------------------------------------------------------------------------
// Selection (0x1001): the selection mode on the default record; the
// operation code stays, for the interactive shapes.

using CloudSelection = twTaskDataPointCloudSelection;

// Holds one point rather than none, so a command that emptied the lasso would leave a record that
// differs from the seed.
const std::vector<twVec2f> kSomeLasso = {{1.0f, 2.0f}};

// The seeded mode 77 lies outside the modes 7 to 16 that the rows expect, so a command that stored
// nothing cannot pass by chance. The shape fields get odd values too, which makes an unwanted
// write to the rectangle, radius or lasso visible.
void SeedCloudSelection(CloudSelection& r)
{
  SeedHeader(r);
  r.selectionMode = 77;
  r.x0 = 1.5;
  r.y0 = 2.5;
  r.x1 = 3.5;
  r.y1 = 4.5;
  r.unread[0] = r.unread[1] = r.unread[2] = -1.0;
  r.radius = 9.0f;
  r.unreadWord = 5;
  r.lasso = kSomeLasso;
  r.unreadWords[0] = r.unreadWords[1] = 6;
}

// Builds the row that all the selection commands share: a run on the default record, marked by
// false, with a redraw. kKeep in place of an operation code means the seeded code has to survive,
// and the mode is the one field expected to change.
CommandRow<CloudSelection> SelectionRow(const char* name, bool (*command)(), int32_t mode)
{
  return familyrows::Run<CloudSelection>(name, command, CloudSelection::kTaskId, false, kKeep, kRedraw,
                                         Field<CloudSelection>(&CloudSelection::selectionMode, mode));
}

TEST(PointCloudCommandsTest, SelectionsSetTheModeAndKeepTheShape)
{
  // The modes run from 7 to 14 and then jump to 16; no row here expects 15. The modes are
  // therefore written out and not derived from a row's position.
  const std::vector<CommandRow<CloudSelection>> rows = {
      SelectionRow("doClearCloudSelection", doClearCloudSelection, 7),
      SelectionRow("doClearPointSelection", doClearPointSelection, 8),
      SelectionRow("doInverseSelectCloud", doInverseSelectCloud, 9),
      SelectionRow("doInversePointSelect", doInversePointSelect, 10),
      SelectionRow("doSeedFillCloudOnAlignPartner", doSeedFillCloudOnAlignPartner, 11),
      SelectionRow("doSelectAllVisibleCloud", doSelectAllVisibleCloud, 12),
      SelectionRow("doSelecAllLockedCloud", doSelecAllLockedCloud, 13),
      SelectionRow("doVisiblePointSelect", doVisiblePointSelect, 14),
      SelectionRow("doSkipPointSelectOnVisibleCloud", doSkipPointSelectOnVisibleCloud, 16),
  };
  for (const auto& row : rows)
    CheckCommandRow<CloudSelection>(row, SeedCloudSelection);
}

// ---------------------------------------------------------------------------
// Deletion (0x1002), copy (0x100C) and merge (0x1004) on their default
// records.

using CloudDelete = twTaskDataPointCloudDelete;
using CloudCopy = twTaskDataPointCloudCopy;
using CloudMerge = twTaskDataPointCloudMerge;

// Neither deletion row lists a field, so the index 41 set here has to come through unchanged.
void SeedCloudDelete(CloudDelete& r)
{
  SeedHeader(r);
  r.objectIndex = 41;
}
void SeedCloudCopy(CloudCopy& r) { SeedHeader(r); }
void SeedCloudMerge(CloudMerge& r)
{
  SeedHeader(r);
  // Starts as false because the option row switches it on; seeded as true, a setter that did
  // nothing would still match.
  r.removeOriginal = false;
}

TEST(PointCloudCommandsTest, DeletionCopyAndMerge)
{
  // Both commands share one task and record class and differ in the operation code alone: 0
  // deletes the selected clouds, 2 the selected points.
  for (const auto& row : std::vector<CommandRow<CloudDelete>>{
           familyrows::Run<CloudDelete>("doDeleteSelectedCloud", doDeleteSelectedCloud, 0x1002, false, 0, kRedraw),
           familyrows::Run<CloudDelete>("doDeleteSelectedPoint", doDeleteSelectedPoint, 0x1002, false, 2, kRedraw),
       })
    CheckCommandRow<CloudDelete>(row, SeedCloudDelete);
  // Copying and cutting are one task as well, told apart by operation code 0 for the copy and 1
  // for the cut.
  for (const auto& row : std::vector<CommandRow<CloudCopy>>{
           familyrows::Run<CloudCopy>("doCopyCloudByPointSelection", doCopyCloudByPointSelection, 0x100C, false, 0,
                                      kRedraw),
           familyrows::Run<CloudCopy>("doCutCloudByPointSelection", doCutCloudByPointSelection, 0x100C, false, 1,
                                      kRedraw),
       })
    CheckCommandRow<CloudCopy>(row, SeedCloudCopy);
  // The setter takes an argument, so a lambda binds it to true and gives the row a call without
  // parameters. The merge itself keeps the seeded operation code, unlike the deletion and copy
  // runs, which set their own.
  for (const auto& row : std::vector<CommandRow<CloudMerge>>{
           Option<CloudMerge>("doSetMergeRemoveOriginal", [] { return doSetMergeRemoveOriginal(true); }, 0x1004,
                              Field<CloudMerge>(&CloudMerge::removeOriginal, true)),
           familyrows::Run<CloudMerge>("doMergeCloud", doMergeCloud, 0x1004, false, kKeep, kRedraw),
       })
    CheckCommandRow<CloudMerge>(row, SeedCloudMerge);
}

// ---------------------------------------------------------------------------
// Triangulation (0x1F03): runs and options on the default record.

using Triangulate = twTaskDataPointCloudTriangulate;

// Values no command writes; every switch off, so that turning one on shows.
void SeedTriangulate(Triangulate& r)
{
  SeedHeader(r);
  // The source starts at 55 because the run rows expect 1 or 0 to be stored; a seed of either
  // value would hide a run that forgot to set it.
  r.source = 55;
  // Has to differ from each value in the option table, including 0, so that a name which matches
  // nothing can be told from one that stores 0.
  r.option = 56;
  r.transform.m[3] = 7.0;
  r.offset = {1.0, 2.0, 3.0};
  r.objectIndex = 57;
  r.retryLoop = 58;
  r.maxEdgeLength = 59.5f;
  r.unnamedAngle = 60.5f;
  r.guessEdgeLength = r.unnamedSwitch1 = r.reverseNormal = r.unnamedSwitch2 = false;
  r.unnamedCounts[0] = r.unnamedCounts[1] = 61;
  r.unnamedValues[0] = r.unnamedValues[1] = 62.5f;
  r.smoothZLoop = 63;
  r.unnamedLoop = 64;
  r.unnamedLimit = 65.5f;
  // Each of the three weights gets its own number, so a write to the wrong element, or to all of
  // them, does not match the expected record.
  r.smoothZWeight[0] = 66.5f;
  r.smoothZWeight[1] = 67.5f;
  r.smoothZWeight[2] = 68.5f;
  r.deleteBadFace = false;
  r.badFaceAngle = 69.5f;
  r.badFaceAspect = 70.5f;
  r.unnamedRatio = 71.5f;
  r.deleteFloater = r.fillSmallHole = r.fillLargestHoleExceptN = r.smoothHole = r.deleteOriginal = false;
  r.fillSmallHoleSize = 72;
  r.fillLargestHoleExceptNSize = 73;
  r.smoothHoleLoop = 74;
}

// T is deduced from both the member and the value, so the two types must agree exactly. That is
// why the rows write int32_t{10} and 2.25f: a plain 2.25 is a double and would not compile against
// a float member.
template <class T>
Fields<Triangulate> Tri(T Triangulate::*member, T value)
{
  return Field<Triangulate>(member, value);
}

TEST(PointCloudCommandsTest, TriangulationRunsAndOptions)
{
  // Fixes the record class and task id for the option rows, leaving the name, the call and the
  // expected change. The callable and the expectation are taken by value and moved on into the
  // row.
  const auto option = [](const char* name, std::function<bool()> call, Fields<Triangulate> kept) {
    return Option<Triangulate>(name, std::move(call), Triangulate::kTaskId, std::move(kept));
  };
  // The three runs differ in two places. Source is 1 for the selected cloud and 0 for the selected
  // points, while the operation code is 0 for triangulating and 2 for computing normals. None of
  // them asks for a redraw. The smoothing-weight row cannot use Tri, because it changes one
  // element of an array: SetElement puts 0.75 at index 1 and leaves indices 0 and 2 at their
  // seeds.
  const std::vector<CommandRow<Triangulate>> rows = {
      familyrows::Run<Triangulate>("doTriangulateSelectedCloud", doTriangulateSelectedCloud, Triangulate::kTaskId,
                                   false, 0, kNoRedraw, Tri(&Triangulate::source, int32_t{1})),
      familyrows::Run<Triangulate>("doTriangulateSelectedPoint", doTriangulateSelectedPoint, Triangulate::kTaskId,
                                   false, 0, kNoRedraw, Tri(&Triangulate::source, int32_t{0})),
      familyrows::Run<Triangulate>("doComputeNormalOnSelectedCloud", doComputeNormalOnSelectedCloud,
                                   Triangulate::kTaskId, false, 2, kNoRedraw, Tri(&Triangulate::source, int32_t{1})),
      option("doSetTriangulationOption", [] { return doSetTriangulationOption(L"eXZPlaneDelaunay"); },
             Tri(&Triangulate::option, int32_t{10})),
      option("doSetTriangulationRetryLoop", [] { return doSetTriangulationRetryLoop(6); },
             Tri(&Triangulate::retryLoop, int32_t{6})),
      option("doSetTriangulationMaxEdgeLength", [] { return doSetTriangulationMaxEdgeLength(2.25f); },
             Tri(&Triangulate::maxEdgeLength, 2.25f)),
      option("doSetTriangulationGuessEdgeLength", [] { return doSetTriangulationGuessEdgeLength(true); },
             Tri(&Triangulate::guessEdgeLength, true)),
      option("doSetTriangulationReverseNormal", [] { return doSetTriangulationReverseNormal(true); },
             Tri(&Triangulate::reverseNormal, true)),
      option("doSetTriangulationSmoothZLoop", [] { return doSetTriangulationSmoothZLoop(4); },
             Tri(&Triangulate::smoothZLoop, int32_t{4})),
      option("doSetTriangulationSmoothZWeight", [] { return doSetTriangulationSmoothZWeight(1, 0.75f); },
             [](RecordImage<Triangulate>& e) { e.SetElement(&Triangulate::smoothZWeight, 1, 0.75f); }),
      option("doSetTriangulationDeleteBadFace", [] { return doSetTriangulationDeleteBadFace(true); },
             Tri(&Triangulate::deleteBadFace, true)),
      option("doSetTriangulationBadFaceAngle", [] { return doSetTriangulationBadFaceAngle(80.0f); },
             Tri(&Triangulate::badFaceAngle, 80.0f)),
      option("doSetTriangulationBadFaceAspect", [] { return doSetTriangulationBadFaceAspect(12.5f); },
             Tri(&Triangulate::badFaceAspect, 12.5f)),
      option("doSetTriangulationDeleteFloater", [] { return doSetTriangulationDeleteFloater(true); },
             Tri(&Triangulate::deleteFloater, true)),
      option("doSetTriangulationFillSmallHole", [] { return doSetTriangulationFillSmallHole(true); },
             Tri(&Triangulate::fillSmallHole, true)),
      option("doSetTriangulationFillSmallHoleSize", [] { return doSetTriangulationFillSmallHoleSize(9); },
             Tri(&Triangulate::fillSmallHoleSize, int32_t{9})),
      option("doSetTriangulationFillLargestHoleExceptN",
             [] { return doSetTriangulationFillLargestHoleExceptN(true); },
             Tri(&Triangulate::fillLargestHoleExceptN, true)),
      option("doSetTriangulationFillLargestHoleExceptNSize",
             [] { return doSetTriangulationFillLargestHoleExceptNSize(3); },
             Tri(&Triangulate::fillLargestHoleExceptNSize, int32_t{3})),
      option("doSetTriangulationSmoothHole", [] { return doSetTriangulationSmoothHole(true); },
             Tri(&Triangulate::smoothHole, true)),
      option("doSetTriangulationSmoothHoleLoop", [] { return doSetTriangulationSmoothHoleLoop(8); },
             Tri(&Triangulate::smoothHoleLoop, int32_t{8})),
      option("doSetTriangulationDeleteOriginal", [] { return doSetTriangulationDeleteOriginal(true); },
             Tri(&Triangulate::deleteOriginal, true)),
  };
  for (const auto& row : rows)
    CheckCommandRow<Triangulate>(row, SeedTriangulate);
}

// The structure option by name: each name of the table stores its value;
// a name is compared whole and case-sensitive, so anything else, the empty
// name included, leaves the option as it was and still answers true.  No
// name at all is refused.
class TriangulationOptionTest : public DefaultRecordTest<Triangulate> {
protected:
  // Hands the base class the task id and the seeding function, so each test works on a default
  // record whose starting contents are known.
  TriangulationOptionTest() : DefaultRecordTest(Triangulate::kTaskId, SeedTriangulate) {}
};

TEST_F(TriangulationOptionTest, EachNameStoresItsValueAndNothingElseMatches)
{
  // When stored is false the value is not used; the zeros in those rows are only fillers.
  struct Case {
    const wchar_t* name;
    bool stored;
    int32_t value;
  };
  // The values have gaps (0, 5, 7, 8, 10 and so on), so a name's position in the table cannot
  // stand in for its value. The rows that must not match are near misses: wrong case, a trailing
  // space, a name cut short, a name with one letter more, and a name that belongs to the mesh
  // sampling option.
  const std::vector<Case> cases = {
      {L"eScreenSpaceDelaunay", true, 0},
      {L"eWeaklyOrderedPointCloud", true, 5},
      {L"ePointCloudUVMapped", true, 7},
      {L"eXYPlaneDelaunay", true, 8},
      {L"eXZPlaneDelaunay", true, 10},
      {L"eYZPlaneDelaunay", true, 12},
      {L"eStructuredPointCloud", true, 14},
      {L"eStructuredSparsePointCloud", true, 16},
      {L"exzplanedelaunay", false, 0},
      {L"eXZPlaneDelaunay ", false, 0},
      {L"eXZPlane", false, 0},
      {L"eStructuredPointCloudX", false, 0},
      {L"", false, 0},
      // Not representable in 8-bit text under the C locale: compared as it
      // comes, it is simply another name.
      {L"eXZPlaneDelaunay\u00e9", false, 0},
      {L"eMeshToPointCloud", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    // Puts the option back to 56 before each name. Without this, a value stored by the previous
    // case would still be there and could hide a failure in the next one.
    Reseed();
    // Worked out after the reseed and before the call, since Bytes reads the record as it stands.
    // For eXZPlaneDelaunay the expected image is the seeded record with 10 in the option; for a
    // miss it is the seeded record itself. Comparing the whole image also catches writes to other
    // fields.
    const std::vector<uint8_t> expected = c.stored ? With(&defaults_.option, &c.value, sizeof c.value) : Bytes();
    EXPECT_TRUE(doSetTriangulationOption(c.name));
    EXPECT_TRUE(SameBytes(Bytes(), expected));
  }
  EXPECT_TRUE(stub().CallsOf("OnTaskRequest").empty()) << "an option runs nothing";
  // The setter writes into the default record in place, so it neither takes nor gives up a
  // reference and deletes nothing.
  EXPECT_EQ(ledger_.addRefs + ledger_.releases + ledger_.deletes, 0);
}

TEST_F(TriangulationOptionTest, NoNameIsRefusedAndTheOptionStays)
{
  // Stores 12 first, so the refusal below is checked against an option that a command has set, not
  // just against the seed. The snapshot has to come after this call.
  ASSERT_TRUE(doSetTriangulationOption(L"eYZPlaneDelaunay"));
  const std::vector<uint8_t> before = Bytes();
  EXPECT_FALSE(doSetTriangulationOption(nullptr));
  EXPECT_TRUE(SameBytes(Bytes(), before));
}

// One weight of three: indices 0 to 2 each set their own element; any
// other index is refused without the record being asked for.
TEST_F(TriangulationOptionTest, SmoothingWeightsByIndex)
{
  for (int index = 0; index < 3; ++index) {
    SCOPED_TRACE(index);
    Reseed();
    // Gives 0.25, 0.5 and 0.75 for indices 0, 1 and 2. These are exact in binary and differ from
    // the seeds 66.5 to 68.5, so the byte comparison needs no tolerance.
    const float weight = 0.25f * static_cast<float>(index + 1);
    const std::vector<uint8_t> expected = With(&defaults_.smoothZWeight[index], &weight, sizeof weight);
    EXPECT_TRUE(doSetTriangulationSmoothZWeight(index, weight));
    EXPECT_TRUE(SameBytes(Bytes(), expected));
  }
  // -1 and 3 sit just outside the valid range on either side; 1 << 20 is far beyond it.
  for (const int index : {-1, 3, 4, 1 << 20}) {
    SCOPED_TRACE(index);
    Reseed();
    // Cleared after the reseed, so that the log checked at the end of the round holds only what
    // the command itself asked for.
    stub().calls.clear();
    const std::vector<uint8_t> before = Bytes();
    EXPECT_FALSE(doSetTriangulationSmoothZWeight(index, 9.0f));
    EXPECT_TRUE(SameBytes(Bytes(), before));
    EXPECT_TRUE(stub().calls.empty()) << "refused before the record is asked for";
  }
}

TEST_F(TriangulationOptionTest, WithoutTheTaskOrWithAnotherRecordTheOptionsAnswerFalse)
{
  // With its record in place, an unknown name answers true; here it has to answer false. The
  // result therefore tells whether the record was found, not whether the name matched.
  CheckRefusedWithoutItsRecord([] {
    EXPECT_FALSE(doSetTriangulationOption(L"eXYPlaneDelaunay"));
    EXPECT_FALSE(doSetTriangulationOption(L"unknown"));
    EXPECT_FALSE(doSetTriangulationSmoothZWeight(0, 1.0f));
  });
}

// ---------------------------------------------------------------------------
// Mesh to point cloud (0x1F04).

using FromMesh = twTaskDataPointCloudFromMesh;
constexpr int kFromMeshTask = 0x1F04;

// Scope and sampling method start at 31 and 32 because the run and the option row both expect 0 to
// be stored, which a seed of zero would not show.
void SeedFromMesh(FromMesh& r)
{
  SeedHeader(r);
  r.scope = 31;
  r.samplingMethod = 32;
  r.minDistance = 33.5f;
  r.maxDistance = 34.5f;
  r.zDistance = 35.5f;
}

TEST(PointCloudCommandsTest, MeshToPointCloudRunAndOptions)
{
  // The conversion run sets the scope to 0 along with operation code 0, while each option changes
  // a single field. The z distance is given as -0.125 and expected back unchanged, so a negative
  // value is neither refused nor clamped.
  const std::vector<CommandRow<FromMesh>> rows = {
      familyrows::Run<FromMesh>("doConvertMeshToPointCloud", doConvertMeshToPointCloud, kFromMeshTask, false, 0,
                                kNoRedraw, Field<FromMesh>(&FromMesh::scope, int32_t{0})),
      Option<FromMesh>("doSetConvertMeshToPointCloudOption",
                       [] { return doSetConvertMeshToPointCloudOption(L"eMeshToPointCloud"); }, kFromMeshTask,
                       Field<FromMesh>(&FromMesh::samplingMethod, int32_t{0})),
      Option<FromMesh>("doSetMeshToPointCloudMinDist", [] { return doSetMeshToPointCloudMinDist(0.5f); },
                       kFromMeshTask, Field<FromMesh>(&FromMesh::minDistance, 0.5f)),
      Option<FromMesh>("doSetMeshToPointCloudMaxDist", [] { return doSetMeshToPointCloudMaxDist(4.0f); },
                       kFromMeshTask, Field<FromMesh>(&FromMesh::maxDistance, 4.0f)),
      Option<FromMesh>("doSetMeshToPointCloudZDist", [] { return doSetMeshToPointCloudZDist(-0.125f); },
                       kFromMeshTask, Field<FromMesh>(&FromMesh::zDistance, -0.125f)),
  };
  for (const auto& row : rows)
    CheckCommandRow<FromMesh>(row, SeedFromMesh);
}

class SamplingOptionTest : public DefaultRecordTest<FromMesh> {
protected:
  // Same arrangement as the triangulation fixture, bound to the mesh conversion's task and seed.
  SamplingOptionTest() : DefaultRecordTest(kFromMeshTask, SeedFromMesh) {}
};

TEST_F(SamplingOptionTest, EachNameStoresItsValueAndNothingElseMatches)
{
  struct Case {
    const wchar_t* name;
    bool stored;
    int32_t value;
  };
  // eMeshToPointCloud is the beginning of both longer names, so matching by prefix would store the
  // wrong value. eMeshToPointCloudDither begins two valid names yet is none itself.
  // eXYPlaneDelaunay is valid for the triangulation option but not for this one.
  const std::vector<Case> cases = {
      {L"eMeshToPointCloud", true, 0},
      {L"eMeshToPointCloudDitherConst", true, 1},
      {L"eMeshToPointCloudDitherVariable", true, 2},
      {L"eMeshToPointCloudDither", false, 0},
      {L"EMESHTOPOINTCLOUD", false, 0},
      {L"eXYPlaneDelaunay", false, 0},
      {L"", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    Reseed();
    // The first row stores 0 over the seeded 32, which keeps a stored zero distinct from a name
    // that matched nothing.
    const std::vector<uint8_t> expected =
        c.stored ? With(&defaults_.samplingMethod, &c.value, sizeof c.value) : Bytes();
    EXPECT_TRUE(doSetConvertMeshToPointCloudOption(c.name));
    EXPECT_TRUE(SameBytes(Bytes(), expected));
  }
  // The last name in the table matches nothing, so the record still holds its seed here. The
  // missing name has to be refused and leave it that way.
  const std::vector<uint8_t> before = Bytes();
  EXPECT_FALSE(doSetConvertMeshToPointCloudOption(nullptr));
  EXPECT_TRUE(SameBytes(Bytes(), before));
  CheckRefusedWithoutItsRecord([] { EXPECT_FALSE(doSetConvertMeshToPointCloudOption(L"eMeshToPointCloud")); });
}

// ---------------------------------------------------------------------------
// Clipping boxes: the box widget editor (0xE004) on a new record, and the
// kernel flags filled from the box widget's box.

using BoxEditor = twTaskDataBoxWidgetEditor;

// The minimum lies below the maximum on each axis, so the seed is a proper box with a volume, and
// all six coordinates differ.
void SeedBoxEditor(BoxEditor& r)
{
  SeedHeader(r);
  r.boxFlag = 21;
  r.position = {1.0, 2.0, 3.0};
  r.box.min = {-1.0, -2.0, -3.0};
  r.box.max = {4.0, 5.0, 6.0};
}

TEST(PointCloudCommandsTest, TheClippingBoxIsResetFromTheEditorsBox)
{
  // The true marks a new record, where the other runs in these tables pass false for the default
  // one. The row expects operation code 0, a redraw and no particular field.
  CheckCommandRow<BoxEditor>(familyrows::Run<BoxEditor>("doResetCloudClippingBox", doResetCloudClippingBox, 0xE004,
                                                        true, 0, kRedraw),
                             SeedBoxEditor);
}

// This flag holds the id of a box, not the box itself; the commands have to look that id up in the
// analytic-surface manager.
constexpr int kSharedClipBox = 0x27008;
// Each clipping box is kept as two separate three-float flags, one per corner, so setting a whole
// box takes two writes.
constexpr int kGlobalMin = 0x65004, kGlobalMax = 0x65005, kInputMin = 0x65006, kInputMax = 0x65007;
using Corner = std::array<float, 3>;

// An analytic-surface manager that keeps boxes and nothing else.
class BoxAnalyticMgr : public twNeutralObjectMgr, public twNeutralAnalyticSurfaceMgr {
public:
  // Filled and emptied directly by the tests; an id without an entry is what makes a box missing.
  std::map<int, twBox3d> boxes;
  bool HasBox(int id) override { return boxes.count(id) != 0; }
  // An unknown id gives an empty box and not an error, so a caller has to ask HasBox or check the
  // result for emptiness. The lookup uses find because operator[] would add an entry, and HasBox
  // would then answer true for that id. This override would hide any other GetBox overloads of the
  // base class, hence the using declaration after it.
  twBox3d GetBox(int id) override
  {
    const auto it = boxes.find(id);
    return it == boxes.end() ? twBox3d(twBox3f()) : it->second;
  }
  using twAnalyticSurfaceMgr::GetBox;
};

// Hands out whatever pointer the test has put in and does not own it. Null, the starting value,
// plays the part of a database manager without an analytic-surface manager.
class AnalyticDataBaseMgr : public FakeDataBaseMgr {
public:
  twAnalyticSurfaceMgr* analytic = nullptr;
  twAnalyticSurfaceMgr* GetAnalyticSurfaceMgr() override { return analytic; }
};

// The kernel's clip flags as they start (nothing clipped), a box under the
// id the shared clip box flag names, and an application whose database
// manager hands out the manager.
class ClippingBoxTest : public StubKernelTest {
protected:
  static constexpr int kBoxId = 0x250007;

  // Also called by a test at the start of each of its cases, so it has to restore everything such
  // a case may change: the application, both manager pointers, the box id in the flag and the box
  // itself.
  void SetUp() override
  {
    StubKernelTest::SetUp();
    // Links the chain the commands follow: the kernel's application, its database manager, the
    // analytic-surface manager, and there the box whose id is in the shared flag.
    app_.dataBaseMgr = &database_;
    database_.analytic = &analytic_;
    stub().app = &app_;
    // An unusual number, so that the test can recognise it again in the recorded GetApp call.
    stub().appType = 999;
    stub().longFlags[kSharedClipBox] = kBoxId;
    stub().vec3fFlags[kGlobalMin] = stub().vec3fFlags[kInputMin] = {-1e20f, -1e20f, -1e20f};
    stub().vec3fFlags[kGlobalMax] = stub().vec3fFlags[kInputMax] = {1e20f, 1e20f, 1e20f};
    twBox3d box;
    // The box is in doubles while the flags hold floats. 0.1 has no exact form in either type, so
    // it shows that the component is narrowed; the other coordinates convert exactly.
    box.min = {-1.25, 0.1, 2.0};
    box.max = {3.5, 4.75, 1e3};
    analytic_.boxes[kBoxId] = box;
    // Taken last, once the four corner flags are set, because the tests compare against this copy
    // and restore from it.
    flagsBefore_ = stub().vec3fFlags;
  }

  std::map<int, Corner> flagsBefore_;
  // The fakes are members because SetUp links them by raw pointer; they have to live as long as
  // the test body that uses those links.
  FakeApp app_;
  AnalyticDataBaseMgr database_;
  BoxAnalyticMgr analytic_;
};

TEST_F(ClippingBoxTest, TheBoxWidgetsBoxBecomesTheGlobalOrTheInputBox)
{
  struct Case {
    const char* name;
    bool (*command)();
    int minFlag, maxFlag;
  };
  const std::vector<Case> cases = {
      {"doSetGlobalClippingBox", doSetGlobalClippingBox, kGlobalMin, kGlobalMax},
      {"doSetInputClippingBox", doSetInputClippingBox, kInputMin, kInputMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second command must not start from the first one's result, and its GetApp call must be
    // the only one in the log, or the count of one below would fail.
    stub().vec3fFlags = flagsBefore_;
    stub().calls.clear();
    ASSERT_TRUE(c.command());
    // Starts from all the flags, so the comparison also proves that setting the global box leaves
    // the input box alone, and the other way round.
    std::map<int, Corner> expected = flagsBefore_;
    // Each component narrowed to float.
    expected[c.minFlag] = {-1.25f, static_cast<float>(0.1), 2.0f};
    expected[c.maxFlag] = {3.5f, 4.75f, 1000.0f};
    EXPECT_EQ(stub().vec3fFlags, expected);
    // The application of the kernel's own type, through the database
    // manager; no task is asked for.
    const auto apps = stub().CallsOf("GetApp");
    // Asserted, not just expected, because the next check reads the first element and would run
    // off an empty list.
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].id, 999);
    EXPECT_TRUE(stub().CallsOf("GetDefaultTaskData").empty());
    EXPECT_TRUE(stub().CallsOf("OnTaskRequest").empty());
  }
}

// Without an analytic-surface manager, or without a box under the id, the
// commands answer false and the flags stay: the empty box that stands for
// a missing one would clip every point away.
TEST_F(ClippingBoxTest, WithoutTheBoxTheFlagsStay)
{
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  // Each entry breaks one link of the lookup. Moving the id by one leaves a box in the manager but
  // none under that id, while clearing the map leaves no box at all. In the last entry HasBox
  // answers true and yet the box is empty, so asking HasBox alone is not enough for the commands.
  const std::vector<Case> cases = {
      {"no application", [&] { stub().app = nullptr; }},
      {"no database manager", [&] { app_.dataBaseMgr = nullptr; }},
      {"no analytic-surface manager", [&] { database_.analytic = nullptr; }},
      {"no box under the id", [&] { stub().longFlags[kSharedClipBox] = kBoxId + 1; }},
      {"no box at all", [&] { analytic_.boxes.clear(); }},
      {"an empty box kept under the id", [&] { analytic_.boxes[kBoxId] = twBox3d(twBox3f()); }},
  };
  for (const Case& c : cases) {
    for (bool (*command)() : {doSetGlobalClippingBox, doSetInputClippingBox}) {
      SCOPED_TRACE(c.name);
      // Rebuilds the whole chain, which the previous case left broken, and must run before arrange
      // or it would undo the break being tested.
      SetUp();
      c.arrange();
      EXPECT_FALSE(command());
      EXPECT_EQ(stub().vec3fFlags, flagsBefore_);
      // Equal flags alone would not reveal a write that put the same values back, so the log must
      // show that no write was made.
      EXPECT_TRUE(stub().CallsOf("SetVec3fFlag").empty());
    }
  }
}

// One component of a corner of the input box; the other components and
// the other corner stay.  An axis other than 0, 1 or 2 is refused and the
// flag is not even rewritten.
TEST_F(ClippingBoxTest, OneComponentOfAnInputCorner)
{
  // All six numbers are different, so a component written to the wrong axis or the wrong corner
  // shows up.
  stub().vec3fFlags[kInputMin] = {1.0f, 2.0f, 3.0f};
  stub().vec3fFlags[kInputMax] = {4.0f, 6.0f, 8.0f};
  struct Case {
    bool minimum;
    int axis;
    float value;
    // Both corners as they should be afterwards, including the one the command does not touch.
    Corner min, max;
  };
  // In the first case the maximum (4, 6, 8) gets 5 on axis 1 and becomes (4, 5, 8). The zero in
  // the third case is an ordinary value to store, and 1e20 in the last one opens that side of the
  // box again.
  const std::vector<Case> cases = {
      {false, 1, 5.0f, {1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 8.0f}},
      {true, 0, -7.5f, {-7.5f, 2.0f, 3.0f}, {4.0f, 6.0f, 8.0f}},
      {true, 2, 0.0f, {1.0f, 2.0f, 0.0f}, {4.0f, 6.0f, 8.0f}},
      {false, 0, 1e20f, {1.0f, 2.0f, 3.0f}, {1e20f, 6.0f, 8.0f}},
  };
  const std::map<int, Corner> start = stub().vec3fFlags;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.minimum ? "minimum" : "maximum") << " axis " << c.axis);
    // Each case changes the starting corners and not the result of the case before it.
    stub().vec3fFlags = start;
    EXPECT_TRUE(doSetInputClippingBoxComponent(c.minimum, c.axis, c.value));
    std::map<int, Corner> expected = start;
    expected[kInputMin] = c.min;
    expected[kInputMax] = c.max;
    EXPECT_EQ(stub().vec3fFlags, expected);
  }
  // Changing one component means reading the corner and writing it back. The empty log shows that
  // the axis is checked ahead of both, for either corner.
  for (const int axis : {-1, 3, 100}) {
    for (const bool minimum : {true, false}) {
      SCOPED_TRACE(testing::Message() << "axis " << axis);
      stub().vec3fFlags = start;
      stub().calls.clear();
      EXPECT_FALSE(doSetInputClippingBoxComponent(minimum, axis, 5.0f));
      EXPECT_EQ(stub().vec3fFlags, start);
      EXPECT_TRUE(stub().calls.empty()) << "nothing read, nothing written";
    }
  }
}

}  // namespace
