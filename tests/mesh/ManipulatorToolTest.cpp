// The manipulator base through the translate tool (0x301E), as the desktop
// program drives it: the widget shown only with a selection, drag steps
// composed into the meshes' transforms while the positions stay, the edit
// finished by the drop, by leaving the tool and by a press in another
// view, the translate record's frame options, the frame keys, the keys and
// the task filter.  Expected positions are the original ones under the
// expected matrix, in doubles (ManipulatorScene.h).

#include "ManipulatorScene.h"
#include "MeshToolProbe.h"
#include "SnapCurveMgr.h"
#include "twDisplayMgr.h"
#include "twShaderDataContext.h"
#include "twTaskDataRotateMesh.h"
#include "twTaskDataScaleMesh.h"
#include "twTaskDataTranslateMesh.h"
#include "twTaskMgr.h"
#include "twTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// Named: the tests of this program share unity batches.
namespace manipulator_tool_test {

constexpr int kTranslationWidget = 0;
constexpr int kDeleteKey = 0x2E, kLeftKey = 0x25, kRightKey = 0x27;

class TranslateToolTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(scene.SetUp(ManipulatorScene::kTranslateTool)); }

  // The sphere selected and the tool entered again, so that it shows the
  // widget at the selection.
  void EnterWithSphere()
  {
    ASSERT_TRUE(scene.host.SetTool(0));
    scene.Select(scene.sphere);
    ASSERT_TRUE(scene.host.SetTool(ManipulatorScene::kTranslateTool));
    ASSERT_TRUE(scene.Frame());
    ASSERT_TRUE(scene.Shown(kTranslationWidget));
  }

  // Grabs the x handle 40 pixels from the centre and drags it `pixels` to
  // the right in steps of 5, without releasing.
  twVec2f DragXHandle(float pixels)
  {
    const twVec2d o = scene.WidgetWindow(kTranslationWidget);
    const twVec2f grab{float(o.x + 40), float(o.y)};
    scene.host.Press(MeshToolHost::kLeft, grab.x, grab.y);
    twVec2f at = grab;
    const int steps = int(std::lround(std::fabs(pixels) / 5));
    for (int i = 1; i <= steps; ++i) {
      at = {grab.x + pixels * i / steps, grab.y};
      scene.host.Drag(at.x, at.y);
    }
    return at;
  }

  int CurveUpdates() { return scene.host.Curves()->Updates(); }
  twTaskDataTranslateMesh* Options()
  {
    return dynamic_cast<twTaskDataTranslateMesh*>(twApi_GetDefaultTaskData(twTaskDataTranslateMesh::kTaskId));
  }

  ManipulatorScene scene;
};

TEST_F(TranslateToolTest, TheWidgetIsShownOnlyWithASelectionAtItsFrameCentre)
{
  EXPECT_FALSE(scene.Shown(kTranslationWidget)) << "nothing selected";
  scene.BoxSelect(scene.sphereCentre, 1.3f);
  ASSERT_EQ(scene.oracle->SelectedMeshes(), std::set<int>{scene.sphere});
  ASSERT_TRUE(scene.Shown(kTranslationWidget)) << "the box gesture brings the widget";
  twVec3f centre;
  scene.Mesh(scene.sphere)->GetVector(centre, 0);
  const twVec3d at = scene.WidgetPosition(kTranslationWidget);
  EXPECT_NEAR(at.x, centre.x, 1e-6);
  EXPECT_NEAR(at.y, centre.y, 1e-6);
  EXPECT_NEAR(at.z, centre.z, 1e-6);
  EXPECT_NEAR(at.x, scene.sphereCentre.x, 1e-5) << "the frame centre is the box centre";

  // Leaving the tool takes the widget and the selection away.
  ASSERT_TRUE(scene.host.SetTool(0));
  EXPECT_FALSE(scene.Shown(kTranslationWidget));
  EXPECT_TRUE(scene.oracle->SelectedMeshes().empty());
}

TEST_F(TranslateToolTest, DragStepsGoIntoTheTransformAndThePositionsStay)
{
  EnterWithSphere();
  const twVec3d start = scene.WidgetPosition(kTranslationWidget);
  const twVec2f end = DragXHandle(50);
  const twVec3d offset(50 * scene.Unit(), 0, 0);
  EXPECT_TRUE(scene.Near(scene.Transform(scene.sphere), ManipulatorScene::Translation(offset)));
  EXPECT_TRUE(scene.Under(scene.Positions(scene.sphere), scene.sphereAtStart, twMat4d()));
  EXPECT_TRUE(scene.Transform(scene.box).IsIdentity()) << "not selected";
  // The frame centre moved with the steps.
  twVec3f centre;
  scene.Mesh(scene.sphere)->GetVector(centre, 0);
  EXPECT_NEAR(centre.x, start.x + offset.x, 1e-5 * scene.Diagonal());

  scene.host.Release(MeshToolHost::kLeft, end.x, end.y);
  EXPECT_TRUE(scene.Shown(kTranslationWidget));
  EXPECT_NEAR(scene.WidgetPosition(kTranslationWidget).x, start.x + offset.x, 1e-5 * scene.Diagonal());
  EXPECT_TRUE(scene.Under(scene.Positions(scene.sphere), scene.sphereAtStart, twMat4d())) << "the edit is open";
}

// The drop (middle button), leaving the tool and a press in another view
// each finish the open edit: the positions move, the transform is gone.
TEST_F(TranslateToolTest, TheDropTheExitAndAPressInAnotherViewFinishTheEdit)
{
  enum class End { Drop, Exit, OtherView };
  const struct {
    const char* name;
    End end;
    bool shownAfter;
  } rows[] = {{"drop", End::Drop, false}, {"exit", End::Exit, false}, {"press in view 1", End::OtherView, true}};
  ASSERT_TRUE(scene.host.OpenSecondView());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EnterWithSphere();
    const std::vector<twVec3d> before = scene.Positions(scene.sphere);
    const twVec2f at = DragXHandle(30);
    scene.host.Release(MeshToolHost::kLeft, at.x, at.y);
    const int updates = CurveUpdates();
    switch (row.end) {
    case End::Drop: scene.host.Click(MeshToolHost::kMiddle, at.x, at.y + 100); break;
    case End::Exit: ASSERT_TRUE(scene.host.SetTool(0)); break;
    case End::OtherView:
      ASSERT_EQ(twApi_ActivateContext(1, nullptr), 1);
      scene.host.Click(MeshToolHost::kLeft, 5, 5);
      ASSERT_EQ(twApi_ActivateContext(0, nullptr), 1);
      break;
    }
    EXPECT_TRUE(scene.Under(scene.Positions(scene.sphere), before,
                            ManipulatorScene::Translation({30 * scene.Unit(), 0, 0})));
    EXPECT_TRUE(scene.Transform(scene.sphere).IsIdentity());
    EXPECT_EQ(scene.Shown(kTranslationWidget), row.shownAfter);
    if (row.end != End::OtherView) {
      EXPECT_GT(CurveUpdates(), updates) << "the managers were refreshed";
    }
  }
}

// The translate record's options: the meshes follow (moveGeometry) and the
// frame centre moves (updateCentre), each on its own.
TEST_F(TranslateToolTest, TheRecordsOptionsChooseWhatFollowsTheWidget)
{
  twTaskDataTranslateMesh* options = Options();
  ASSERT_NE(options, nullptr);
  const struct {
    const char* name;
    bool moveGeometry, updateCentre;
  } rows[] = {{"meshes stay", false, true}, {"frame centre stays", true, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    options->moveGeometry = row.moveGeometry;
    options->updateCentre = row.updateCentre;
    EnterWithSphere();
    const std::vector<twVec3d> before = scene.Positions(scene.sphere);
    twVec3f centreBefore;
    scene.Mesh(scene.sphere)->GetVector(centreBefore, 0);
    const twVec3d grabbedAt = scene.WidgetPosition(kTranslationWidget);
    const twVec2f at = DragXHandle(30);
    scene.host.Release(MeshToolHost::kLeft, at.x, at.y);
    const twVec3d offset(30 * scene.Unit(), 0, 0);
    const double tolerance = 1e-5 * scene.Diagonal();

    twVec3f centre;
    scene.Mesh(scene.sphere)->GetVector(centre, 0);
    const twVec3d widgetAt = scene.WidgetPosition(kTranslationWidget);
    if (row.updateCentre) {
      EXPECT_NEAR(centre.x, centreBefore.x + offset.x, tolerance);
      EXPECT_NEAR(widgetAt.x, grabbedAt.x + offset.x, tolerance);
    } else {
      EXPECT_EQ(centre, centreBefore);
      EXPECT_EQ(widgetAt, grabbedAt) << "back at the grab point";
    }
    EXPECT_TRUE(scene.Near(scene.Transform(scene.sphere),
                           ManipulatorScene::Translation(row.moveGeometry ? offset : twVec3d(0, 0, 0))));

    const int updates = CurveUpdates();
    scene.host.Click(MeshToolHost::kMiddle, at.x, at.y + 100);
    EXPECT_TRUE(scene.Under(scene.Positions(scene.sphere), before,
                            ManipulatorScene::Translation(row.moveGeometry ? offset : twVec3d(0, 0, 0))));
    if (!row.moveGeometry) {
      EXPECT_EQ(CurveUpdates(), updates) << "nothing changed: no refresh pending";
    }
  }
  options->moveGeometry = options->updateCentre = 1;
}

// The widget's orientation: the active mesh's frame matrix under the keys
// that have one (0, 1, 3, 4), world axes under the others and whenever the
// record asks for them.
TEST_F(TranslateToolTest, TheFrameKeyAndWorldAxesChooseTheWidgetsMatrix)
{
  twTriMesh* mesh = scene.Mesh(scene.sphere);
  std::vector<twMat4d> turns;
  for (int key = 0; key <= 6; ++key) {
    turns.push_back(ManipulatorScene::TurnAbout({0, 0, 0}, twVec3d(0.6, 0, 0.8), 0.1 * (key + 1)));
    const twXformf xf = ToXformf(twMat4f(turns.back()));
    mesh->SetMatrix(key, xf.m);
  }
  EnterWithSphere();
  for (int key = 0; key <= 6; ++key) {
    SCOPED_TRACE(key);
    scene.app->SetLongFlag(ManipulatorScene::kFlagFrameKey, key, true);
    ASSERT_EQ(twApi_SyncWidget(), 1);
    twXformf m;
    scene.Widget(kTranslationWidget)->GetMatrix(m.m);
    const bool framed = key == 0 || key == 1 || key == 3 || key == 4;
    EXPECT_TRUE(scene.Near(m, framed ? turns[key] : twMat4d()));
  }
  scene.app->SetLongFlag(ManipulatorScene::kFlagFrameKey, 0, true);
  Options()->frameSource = 1;
  ASSERT_EQ(twApi_SyncWidget(), 1);
  twXformf m;
  scene.Widget(kTranslationWidget)->GetMatrix(m.m);
  EXPECT_TRUE(m.IsIdentity()) << "world axes asked for";
  Options()->frameSource = 0;
}

TEST_F(TranslateToolTest, DeleteIsIgnoredLeftAndRightOnlyRedraw)
{
  EnterWithSphere();
  const int meshes = scene.Meshes()->GetNumObjects();
  scene.host.KeyStroke(kDeleteKey);
  scene.host.Pump();
  EXPECT_EQ(scene.Meshes()->GetNumObjects(), meshes);
  EXPECT_TRUE(scene.Shown(kTranslationWidget));
  twDisplayMgr* display = scene.app->GetDisplayMgr();
  for (const int key : {kLeftKey, kRightKey}) {
    SCOPED_TRACE(key);
    const uint32_t frames = display->GetActiveViewInfo()->frameSerial;
    scene.host.KeyStroke(key);
    EXPECT_GT(display->GetActiveViewInfo()->frameSerial, frames);
    EXPECT_TRUE(scene.Under(scene.Positions(scene.sphere), scene.sphereAtStart, twMat4d()));
    EXPECT_TRUE(scene.Transform(scene.sphere).IsIdentity());
  }
}

// --- The task filter ----------------------------------------------------------------------------

// Requests through twApi_OnTaskRequest, which waits while the kernel is
// busy: the busy case goes to the tool's filter directly.
class ManipulatorFilterTest : public TranslateToolTest {
protected:
  twTaskData* NewRecord(int taskId)
  {
    twTaskData* record = scene.app->GetTaskMgr()->CreateTaskData(taskId);
    if (record)
      record->AddRef();
    return record;
  }
};

TEST_F(ManipulatorFilterTest, RefusedTasksRunNowhere)
{
  EnterWithSphere();
  MeshToolProbe* probe = scene.host.Probe();
  probe->Clear();
  const int meshes = scene.Meshes()->GetNumObjects();
  for (const int task : {0x200B, 0x2012, 0x2013, 0x2014, 0x2015, 0x2021}) {
    SCOPED_TRACE(task);
    twTaskData* record = NewRecord(task);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(twApi_OnTaskRequest(task, record, 1), 0);
    record->Release();
  }
  scene.host.Pump();
  EXPECT_TRUE(probe->Runs().empty());
  EXPECT_EQ(scene.Meshes()->GetNumObjects(), meshes);
  // What the Left and Right keys request is taken and runs nothing.
  EXPECT_EQ(twApi_OnTaskRequest(0xE001, nullptr, 1), 1);
  EXPECT_EQ(twApi_OnTaskRequest(0xE002, nullptr, 1), 1);
}

// The transform tasks run here on a copy that goes back into the request;
// the answer is the task's.  The widget follows the selection.
TEST_F(ManipulatorFilterTest, TransformRequestsRunHereAndAnswerTheTasksResult)
{
  const double quarter = std::acos(-1.0) / 2;
  const struct {
    const char* name;
    int task;
    int operation;
    bool selected;
    bool answer;
    twMat4d moved;  // of the sphere
  } rows[] = {
      {"translate, selected", 0x2023, 0, true, true, ManipulatorScene::Translation({0.5, 0, 0})},
      {"translate, nothing selected", 0x2023, 0, false, false, twMat4d()},
      {"rotate, selected", 0x2025, 1, true, true, ManipulatorScene::TurnAbout({0, 0, 0}, {0, 0, 1}, quarter)},
      {"rotate, nothing selected", 0x2025, 1, false, false, twMat4d()},
      {"scale every mesh", 0x2024, 0, false, true, ManipulatorScene::ScaleAlongAxes({0, 0, 0}, {2, 2, 2})},
      {"scale, nothing selected", 0x2024, 1, false, false, twMat4d()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EnterWithSphere();
    if (!row.selected)
      scene.host.Click(MeshToolHost::kMiddle, 5, 5);
    const std::vector<twVec3d> before = scene.Positions(scene.sphere);
    twTaskData* record = NewRecord(row.task);
    ASSERT_NE(record, nullptr);
    record->opCode = row.operation;
    if (auto* translate = dynamic_cast<twTaskDataTranslateMesh*>(record)) {
      translate->frameSource = 1;
      translate->offset = twVec3f(0.5f, 0, 0);
    } else if (auto* rotate = dynamic_cast<twTaskDataRotateMesh*>(record)) {
      rotate->pivotSource = 1;
      rotate->frameSource = 1;
      rotate->axisChoice = 2;
      rotate->angle = 90;
    } else if (auto* scale = dynamic_cast<twTaskDataScaleMesh*>(record)) {
      scale->pivotSource = 1;
      scale->frameSource = 1;
      scale->scale = twVec3f(2, 2, 2);
    }
    EXPECT_EQ(twApi_OnTaskRequest(row.task, record, 1), row.answer ? 1 : 0);
    EXPECT_TRUE(scene.Under(scene.Positions(scene.sphere), before, row.moved));
    if (auto* rotate = dynamic_cast<twTaskDataRotateMesh*>(record); rotate && row.answer) {
      // The rotation the task built came back into the request.
      EXPECT_NEAR(rotate->rotation.z, std::sqrt(0.5), 1e-6);
      EXPECT_NEAR(rotate->rotation.w, std::sqrt(0.5), 1e-6);
    }
    if (row.selected && row.answer) {
      twVec3f centre;
      scene.Mesh(scene.sphere)->GetVector(centre, 0);
      const twVec3d widgetAt = scene.WidgetPosition(kTranslationWidget);
      EXPECT_NEAR(widgetAt.x, centre.x, 1e-6) << "the widget followed";
      EXPECT_NEAR(widgetAt.y, centre.y, 1e-6) << "the widget followed";
    }
    record->Release();
    ASSERT_TRUE(scene.host.SetTool(0));
  }
}

// Scaling the selection goes to the worker: true once started, false while
// the kernel is busy; the widget comes to the scaled selection when the run
// ends.
TEST_F(ManipulatorFilterTest, ScalingTheSelectionRunsOnTheWorkerAndRefitsAtTheEnd)
{
  EnterWithSphere();
  twTool* tool = scene.app->GetToolMgr()->GetCurrentTool();
  twTaskData* record = NewRecord(0x2024);
  ASSERT_NE(record, nullptr);
  auto* scale = dynamic_cast<twTaskDataScaleMesh*>(record);
  ASSERT_NE(scale, nullptr);
  scale->opCode = 1;
  scale->pivotSource = 1;
  scale->frameSource = 1;
  scale->scale = twVec3f(2, 2, 2);
  const std::vector<twVec3d> before = scene.Positions(scene.sphere);

  MeshToolProbe* probe = scene.host.Probe();
  twTaskData* blocker = NewRecord(MeshToolProbe::kBlockerTask);
  ASSERT_NE(blocker, nullptr);
  probe->Hold(MeshToolProbe::kBlockerTask);
  ASSERT_GE(scene.app->GetTaskMgr()->RunTaskInBackground(0, MeshToolProbe::kBlockerTask, blocker), 0);
  EXPECT_FALSE(tool->OnTaskRequest(0x2024, record, true)) << "busy";
  probe->Release(MeshToolProbe::kBlockerTask);
  scene.host.Pump();
  EXPECT_TRUE(scene.Under(scene.Positions(scene.sphere), before, twMat4d()));

  EXPECT_TRUE(tool->OnTaskRequest(0x2024, record, true)) << "started";
  scene.host.Pump();
  EXPECT_TRUE(
      scene.Under(scene.Positions(scene.sphere), before, ManipulatorScene::ScaleAlongAxes({0, 0, 0}, {2, 2, 2})));
  const twVec3d widgetAt = scene.WidgetPosition(kTranslationWidget);
  EXPECT_NEAR(widgetAt.x, 2 * scene.sphereCentre.x, 1e-4) << "refitted when the run ended";
  record->Release();
}

}  // namespace manipulator_tool_test
