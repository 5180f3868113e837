// The curve commands on the stand-in kernel.  The expected tables are
// written from the command descriptions: task, record class, new or
// default record, operation code, fields, flag.

#include "DefaultRecordTest.h"
#include "FamilyRows.h"
#include "twTaskApi.h"
#include "twTaskDataAttachCurve.h"
#include "twTaskDataCMesh2Patch.h"
#include "twTaskDataCurveSelection.h"
#include "twTaskDataCutMesh.h"
#include "twTaskDataDeleteCurve.h"
#include "twTaskDataDetachCurve.h"
#include "twTaskDataIntersectCurve.h"
#include "twTaskDataJoinCurve.h"
#include "twTaskDataMarkCurveOnFace.h"
#include "twTaskDataPlaneSectionCurve.h"

#include <gtest/gtest.h>

namespace {

using familyrows::All;
using familyrows::Field;
using familyrows::Fields;
using familyrows::kRedraw;
using familyrows::Option;
using familyrows::SeedHeader;

// Records whose fields are the header's alone.
template <class Record>
void CheckHeaderRows(const std::vector<CommandRow<Record>>& rows)
{
  // The seeder goes no further than the header. A record class with fields of its own that need a
  // known start value has to call CheckCommandRow with its own seeder, as the delete and cut rows
  // below do.
  for (const auto& row : rows)
    CheckCommandRow<Record>(row, [](Record& r) { SeedHeader(r); });
}

TEST(CurveCommandsTest, CurvesFromTheControlMeshRunANewRecord)
{
  // The record class must be spelled out here, since a braced list gives the compiler nothing to
  // deduce it from.
  CheckHeaderRows<twTaskDataCMesh2Patch>({
      familyrows::Run<twTaskDataCMesh2Patch>("doCreateCurveFromCmesh", doCreateCurveFromCmesh, 0x7001, true, 0, kRedraw),
  });
}

// ---------------------------------------------------------------------------
// Curve selection (0x5003, default record)

using Select = twTaskDataCurveSelection;
// One task serves all the selection commands, so the operation code is what tells their requests
// apart: 1 selects, 3 unselects, 4 selects all, 5 clears, 6 inverts and 7 picks the questionable
// curves.
constexpr int kSelectTask = 0x5003;

// The table and the fixture below share this seeder. 66 and 55 must stay clear of the values the
// commands are expected to write (modes 4 to 7, rings 3 and 2), or a command that writes nothing
// could pass for one that does.
void SeedSelect(Select& r)
{
  SeedHeader(r);
  r.seedFillMode = 66;
  r.seedFillRings = 55;
}

// The four mode options differ in this number alone: 4 for plain seed fill, 5 for broken curves, 6
// for intersected curves and 7 for all broken curves.
Fields<Select> SeedFillMode(int32_t mode) { return Field<Select>(&Select::seedFillMode, mode); }

TEST(CurveCommandsTest, SelectionOptionsAndSelectionsUseTheDefaultRecord)
{
  // Option rows give no operation code or redraw flag because they only store a value. In the Run
  // rows, false marks the default record and the number after it is the operation code.
  const std::vector<CommandRow<Select>> rows = {
      Option<Select>("doSetCurveSeedFill", doSetCurveSeedFill, kSelectTask, SeedFillMode(4)),
      Option<Select>("doSetCurveSeedFillBrokenCurves", doSetCurveSeedFillBrokenCurves, kSelectTask, SeedFillMode(5)),
      Option<Select>("doSetCurveSeedFillIntersectedCurves", doSetCurveSeedFillIntersectedCurves, kSelectTask,
                     SeedFillMode(6)),
      Option<Select>("doSetCurveAllBrokenCurves", doSetCurveAllBrokenCurves, kSelectTask, SeedFillMode(7)),
      Option<Select>("doSetCurveSeedFillRings", [] { return doSetCurveSeedFillRings(3); }, kSelectTask,
                     Field<Select>(&Select::seedFillRings, int32_t{3})),
      familyrows::Run<Select>("doSelectCurve", doSelectCurve, kSelectTask, false, 1, kRedraw),
      familyrows::Run<Select>("doSelectAllCurve", doSelectAllCurve, kSelectTask, false, 4, kRedraw),
      familyrows::Run<Select>("doInverseCurveSelection", doInverseCurveSelection, kSelectTask, false, 6, kRedraw),
      familyrows::Run<Select>("doClearCurveSelection", doClearCurveSelection, kSelectTask, false, 5, kRedraw),
      familyrows::Run<Select>("dUnSelectCurve", dUnSelectCurve, kSelectTask, false, 3, kRedraw),
      familyrows::Run<Select>("doSelectQuestionableCurves", doSelectQuestionableCurves, kSelectTask, false, 7, kRedraw),
  };
  for (const auto& row : rows)
    CheckCommandRow<Select>(row, SeedSelect);
}

class CurveSeedFillTest : public DefaultRecordTest<Select> {
protected:
  CurveSeedFillTest() : DefaultRecordTest(kSelectTask, SeedSelect) {}
};

// The seed fill options request nothing; the selection that follows runs
// the default record that holds them.
TEST_F(CurveSeedFillTest, SeedFillOptionsReachTheNextSelection)
{
  // Zero is neither of the values expected below, so the test also fails if the hook never runs.
  int32_t modeSeen = 0, ringsSeen = 0;
  // The fields are copied while the request is running, which shows what the task itself would
  // find. The hook refers to the two locals above, so it must not be called once the test body has
  // returned. The cast is unchecked and relies on the selection task being the one requested.
  stub().onRequest = [&](int, twTaskData* record, int) {
    modeSeen = static_cast<Select*>(record)->seedFillMode;
    ringsSeen = static_cast<Select*>(record)->seedFillRings;
  };

  ASSERT_TRUE(doSetCurveSeedFillIntersectedCurves());
  // The second option must leave the first one's mode in place: 6 and 2 are expected together in
  // the same record.
  ASSERT_TRUE(doSetCurveSeedFillRings(2));
  // This has to come before doSelectCurve, which adds a request of its own.
  EXPECT_TRUE(stub().CallsOf("OnTaskRequest").empty());
  ASSERT_TRUE(doSelectCurve());
  // Exactly one request means the two values seen come from this selection and were not
  // overwritten by a later one.
  ASSERT_EQ(stub().CallsOf("OnTaskRequest").size(), 1u);
  EXPECT_EQ(modeSeen, 6);
  EXPECT_EQ(ringsSeen, 2);
}

// ---------------------------------------------------------------------------
// Deleting, joining, breaking, detaching (default records)

TEST(CurveCommandsTest, EditingCommandsRunTheirDefaultRecords)
{
  // This record has an index besides its header, hence its own seeder. The row names no field, so
  // the index is not among the values the command is expected to write.
  CheckCommandRow<twTaskDataDeleteCurve>(
      familyrows::Run<twTaskDataDeleteCurve>("doDeleteSelectedCurve", doDeleteSelectedCurve, 0x5004, false, 0, kRedraw),
      [](twTaskDataDeleteCurve& r) {
        SeedHeader(r);
        r.objectIndex = 21;
      });
  // The three joins share a task and a record class and differ only in operation code: 0, 2 and 3.
  CheckHeaderRows<twTaskDataJoinCurve>({
      familyrows::Run<twTaskDataJoinCurve>("doJoinSelectedCurve", doJoinSelectedCurve, 0x5006, false, 0, kRedraw),
      familyrows::Run<twTaskDataJoinCurve>("doJoinAllCurvesConnectedToSelected", doJoinAllCurvesConnectedToSelected, 0x5006,
                               false, 2, kRedraw),
      familyrows::Run<twTaskDataJoinCurve>("doJoinAllCNNwithTwoCurves", doJoinAllCNNwithTwoCurves, 0x5006, false, 3, kRedraw),
  });
  // The codes run 2, 1, 0 down these rows. The order of the rows says nothing about the code.
  CheckHeaderRows<twTaskDataIntersectCurve>({
      familyrows::Run<twTaskDataIntersectCurve>("doBreakSelectedCurve", doBreakSelectedCurve, 0x5005, false, 2, kRedraw),
      familyrows::Run<twTaskDataIntersectCurve>("doBreakCurveAtCNN", doBreakCurveAtCNN, 0x5005, false, 1, kRedraw),
      familyrows::Run<twTaskDataIntersectCurve>("doBreakCurveAtLocation", doBreakCurveAtLocation, 0x5005, false, 0, kRedraw),
  });
  CheckHeaderRows<twTaskDataDetachCurve>({
      familyrows::Run<twTaskDataDetachCurve>("doDetachSelected", doDetachSelected, 0x5007, false, 1, kRedraw),
      familyrows::Run<twTaskDataDetachCurve>("doDetachAll", doDetachAll, 0x5007, false, 0, kRedraw),
  });
}

TEST(CurveCommandsTest, AttachingRunsANewRecordWithItsMode)
{
  using Attach = twTaskDataAttachCurve;
  // Both commands send operation code 0, so attachMode alone separates them: 3 for CNN, 0 for all
  // curves.
  const std::vector<CommandRow<Attach>> rows = {
      familyrows::Run<Attach>("doAttachAllCNN", doAttachAllCNN, 0x5008, true, 0, kRedraw,
                  Field<Attach>(&Attach::attachMode, int32_t{3})),
      familyrows::Run<Attach>("doAttachAllCurve", doAttachAllCurve, 0x5008, true, 0, kRedraw,
                  Field<Attach>(&Attach::attachMode, int32_t{0})),
  };
  for (const auto& row : rows)
    CheckCommandRow<Attach>(row, [](Attach& r) {
      SeedHeader(r);
      // The seed must not be 0, because doAttachAllCurve is expected to write 0 and a command that
      // skipped the field would then look right.
      r.attachMode = 44;
    });
}

// ---------------------------------------------------------------------------
// Cutting meshes along the selected curve

TEST(CurveCommandsTest, CuttingAlongTheSelectedCurveRunsTheDefaultRecords)
{
  CheckCommandRow<twTaskDataCutMesh>(
      familyrows::Run<twTaskDataCutMesh>("doTrimMeshUseSelectedCurve", doTrimMeshUseSelectedCurve, 0x2016, false, 1, kRedraw),
      [](twTaskDataCutMesh& r) {
        SeedHeader(r);
        r.curveIndex = 31;
        r.tolerance = 0.25;
        // The two flags start out different, so copying one over the other would change the
        // record.
        r.reservedFlag1 = false;
        r.reservedFlag2 = true;
      });
  using Mark = twTaskDataMarkCurveOnFace;
  // Two numbers matter here and are easily confused: 3 is the operation code of the request, 1 is
  // the mode stored in the record.
  CheckCommandRow<Mark>(familyrows::Run<Mark>("doRoughCutMeshUseSelectedCurve", doRoughCutMeshUseSelectedCurve, 0x500E, false,
                                  3, kRedraw, Field<Mark>(&Mark::mode, int32_t{1})),
                        [](Mark& r) {
                          SeedHeader(r);
                          r.mode = 42;
                        });
}

// ---------------------------------------------------------------------------
// Plane sections (0x5001, new records)

using Section = twTaskDataPlaneSectionCurve;

void SeedSection(Section& r)
{
  SeedHeader(r);
  // 9 differs from both scopes expected below, 1 for the radial section and 0 for the widget one.
  r.scope = 9;
  r.axis = 2;
  r.step = -4.5;
  r.start = 3.0f;
  r.end = 8.0f;
  r.plane.origin = {1, 2, 3};
  r.meshIndex = 6;
  // A bool has just one other value, so this must be the opposite of the true that the widget row
  // expects. A row expecting false would need a second seeder.
  r.limitToRectangle = false;
}

TEST(CurveCommandsTest, PlaneSectionsRunNewRecords)
{
  // Operation codes 0, 2 and 4 separate the three sections. The planar row names no field, the
  // radial row names the scope, and the widget row joins three expectations with All: step 1.0
  // over the seeded -4.5, the rectangle limit switched on, and scope 0.
  const std::vector<CommandRow<Section>> rows = {
      familyrows::Run<Section>("doCreatePlanePlanarSectionCurve", doCreatePlanePlanarSectionCurve, 0x5001, true, 0, kRedraw),
      familyrows::Run<Section>("doCreatePlaneRadialSectionCurve", doCreatePlaneRadialSectionCurve, 0x5001, true, 2, kRedraw,
                   Field<Section>(&Section::scope, int32_t{1})),
      familyrows::Run<Section>("doCreateWidgetPlaneSectionCurve", doCreateWidgetPlaneSectionCurve, 0x5001, true, 4, kRedraw,
                   All<Section>({Field<Section>(&Section::step, 1.0), Field<Section>(&Section::limitToRectangle, true),
                                 Field<Section>(&Section::scope, int32_t{0})})),
  };
  for (const auto& row : rows)
    CheckCommandRow<Section>(row, SeedSection);
}

}  // namespace
