// The plane widget commands on the stand-in kernel.  The expected table is
// written from the command descriptions: task 0xE003, the plane widget
// editor's record, which record, which operation code, which fields, which
// flag; and both names of every pair.

#include "DefaultRecordTest.h"
#include "FamilyRows.h"
#include "twTaskApi.h"
#include "twTaskDataPlaneWidgetEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using familyrows::Field;
using familyrows::kRedraw;
using familyrows::Option;
using familyrows::SeedHeader;
using Editor = twTaskDataPlaneWidgetEditor;
using PlaneRow = CommandRow<Editor>;
using PlaneImage = RecordImage<Editor>;

// Values no command writes, so that a field a command sets always shows.
// The absolute flag starts up, so that the scaling commands' lowering of it
// shows too.
const twVec3d kSeedTranslation{-1.25, -2.25, -3.25};
constexpr float kSeedAngle = 12.5f;

void SeedPlaneEditor(Editor& r)
{
  SeedHeader(r);
  r.orientation = 17;
  r.rotationAxis = 18;
  r.absolute = true;
  r.translation = kSeedTranslation;
  r.rotationAngle = kSeedAngle;
  r.interactiveMode = 19;
  r.planeFlag = 0x27000;
  r.tiltX = 20.5f, r.tiltY = 21.5f;
  r.scaleU = 22.5f, r.scaleV = 23.5f;
  r.viewWidth = 24.5f, r.viewHeight = 25.5f;
  r.aspect = 26.5f;
  r.position = {27.5, 28.5, 29.5};
  r.box = twBox3d({-30.0, -31.0, -32.0}, {33.0, 34.0, 35.0});
  r.spare[0] = 36.0, r.spare[1] = 37.0, r.spare[2] = 38.0;
  r.extendDistance = 39.5f;
}

PlaneRow::Fields Translation(int axis, float value)
{
  twVec3d t = kSeedTranslation;
  t[axis] = value;
  return Field<Editor>(&Editor::translation, t);
}

PlaneRow::Fields Scaled(float Editor::*member, float factor)
{
  return [=](PlaneImage& e) {
    e.Set(&Editor::absolute, false);
    e.Set(member, factor);
  };
}

std::vector<PlaneRow> PlaneRows()
{
  return {
      {"doResetPlane", [] { return doResetPlane(); }, Editor::kTaskId, false, {{0, kRedraw, {}}}, {}, {}},
      {"doSetUserPlane", [] { return doSetUserPlane(); }, Editor::kTaskId, false, {{1, kRedraw, {}}}, {}, {}},
      Option<Editor>("doSetPlaneXY", doSetPlaneXY, Editor::kTaskId, Field<Editor>(&Editor::orientation, int32_t{0})),
      Option<Editor>("doSetPlaneXZ", doSetPlaneXZ, Editor::kTaskId, Field<Editor>(&Editor::orientation, int32_t{2})),
      Option<Editor>("doSetPlaneYZ", doSetPlaneYZ, Editor::kTaskId, Field<Editor>(&Editor::orientation, int32_t{1})),
      {"doFlipPlane", [] { return doFlipPlane(); }, Editor::kTaskId, false, {{2, kRedraw, {}}}, {}, {}},
      {"doSetPlaneMoveAbsolute(false)", [] { return doSetPlaneMoveAbsolute(false); }, Editor::kTaskId, false, {},
       Field<Editor>(&Editor::absolute, false), {}},
      {"doSetPlaneAbsolute(false)", [] { return doSetPlaneAbsolute(false); }, Editor::kTaskId, false, {},
       Field<Editor>(&Editor::absolute, false), {}},
      {"doSetPlaneTranslateX", [] { return doSetPlaneTranslateX(4.5f); }, Editor::kTaskId, false, {},
       Translation(0, 4.5f), {}},
      {"doSetPlaneTX", [] { return doSetPlaneTX(-4.5f); }, Editor::kTaskId, false, {}, Translation(0, -4.5f), {}},
      {"doSetPlaneTranslateY", [] { return doSetPlaneTranslateY(0.1f); }, Editor::kTaskId, false, {},
       Translation(1, 0.1f), {}},
      {"doSetPlaneTY", [] { return doSetPlaneTY(1e7f); }, Editor::kTaskId, false, {}, Translation(1, 1e7f), {}},
      {"doSetPlaneTranslateZ", [] { return doSetPlaneTranslateZ(-0.0f); }, Editor::kTaskId, false, {},
       Translation(2, -0.0f), {}},
      {"doSetPlaneTZ", [] { return doSetPlaneTZ(3.0f); }, Editor::kTaskId, false, {}, Translation(2, 3.0f), {}},
      // The angle comes from the record, a copy of the default record; minus
      // turns it round in the new record only.
      {"doRotatePlus", [] { return doRotatePlus(); }, Editor::kTaskId, true, {{4, kRedraw, {}}}, {}, {}},
      {"doRotateMinus", [] { return doRotateMinus(); }, Editor::kTaskId, true,
       {{4, kRedraw, Field<Editor>(&Editor::rotationAngle, -kSeedAngle)}}, {}, {}},
      {"doPlaneExtend", [] { return doPlaneExtend(); }, Editor::kTaskId, false, {{8, kRedraw, {}}}, {}, {}},
      {"doTranslatePlane", [] { return doTranslatePlane(); }, Editor::kTaskId, true, {{3, kRedraw, {}}}, {}, {}},
      // Along u the u scale, along v the v scale; never in place of the size.
      {"doScalePlaneU", [] { return doScalePlaneU(1.5f); }, Editor::kTaskId, true,
       {{5, kRedraw, Scaled(&Editor::scaleU, 1.5f)}}, {}, {}},
      {"doScalePlaneV", [] { return doScalePlaneV(0.25f); }, Editor::kTaskId, true,
       {{6, kRedraw, Scaled(&Editor::scaleV, 0.25f)}}, {}, {}},
      {"doSetPlaneRotateAngle", [] { return doSetPlaneRotateAngle(-30.0f); }, Editor::kTaskId, false, {},
       Field<Editor>(&Editor::rotationAngle, -30.0f), {}},
      {"doSetPlaneRotAngle", [] { return doSetPlaneRotAngle(45.0f); }, Editor::kTaskId, false, {},
       Field<Editor>(&Editor::rotationAngle, 45.0f), {}},
      {"doSetPlaneExtendValue", [] { return doSetPlaneExtendValue(2.75f); }, Editor::kTaskId, false, {},
       Field<Editor>(&Editor::extendDistance, 2.75f), {}},
      {"doSetPlaneExtDist", [] { return doSetPlaneExtDist(-8.0f); }, Editor::kTaskId, false, {},
       Field<Editor>(&Editor::extendDistance, -8.0f), {}},
      {"doSetPlaneInteractiveTranlateOnNormal", [] { return doSetPlaneInteractiveTranlateOnNormal(); }, Editor::kTaskId,
       false, {}, Field<Editor>(&Editor::interactiveMode, int32_t{3}), {}},
  };
}

TEST(PlaneCommandsTest, EveryCommandFillsItsRecordRequestsItsTaskAndFreesWhatItMade)
{
  for (const PlaneRow& row : PlaneRows())
    CheckCommandRow<Editor>(row, SeedPlaneEditor);
}

TEST(PlaneCommandsTest, TheAbsoluteOptionSetsTheFlagUnderBothNames)
{
  const auto lowered = [](Editor& r) {
    SeedPlaneEditor(r);
    r.absolute = false;
  };
  CheckCommandRow<Editor>({"doSetPlaneMoveAbsolute(true)", [] { return doSetPlaneMoveAbsolute(true); }, Editor::kTaskId,
                           false, {}, Field<Editor>(&Editor::absolute, true), {}},
                          lowered);
  CheckCommandRow<Editor>({"doSetPlaneAbsolute(true)", [] { return doSetPlaneAbsolute(true); }, Editor::kTaskId, false,
                           {}, Field<Editor>(&Editor::absolute, true), {}},
                          lowered);
}

// Each pair of names is one function, at one address.
TEST(PlaneCommandsTest, BothNamesOfAPairAreOneFunction)
{
  EXPECT_EQ(&doSetPlaneAbsolute, &doSetPlaneMoveAbsolute);
  EXPECT_EQ(&doSetPlaneTX, &doSetPlaneTranslateX);
  EXPECT_EQ(&doSetPlaneTY, &doSetPlaneTranslateY);
  EXPECT_EQ(&doSetPlaneTZ, &doSetPlaneTranslateZ);
  EXPECT_EQ(&doSetPlaneRotAngle, &doSetPlaneRotateAngle);
  EXPECT_EQ(&doSetPlaneExtDist, &doSetPlaneExtendValue);
}

// With new records copied from the default record, as the editor task
// makes them: plus and minus ask for the same angle with opposite signs,
// and scaling lowers the absolute flag of its own run only.
class PlaneEditorCopiesTest : public DefaultRecordTest<Editor> {
protected:
  PlaneEditorCopiesTest() : DefaultRecordTest(Editor::kTaskId, SeedPlaneEditor) {}
  void SetUp() override
  {
    DefaultRecordTest::SetUp();
    stub().newRecords[Editor::kTaskId] = [this]() -> twTaskData* {
      auto* made = new CountedRecord<Editor>(made_);
      static_cast<Editor&>(*made) = defaults_;
      return made;
    };
    stub().onRequest = [this](int, twTaskData* record, int) {
      const auto* editor = dynamic_cast<Editor*>(record);
      ASSERT_NE(editor, nullptr);
      requested_.push_back(*editor);
      // A record's copy takes its header but not its operation code.
      ops_.push_back(editor->opCode);
    };
  }

  RecordLedger made_;
  std::vector<Editor> requested_;
  std::vector<int> ops_;
};

TEST_F(PlaneEditorCopiesTest, PlusAndMinusTurnByTheStoredAngleBothWaysAndLeaveIt)
{
  ASSERT_TRUE(doSetPlaneRotAngle(15.0f));
  ASSERT_TRUE(doRotatePlus());
  ASSERT_TRUE(doRotateMinus());
  ASSERT_TRUE(doRotateMinus());
  ASSERT_EQ(requested_.size(), 3u);
  EXPECT_EQ(requested_[0].rotationAngle, 15.0f);
  EXPECT_EQ(requested_[1].rotationAngle, -15.0f);
  EXPECT_EQ(requested_[2].rotationAngle, -15.0f) << "minus twice turns the same way twice";
  EXPECT_EQ(ops_, (std::vector<int>{4, 4, 4}));
  EXPECT_EQ(defaults_.rotationAngle, 15.0f);
  EXPECT_EQ(made_.deletes, 3);
}

TEST_F(PlaneEditorCopiesTest, TranslationTakesTheStoredOffsetAndAbsoluteFlag)
{
  ASSERT_TRUE(doSetPlaneTX(1.0f));
  ASSERT_TRUE(doSetPlaneTY(-2.0f));
  ASSERT_TRUE(doSetPlaneTranslateZ(0.5f));
  ASSERT_TRUE(doSetPlaneAbsolute(false));
  ASSERT_TRUE(doTranslatePlane());
  ASSERT_EQ(requested_.size(), 1u);
  EXPECT_EQ(ops_[0], 3);
  EXPECT_EQ(requested_[0].translation.x, 1.0);
  EXPECT_EQ(requested_[0].translation.y, -2.0);
  EXPECT_EQ(requested_[0].translation.z, 0.5);
  EXPECT_FALSE(requested_[0].absolute);
}

TEST_F(PlaneEditorCopiesTest, ScalingLowersTheAbsoluteFlagInItsOwnRunOnly)
{
  ASSERT_TRUE(doSetPlaneMoveAbsolute(true));
  ASSERT_TRUE(doScalePlaneU(2.0f));
  ASSERT_TRUE(doScalePlaneV(3.0f));
  ASSERT_EQ(requested_.size(), 2u);
  EXPECT_FALSE(requested_[0].absolute);
  EXPECT_EQ(requested_[0].scaleU, 2.0f);
  EXPECT_EQ(requested_[0].scaleV, defaults_.scaleV);
  EXPECT_FALSE(requested_[1].absolute);
  EXPECT_EQ(requested_[1].scaleV, 3.0f);
  EXPECT_EQ(requested_[1].scaleU, defaults_.scaleU) << "each run scales one way";
  EXPECT_TRUE(defaults_.absolute);
  // A run then translating still moves to the point.
  ASSERT_TRUE(doTranslatePlane());
  EXPECT_TRUE(requested_.back().absolute);
  EXPECT_EQ(ops_, (std::vector<int>{5, 6, 3}));
}

// The orientation options run nothing: no request, and the default record's
// operation code stays for the next run that reads it.
TEST_F(PlaneEditorCopiesTest, LayingThePlaneInACoordinatePlaneRunsNothing)
{
  defaults_.opCode = 2;
  ASSERT_TRUE(doSetPlaneXZ());
  ASSERT_TRUE(doSetPlaneInteractiveTranlateOnNormal());
  EXPECT_TRUE(requested_.empty());
  EXPECT_EQ(defaults_.orientation, 2);
  EXPECT_EQ(defaults_.interactiveMode, 3);
  EXPECT_EQ(defaults_.opCode, 2);
}

// Odd floats travel unchanged: minus of a NaN angle is still a NaN, minus
// zero gives zero's other sign.
TEST_F(PlaneEditorCopiesTest, MinusNegatesOddAnglesBitForBit)
{
  defaults_.rotationAngle = 0.0f;
  ASSERT_TRUE(doRotateMinus());
  defaults_.rotationAngle = std::numeric_limits<float>::infinity();
  ASSERT_TRUE(doRotateMinus());
  ASSERT_EQ(requested_.size(), 2u);
  EXPECT_TRUE(std::signbit(requested_[0].rotationAngle));
  EXPECT_EQ(requested_[1].rotationAngle, -std::numeric_limits<float>::infinity());
}

}  // namespace
