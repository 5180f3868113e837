// The face and edge selection and face editing commands on the stand-in
// kernel.  The expected tables are written from the command descriptions:
// task, record class, new or default record, operation code, fields, flag.

#include "DefaultRecordTest.h"
#include "FamilyRows.h"
#include "twTaskApi.h"
#include "twTaskDataCopyMesh.h"
#include "twTaskDataDeleteMesh.h"
#include "twTaskDataMeshEdgeFeatureSelect.h"
#include "twTaskDataMeshFaceFeatureSelect.h"
#include "twTaskDataMeshQuadEditor.h"
#include "twTaskDataMeshSelection.h"
#include "twTaskDataReverseOrientation.h"
#include "twTaskDataSculptMesh.h"
#include "twTaskDataSmoothMesh.h"
#include "twTaskDataSubdivideMesh.h"
#include "twTaskDataTagEditor.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using familyrows::All;
using familyrows::Field;
using familyrows::kNoRedraw;
using familyrows::kRedraw;
using familyrows::Option;
using familyrows::SeedHeader;
using twTypeCode::kMeshes;

// ---------------------------------------------------------------------------
// Face feature selection (0x2003)

using FaceSelect = twTaskDataMeshFaceFeatureSelect;
using FaceRow = CommandRow<FaceSelect>;
constexpr int kFaceTask = 0x2003;

// The seeded feature and thresholds are values that no command here stores, so each write shows.
// threshold2 and meshIndex are named in no expectation below; they are seeded to reveal a command
// that touches them.
void SeedFace(FaceSelect& r)
{
  SeedHeader(r);
  r.selectionMode = 77;
  r.threshold = -555.0f;
  r.threshold2 = -666.0f;
  r.meshIndex = 13;
}

// States the feature number alone. A row built from it also says that the threshold must stay as
// it was, which is what separates doSeedFillAll from doSeedFillOne.
FaceRow::Fields Feature(int mode) { return Field<FaceSelect>(&FaceSelect::selectionMode, int32_t{mode}); }
FaceRow::Fields Threshold(float threshold) { return Field<FaceSelect>(&FaceSelect::threshold, threshold); }
FaceRow::Fields FeatureAndThreshold(int mode, float threshold)
{
  return All<FaceSelect>({Feature(mode), Threshold(threshold)});
}

// An option: the default record keeps the field, nothing runs.
FaceRow FaceOption(const char* name, std::function<bool()> command, FaceRow::Fields kept)
{
  return Option<FaceSelect>(name, std::move(command), kFaceTask, std::move(kept));
}

// A selection on a new record with operation 0.
FaceRow FaceSelection(const char* name, std::function<bool()> command, FaceRow::Fields fields)
{
  return familyrows::Run<FaceSelect>(name, std::move(command), kFaceTask, true, 0, kRedraw, std::move(fields));
}

// The option and the immediate command for the same feature must agree on its number: 11 for the
// sharp angle, 12 for the blunt one, 15 for the angle between faces, 35 for edge length, 46 for
// small pieces. Rows written out in braces are those the two helpers cannot express: another
// operation code than 0, the default record, or a code of -1, which means that the command leaves
// the operation code alone.
std::vector<FaceRow> FaceRows()
{
  return {
      FaceOption("doSetFaceByFeatureSeedFill", doSetFaceByFeatureSeedFill, Feature(4)),
      FaceOption("doSetFaceByFeatureSeedFillAll", doSetFaceByFeatureSeedFillAll, Feature(3)),
      FaceOption("doSetFaceByFeatureSeedFillFromHole", doSetFaceByFeatureSeedFillFromHole, Feature(5)),
      FaceOption("doSetFaceByFeatureSeedFillFromLargestHole", doSetFaceByFeatureSeedFillFromLargestHole, Feature(6)),
      FaceOption("doSetFaceByFeatureEarOnHole", doSetFaceByFeatureEarOnHole, Feature(48)),
      FaceOption("doSetFaceByFeatureInverse", doSetFaceByFeatureInverse, Feature(2)),
      FaceOption("doSetFaceByFeatureSharpAngleLessThan", doSetFaceByFeatureSharpAngleLessThan, Feature(11)),
      FaceOption("doSetFaceByFeatureBluntAngleGreaterThan", doSetFaceByFeatureBluntAngleGreaterThan, Feature(12)),
      FaceOption("doSetFaceByFeatureDihedralAngleGreaterThan", doSetFaceByFeatureDihedralAngleGreaterThan, Feature(15)),
      FaceOption("doSetFaceByFeatureSmallIsland", doSetFaceByFeatureSmallIsland, Feature(46)),
      FaceOption("doSetFaceByFeatureEdgeLengthGreaterThan", doSetFaceByFeatureEdgeLengthGreaterThan, Feature(35)),
      FaceOption("doSetFaceFeatureThreshold", [] { return doSetFaceFeatureThreshold(12.5f); }, Threshold(12.5f)),
      FaceOption("doSetFaceByFeatureThreshold", [] { return doSetFaceByFeatureThreshold(-0.75f); }, Threshold(-0.75f)),
      // Runs the default record as the options left it: operation code,
      // feature and threshold untouched.
      {"doSelectFaceByFeature", doSelectFaceByFeature, kFaceTask, false, {{-1, kRedraw, {}}}, {}, {}},
      {"doSeedFillFromLargestHole", doSeedFillFromLargestHole, kFaceTask, true, {{1, kRedraw, Feature(6)}}, {}, {}},
      FaceSelection("doSelectFaceByFloater", doSelectFaceByFloater, Feature(46)),
      FaceSelection("doSelectFaceBySharpestAngleLessThan", [] { return doSelectFaceBySharpestAngleLessThan(10.0f); },
                    FeatureAndThreshold(11, 10.0f)),
      FaceSelection("doSelectFaceByBluntAngleGreaterThan", [] { return doSelectFaceByBluntAngleGreaterThan(150.5f); },
                    FeatureAndThreshold(12, 150.5f)),
      FaceSelection("doSelectFaceByEdgeAngleGreaterThan", [] { return doSelectFaceByEdgeAngleGreaterThan(30.0f); },
                    FeatureAndThreshold(15, 30.0f)),
      FaceSelection("doSelectFaceByEdgeLengthGreaterThan", [] { return doSelectFaceByEdgeLengthGreaterThan(0.125f); },
                    FeatureAndThreshold(35, 0.125f)),
      FaceSelection("doSeedFillOne", doSeedFillOne, FeatureAndThreshold(4, 0.0f)),
      FaceSelection("doSeedFillAll", doSeedFillAll, Feature(3)),
      FaceSelection("doSeedFillRing", [] { return doSeedFillRing(3); }, FeatureAndThreshold(4, 3.0f)),
      FaceSelection("doSeedFillFromHoleRing", [] { return doSeedFillFromHoleRing(2); }, FeatureAndThreshold(5, 2.0f)),
      // The operation code (the scope) stays as the new record came.
      {"doInverseSelectFace", doInverseSelectFace, kFaceTask, true, {{-1, kRedraw, Feature(2)}}, {}, {}},
      FaceSelection("doClearFaceSelection", doClearFaceSelection, Feature(1)),
  };
}

// Fields that a row does not list are expected at the values of SeedFace, so a command that sets
// something extra fails here.
TEST(FaceCommandsTest, FaceSelectionCommandsFillTheFaceFeatureRecord)
{
  for (const FaceRow& row : FaceRows())
    CheckCommandRow<FaceSelect>(row, SeedFace);
}

// A ring count reaches the float threshold converted, not truncated or
// reinterpreted; counts a float cannot hold exactly are rounded as C++
// converts them.
TEST(FaceCommandsTest, RingCountsBecomeFloatThresholds)
{
  // 16777217 is 2^24 + 1, the first whole number a float cannot hold; it lies halfway between two
  // floats and goes to the even one, 16777216. The largest int, 2147483647, goes up to 2147483648.
  // Zero and -2 arrive unchanged, so the commands apply no lower limit to the ring count.
  const struct {
    int rings;
    float stored;
  } cases[] = {{0, 0.0f}, {-2, -2.0f}, {16777217, 16777216.0f}, {std::numeric_limits<int>::max(), 2147483648.0f}};
  for (const auto& c : cases) {
    const int rings = c.rings;
    // The two ring commands differ in the feature alone, 4 from the picked face and 5 from a hole,
    // so the same stored threshold is expected of both.
    CheckCommandRow<FaceSelect>(
        FaceSelection("doSeedFillRing", [=] { return doSeedFillRing(rings); }, FeatureAndThreshold(4, c.stored)),
        SeedFace);
    CheckCommandRow<FaceSelect>(
        FaceSelection("doSeedFillFromHoleRing", [=] { return doSeedFillFromHoleRing(rings); },
                      FeatureAndThreshold(5, c.stored)),
        SeedFace);
  }
}

// Adds a log of what each request carried to the fixture's default record. It is needed because
// the same record serves one request after another, and reading it at the end would show just the
// last state.
class FaceOptionsTest : public DefaultRecordTest<FaceSelect> {
protected:
  FaceOptionsTest() : DefaultRecordTest(kFaceTask, SeedFace) {}
  void SetUp() override
  {
    // The base comes first: it seeds the record and registers it, and the hook is then set on a
    // stub that is ready.
    DefaultRecordTest::SetUp();
    stub().onRequest = [this](int task, twTaskData* record, int flag) {
      // The stub hands over the base type, and the cast checks the class before the fields are
      // read. ASSERT_NE leaves this lambda and not the test, so a wrong class records a failure
      // and adds no entry; the size checks in the tests then stop before reading a missing one.
      auto* face = dynamic_cast<FaceSelect*>(record);
      ASSERT_NE(face, nullptr);
      seen_.push_back({task, flag, face->opCode, face->selectionMode, face->threshold});
    };
  }

  // The entries are filled by position, so the order of the members has to match the push_back in
  // SetUp. The four integers would be swapped without any complaint from the compiler.
  struct Seen {
    int task, flag, op, mode;
    float threshold;
  };
  std::vector<Seen> seen_;
};

// The options prepare what doSelectFaceByFeature later runs: the feature
// and the threshold last stored, whichever name stored the threshold.
TEST_F(FaceOptionsTest, SelectByFeatureRunsWhatTheOptionsLastStored)
{
  // Feature and threshold are each stored twice, 11 then 35 and 20 then 2.5, through both
  // threshold names. The run below must carry the later value of each, which shows that options
  // overwrite and do not pile up.
  ASSERT_TRUE(doSetFaceByFeatureSharpAngleLessThan());
  ASSERT_TRUE(doSetFaceFeatureThreshold(20.0f));
  ASSERT_TRUE(doSetFaceByFeatureEdgeLengthGreaterThan());
  ASSERT_TRUE(doSetFaceByFeatureThreshold(2.5f));
  EXPECT_TRUE(stub().CallsOf("OnTaskRequest").empty()) << "options run nothing";
  ASSERT_TRUE(doSelectFaceByFeature());
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].task, kFaceTask);
  EXPECT_EQ(seen_[0].flag, kRedraw);
  EXPECT_EQ(seen_[0].op, 99) << "the scope the record holds";
  EXPECT_EQ(seen_[0].mode, 35);
  EXPECT_EQ(seen_[0].threshold, 2.5f);

  // Changes the feature alone before the second run. The threshold of 2.5 is carried over, so a
  // caller who switches features has to set the threshold again if the old one does not suit.
  ASSERT_TRUE(doSetFaceByFeatureSeedFill());
  ASSERT_TRUE(doSelectFaceByFeature());
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[1].mode, 4);
  EXPECT_EQ(seen_[1].threshold, 2.5f) << "the threshold stays until set again";
  EXPECT_EQ(ledger_.addRefs + ledger_.releases + ledger_.deletes, 0);
}

// Both names of the threshold option are one function.
TEST_F(FaceOptionsTest, BothThresholdNamesAreOneFunction)
{
  // Equal addresses show that the two names lead to one function and not to two bodies that happen
  // to agree. The calls after it show that either name writes the same field.
  EXPECT_EQ(reinterpret_cast<void*>(&doSetFaceFeatureThreshold), reinterpret_cast<void*>(&doSetFaceByFeatureThreshold));
  ASSERT_TRUE(doSetFaceByFeatureThreshold(7.0f));
  EXPECT_EQ(defaults_.threshold, 7.0f);
  ASSERT_TRUE(doSetFaceFeatureThreshold(8.0f));
  EXPECT_EQ(defaults_.threshold, 8.0f);
}

// ---------------------------------------------------------------------------
// Edge feature selection (0x2004): the operation code is the edge task's
// action, 0 select and 4 clear; the method stays as the record holds it.

using EdgeSelect = twTaskDataMeshEdgeFeatureSelect;
using EdgeRow = CommandRow<EdgeSelect>;
constexpr int kEdgeTask = 0x2004;

// The method, the step limit, the mesh and the start edge are in no expectation of the edge rows,
// so they must come through both commands as seeded.
void SeedEdge(EdgeSelect& r)
{
  SeedHeader(r);
  r.method = 6;
  r.maxSteps = 40;
  r.meshIndex = 2;
  r.startV0 = 11;
  r.startV1 = 12;
}

// targetKind is a member of the base record, not of the edge record, and the edge commands set it
// on each run. They work on meshes whatever kind the default record was left at.
EdgeRow::Fields OnMeshes()
{
  return [](RecordImage<EdgeSelect>& e) { e.Set(&twTaskData::targetKind, int32_t{kMeshes}); };
}

TEST(FaceCommandsTest, EdgeSelectionCommandsRunTheDefaultEdgeRecordOnMeshes)
{
  // Both commands use the default record and differ in the operation code alone, so method and
  // step limit set beforehand apply to the selection.
  const std::vector<EdgeRow> rows = {
      {"doSelectEdgeByFeature", doSelectEdgeByFeature, kEdgeTask, false, {{0, kRedraw, OnMeshes()}}, {}, {}},
      {"doClearEdgeSelection", doClearEdgeSelection, kEdgeTask, false, {{4, kRedraw, OnMeshes()}}, {}, {}},
  };
  for (const EdgeRow& row : rows)
    CheckCommandRow<EdgeSelect>(row, SeedEdge);
}

// ---------------------------------------------------------------------------
// Face editing on default records: deletion 0x200B, reverse orientation
// 0x2021, quad editor 0x201B.

TEST(FaceCommandsTest, DeletingAndRemeshingRunTheDefaultDeletionRecord)
{
  using Delete = twTaskDataDeleteMesh;
  // Both fields are seeded to be left alone. compactAfterDelete in particular is a choice held by
  // the default record, and neither command may switch it back on.
  const auto seed = [](Delete& r) {
    SeedHeader(r);
    r.meshIndex = 5;
    r.compactAfterDelete = false;
  };
  // The empty field list means that the operation code is the one change: 2 deletes the selected
  // faces, 14 remeshes. The two commands share the task and the record.
  const std::vector<CommandRow<Delete>> rows = {
      {"doDeleteSelecedFace", doDeleteSelecedFace, 0x200B, false, {{2, kRedraw, {}}}, {}, {}},
      {"doRemseh", doRemseh, 0x200B, false, {{14, kRedraw, {}}}, {}, {}},
  };
  for (const auto& row : rows)
    CheckCommandRow<Delete>(row, seed);
}

TEST(FaceCommandsTest, ReversingTheSelectedFacesRunsTheDefaultOrientationRecord)
{
  using Reverse = twTaskDataReverseOrientation;
  const auto seed = [](Reverse& r) {
    SeedHeader(r);
    r.meshIndex = 9;
  };
  // Operation 2 on the default record and nothing else; the seeded mesh index 9 must still be
  // there afterwards.
  CheckCommandRow<Reverse>(
      {"doReverseSelectedFaceNormal", doReverseSelectedFaceNormal, 0x2021, false, {{2, kRedraw, {}}}, {}, {}}, seed);
}

TEST(FaceCommandsTest, QuadConversionsWorkOnTheSelectedFaces)
{
  using Quad = twTaskDataMeshQuadEditor;
  // A scope of 7 is stored by neither conversion, so the expected 1 shows that the command sets
  // the scope itself.
  const auto seed = [](Quad& r) {
    SeedHeader(r);
    r.scope = 7;
  };
  const auto selectedFaces = [](RecordImage<Quad>& e) { e.Set(&Quad::scope, int32_t{1}); };
  // The direction lies in the operation code, 0 from triangles to quads and 1 back, while the
  // scope is 1 for both. Had a command relied on the scope in the default record, it would have
  // run with the seeded 7.
  const std::vector<CommandRow<Quad>> rows = {
      {"doConverTri2QuadOnSelectedFace", doConverTri2QuadOnSelectedFace, 0x201B, false,
       {{0, kRedraw, selectedFaces}}, {}, {}},
      {"doConverQuad2TriOnSelectedFace", doConverQuad2TriOnSelectedFace, 0x201B, false,
       {{1, kRedraw, selectedFaces}}, {}, {}},
  };
  for (const auto& row : rows)
    CheckCommandRow<Quad>(row, seed);
}


// ---------------------------------------------------------------------------
// Copy 0x2014, subdivision 0x2013, smoothing 0x200C, sculpting 0x200D.

TEST(FaceCommandsTest, CopyingAndCuttingTheSelectedFacesRunTheDefaultCopyRecord)
{
  using Copy = twTaskDataCopyMesh;
  // removeSource is seeded true and expected to stay true even for the plain copy: copying and
  // cutting differ by operation code, not by this field. The offset and the translation likewise
  // come from the default record, so the commands that use them take whatever was set there
  // before.
  const auto seed = [](Copy& r) {
    SeedHeader(r);
    r.selectionMode = 7;
    r.removeSource = true;
    r.sourceIndex = 3;
    r.offset = 2.5f;
    r.translation = {1.0f, 2.0f, 3.0f};
  };
  // One expectation serves the four commands, as they prepare the record in the same way: meshes
  // as the target and selection mode 1 in place of the seeded 7. What they do with the faces is
  // told by the operation code, from 0 to 3.
  const auto selectedFacesOfMeshes = [](RecordImage<Copy>& e) {
    e.Set(&twTaskData::targetKind, int32_t{kMeshes});
    e.Set(&Copy::selectionMode, int32_t{1});
  };
  const std::vector<CommandRow<Copy>> rows = {
      {"doCopyAddTranslationOnSelectedFace", doCopyAddTranslationOnSelectedFace, 0x2014, false,
       {{3, kRedraw, selectedFacesOfMeshes}}, {}, {}},
      {"doCopyAddOffsetOnSelectedFace", doCopyAddOffsetOnSelectedFace, 0x2014, false,
       {{2, kRedraw, selectedFacesOfMeshes}}, {}, {}},
      {"doCopySelectedFace", doCopySelectedFace, 0x2014, false, {{0, kRedraw, selectedFacesOfMeshes}}, {}, {}},
      {"doCutSelectedFace", doCutSelectedFace, 0x2014, false, {{1, kRedraw, selectedFacesOfMeshes}}, {}, {}},
  };
  for (const auto& row : rows)
    CheckCommandRow<Copy>(row, seed);
}

TEST(FaceCommandsTest, SubdividingRunsTheDefaultSubdivisionRecord)
{
  using Subdivide = twTaskDataSubdivideMesh;
  // The scheme and the two switches are settings of the default record. The commands must pass
  // them on untouched, so each has a seeded value that would show a change.
  const auto seed = [](Subdivide& r) {
    SeedHeader(r);
    r.keepLowerLevel = false;
    r.splitBoundary = true;
    r.scheme = 2;
  };
  // Faces and edges are told apart by the operation code, 3 and 4; no other field says which
  // selection is meant.
  const std::vector<CommandRow<Subdivide>> rows = {
      {"doSubdivideSelectedFace", doSubdivideSelectedFace, 0x2013, false, {{3, kRedraw, {}}}, {}, {}},
      {"doSubdivideSelectedEdge", doSubdivideSelectedEdge, 0x2013, false, {{4, kRedraw, {}}}, {}, {}},
  };
  for (const auto& row : rows)
    CheckCommandRow<Subdivide>(row, seed);
}

TEST(FaceCommandsTest, SmoothingTheSelectedFacesUsesANewRecordOnMeshes)
{
  using Smooth = twTaskDataSmoothMesh;
  const auto seed = [](Smooth& r) {
    SeedHeader(r);
    r.smoothedQuantity = 9;
    r.positionMethod = 5;
    r.meshIndex = 6;
    r.iterationCount = 4;
    r.weighted = true;
  };
  const auto onMeshes = [](RecordImage<Smooth>& e) { e.Set(&twTaskData::targetKind, int32_t{kMeshes}); };
  // The weight variant runs the same operation 3 as the plain smoothing and differs in what is
  // smoothed: quantity 2 and position method 0, over the seeded 9 and 5. Plain smoothing leaves
  // both as the new record came.
  const auto weightField = [](RecordImage<Smooth>& e) {
    e.Set(&twTaskData::targetKind, int32_t{kMeshes});
    e.Set(&Smooth::smoothedQuantity, int32_t{2});
    e.Set(&Smooth::positionMethod, int32_t{0});
  };
  // The `true` in these rows asks for a new record, so iteration count and weighting are those the
  // record comes with, and settings stored earlier in the default record play no part.
  const std::vector<CommandRow<Smooth>> rows = {
      {"doSmoothSelectedFace", doSmoothSelectedFace, 0x200C, true, {{3, kRedraw, onMeshes}}, {}, {}},
      {"doSmoothSelectedFaceWeight", doSmoothSelectedFaceWeight, 0x200C, true, {{3, kRedraw, weightField}}, {}, {}},
  };
  for (const auto& row : rows)
    CheckCommandRow<Smooth>(row, seed);
}

TEST(FaceCommandsTest, SculptingChoosesTheScopeAndKeepsTheOperation)
{
  using Sculpt = twTaskDataSculptMesh;
  const auto seed = [](Sculpt& r) {
    SeedHeader(r);
    r.scope = 3;
    r.direction = 4;
    r.step = 0.5f;
    r.fixedDirection = {0.0f, 0.0f, 1.0f};
  };
  // Returns the expectation for one scope number. The value is captured by copy, because the inner
  // function is called after this one has returned.
  const auto scope = [](int value) {
    return [=](RecordImage<Sculpt>& e) { e.Set(&Sculpt::scope, int32_t{value}); };
  };
  // The -1 says that the operation code stays as the new record brought it; the commands choose
  // the scope alone, 2 for the selected faces and 1 for the whole mesh.
  const std::vector<CommandRow<Sculpt>> rows = {
      {"doSculptSelectedFace", doSculptSelectedFace, 0x200D, true, {{-1, kRedraw, scope(2)}}, {}, {}},
      {"doSculptSelectedMesh", doSculptSelectedMesh, 0x200D, true, {{-1, kRedraw, scope(1)}}, {}, {}},
  };
  for (const auto& row : rows)
    CheckCommandRow<Sculpt>(row, seed);
}

// ---------------------------------------------------------------------------
// Locking and hiding faces: the tag editor 0xC, then (for the two-step
// commands) the mesh selection 0x2002 clearing the face selection.

using Tags = twTaskDataTagEditor;
using Selection = twTaskDataMeshSelection;
// Operation code of the mesh selection task that ends each two-step command. It is the one field
// that step may change.
constexpr int kClearFaceSelection = 22;

// 33 is none of the actions used below (6, 7, 15, 16 and 17), so the tag run always shows a change
// there. Mesh index and parameter must keep their seeded values.
void SeedTags(Tags& r)
{
  SeedHeader(r);
  r.tagKind = 33;
  r.meshIndex = 4;
  r.parameter = -3;
}

// Gives the selection record a shape, a brush mode and a position, so that clearing the selection
// can be shown to change the operation code and leave these settings for the next selection.
void SeedTwoStepSelection(Selection& r)
{
  SeedHeader(r);
  r.shape = 3;
  r.brushMode = 2;
  r.x0 = 10.0f, r.y0 = 20.0f;
  r.seedKind = 3;
  r.extra = 8;
}

// `walk` goes into the operation code and says which faces are visited: 5 every face, 6 the
// selected, 7 the unselected. `action` goes into tagKind and says what happens to them: 6 lock, 7
// unlock, 15 hide, 16 unhide, 17 invert the hiding. The numbers 6 and 7 occur in both roles with
// different meanings: locking the unselected faces is walk 7 with action 6, unlocking the selected
// ones walk 6 with action 7.
RecordImage<Tags> TagsAfter(const RecordImage<Tags>& before, int walk, int action)
{
  RecordImage<Tags> expected = before;
  expected.Set(&twTaskData::opCode, int32_t{walk});
  expected.Set(&Tags::tagKind, int32_t{action});
  return expected;
}

// Hiding that keeps the face selection: one request, to the tag editor.
TEST(FaceCommandsTest, HidingWithoutClearingTheSelectionMakesOneRequest)
{
  const auto action = [](int value) {
    return [=](RecordImage<Tags>& e) { e.Set(&Tags::tagKind, int32_t{value}); };
  };
  // Hiding the unselected faces visits those alone; inverting and unhiding visit every face. All
  // three redraw with their single request, as no second one follows to do it.
  const std::vector<CommandRow<Tags>> rows = {
      {"doHideUnselectedFace", doHideUnselectedFace, Tags::kTaskId, false, {{7, kRedraw, action(15)}}, {}, {}},
      {"doInverseHideFace", doInverseHideFace, Tags::kTaskId, false, {{5, kRedraw, action(17)}}, {}, {}},
      {"doUnhideAllFace", doUnhideAllFace, Tags::kTaskId, false, {{5, kRedraw, action(16)}}, {}, {}},
  };
  for (const auto& row : rows) {
    // The mesh selection task is there too, and stays out of it.
    RecordLedger ledger;
    CountedRecord<Selection> selection(ledger);
    SeedTwoStepSelection(selection);
    const RecordImage<Selection> selectionBefore(selection);
    // The row is rebuilt with a wrapped call so that the selection record is registered right
    // before the command runs, whatever was done to the stub earlier. Everything else is taken
    // over from the row.
    CheckCommandRow<Tags>({row.name, [&] {
                             twStubKernel::Get().defaultRecords[Selection::kTaskId] = &selection;
                             return row.call();
                           },
                           row.task, row.newRecord, row.requests, row.option, row.after},
                          SeedTags);
    // A command that went on to clear the face selection would leave operation code 22 in this
    // record.
    EXPECT_TRUE(SameBytes(RecordImage<Selection>(selection).bytes(), selectionBefore.bytes())) << row.name;
  }
}

// Holds what varies between the two-step commands, and that is the first request alone. The second
// is the same for each of them, so the test states it directly.
struct TwoStepRow {
  const char* name;
  bool (*call)();
  int walk;
  int action;
  int tagFlag;
};

// DefaultRecordTest carries one default record, while these commands need two at once, and a third
// of another class to put in the place of either.
class TwoStepTest : public ::testing::Test {
protected:
  // Called by the framework and again by the tests for each turn of their loops: a command leaves
  // its changes in the records, and the next one has to start from the seeds.
  void SetUp() override
  {
    stub().Reset();
    SeedTags(tags_);
    SeedTwoStepSelection(selection_);
  }
  // The stub outlives the fixture, so its pointers to the fixture's records have to be dropped
  // before those are destroyed.
  void TearDown() override { stub().Reset(); }
  static twStubKernel& stub() { return twStubKernel::Get(); }

  // The two default records, each in place or not, of its class or not.
  void Offer(bool tags, bool selection, bool foreignTags = false, bool foreignSelection = false)
  {
    // Starts from a stub without records, so that one not asked for is really absent. Tests set
    // their request hook after this call, not before it.
    stub().Reset();
    // The cast gives both branches the common base type; without it the two record classes would
    // have none to meet in. The foreign flag counts only when the record is offered at all.
    if (tags)
      stub().defaultRecords[Tags::kTaskId] = foreignTags ? static_cast<twTaskData*>(&foreign_) : &tags_;
    if (selection)
      stub().defaultRecords[Selection::kTaskId] = foreignSelection ? static_cast<twTaskData*>(&foreign_) : &selection_;
  }

  // The three records share one ledger, so a single sum of zero speaks for all of them. It is
  // declared first because the records are built on it.
  RecordLedger ledger_;
  CountedRecord<Tags> tags_{ledger_};
  CountedRecord<Selection> selection_{ledger_};
  CountedRecord<twTaskDataForeign> foreign_{ledger_};
};

// Read the two numbers as walk and action, as TagsAfter stores them. Four of the commands leave
// the redraw to the selection request that follows, so the view is drawn once, with both changes
// in it.
const TwoStepRow kTwoStepRows[] = {
    {"doLockSelecteFace", doLockSelecteFace, 6, 6, kNoRedraw},
    {"doLockUnselecteFace", doLockUnselecteFace, 7, 6, kNoRedraw},
    {"doUnlockSelecteFace", doUnlockSelecteFace, 6, 7, kNoRedraw},
    // Every face, and a redraw after each run.
    {"doUnlockUnselecteFace", doUnlockUnselecteFace, 5, 7, kRedraw},
    {"doHideSelectedFace", doHideSelectedFace, 6, 15, kNoRedraw},
};

// The tags first, with the command's flag, then the face selection
// cleared with a redraw; each request sees its record as described, and
// the tag run sees the selection record not yet touched.
TEST_F(TwoStepTest, TagsTheFacesThenClearsTheFaceSelection)
{
  for (const TwoStepRow& row : kTwoStepRows) {
    SCOPED_TRACE(row.name);
    SetUp();
    Offer(true, true);
    const RecordImage<Tags> tagsBefore(tags_);
    const RecordImage<Selection> selectionBefore(selection_);
    // Differs from the seeded image in the operation code alone, so anything else the second step
    // touched would fail the comparison.
    RecordImage<Selection> selectionCleared = selectionBefore;
    selectionCleared.Set(&twTaskData::opCode, int32_t{kClearFaceSelection});
    const RecordImage<Tags> tagsAfter = TagsAfter(tagsBefore, row.walk, row.action);

    int requests = 0;
    // The order is checked from inside the requests. At the first one the tags are already stored
    // while the selection record is still as seeded; at the second it carries the clearing code.
    // Looking afterwards could not tell whether both had been stored before the first run. A third
    // request fails in the last branch.
    stub().onRequest = [&](int task, twTaskData* record, int flag) {
      const int step = requests++;
      if (step == 0) {
        EXPECT_EQ(task, Tags::kTaskId);
        EXPECT_EQ(record, static_cast<twTaskData*>(&tags_));
        EXPECT_EQ(flag, row.tagFlag);
        EXPECT_TRUE(SameBytes(RecordImage<Tags>(tags_).bytes(), tagsAfter.bytes()));
        EXPECT_TRUE(SameBytes(RecordImage<Selection>(selection_).bytes(), selectionBefore.bytes()));
      } else if (step == 1) {
        EXPECT_EQ(task, Selection::kTaskId);
        EXPECT_EQ(record, static_cast<twTaskData*>(&selection_));
        EXPECT_EQ(flag, kRedraw);
        EXPECT_TRUE(SameBytes(RecordImage<Selection>(selection_).bytes(), selectionCleared.bytes()));
      } else {
        ADD_FAILURE() << "one request too many";
      }
    };
    EXPECT_TRUE(row.call());
    EXPECT_EQ(requests, 2);
    EXPECT_TRUE(SameBytes(RecordImage<Tags>(tags_).bytes(), tagsAfter.bytes())) << "kept in the default record";
    EXPECT_TRUE(SameBytes(RecordImage<Selection>(selection_).bytes(), selectionCleared.bytes()));
    // Both steps work on the registered defaults, so the kernel must not be asked for a new
    // record.
    EXPECT_TRUE(stub().CallsOf("CreateTaskData").empty());
    EXPECT_EQ(ledger_.addRefs + ledger_.releases + ledger_.deletes, 0) << "default records are never held";
  }
}

// Either record missing or of another class: false before anything is
// stored or requested, whichever of the two is missing.
TEST_F(TwoStepTest, EitherRecordMissingStopsTheCommandBeforeEitherRun)
{
  // The flags are in the order of the parameters of Offer. The telling cases are those where the
  // tag editor is in order and the mesh selection is not: the command could lock or hide the faces
  // and fail afterwards, so it has to look up both records before it stores anything.
  const struct {
    const char* name;
    bool tags, selection, foreignTags, foreignSelection;
  } cases[] = {
      {"neither task", false, false, false, false},
      {"no tag editor", false, true, false, false},
      {"no mesh selection", true, false, false, false},
      {"tag editor of another class", true, true, true, false},
      {"mesh selection of another class", true, true, false, true},
  };
  for (const TwoStepRow& row : kTwoStepRows) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(row.name) + ", " + c.name);
      SetUp();
      Offer(c.tags, c.selection, c.foreignTags, c.foreignSelection);
      const RecordImage<Tags> tagsBefore(tags_);
      const RecordImage<Selection> selectionBefore(selection_);
      // The foreign record is compared too, since writing through a wrongly converted pointer
      // would damage it and leave the other two intact.
      const RecordImage<twTaskDataForeign> foreignBefore(foreign_);
      EXPECT_FALSE(row.call());
      EXPECT_TRUE(stub().CallsOf("OnTaskRequest").empty());
      EXPECT_TRUE(SameBytes(RecordImage<Tags>(tags_).bytes(), tagsBefore.bytes()));
      EXPECT_TRUE(SameBytes(RecordImage<Selection>(selection_).bytes(), selectionBefore.bytes()));
      EXPECT_TRUE(SameBytes(RecordImage<twTaskDataForeign>(foreign_).bytes(), foreignBefore.bytes()));
      EXPECT_EQ(ledger_.addRefs + ledger_.releases + ledger_.deletes, 0);
    }
  }
}

// The unlock of "unselected" faces walks every face, unlike the lock of
// unselected faces.
TEST_F(TwoStepTest, UnlockingUnselectedFacesWalksEveryFaceAndRedrawsTwice)
{
  Offer(true, true);
  std::vector<std::pair<int, int>> seen;
  // The operation code is copied at each request because both commands work on the same tag
  // record: the 7 of the first is overwritten by the 5 of the second.
  stub().onRequest = [&](int task, twTaskData* record, int) { seen.push_back({task, record->opCode}); };
  ASSERT_TRUE(doLockUnselecteFace());
  ASSERT_TRUE(doUnlockUnselecteFace());
  // Locking visits the unselected faces with walk 7, unlocking visits every face with walk 5, and
  // each is followed by clearing the selection with 22. Anyone who makes the pair symmetric will
  // fail here.
  const std::vector<std::pair<int, int>> expected = {
      {Tags::kTaskId, 7}, {Selection::kTaskId, 22}, {Tags::kTaskId, 5}, {Selection::kTaskId, 22}};
  EXPECT_EQ(seen, expected);
  std::vector<int> flags;
  for (const twStubCall& call : stub().CallsOf("OnTaskRequest"))
    flags.push_back(call.value);
  // The lock redraws at its second request alone, the unlock at both, hence one run without a
  // redraw followed by three with it.
  EXPECT_EQ(flags, (std::vector<int>{kNoRedraw, kRedraw, kRedraw, kRedraw}));
}

}  // namespace
