// The plane-widget editor (tool 0x1025) as the host drives it: the flags
// and status messages of its entry and exit, its one pass list, the
// plane-editing request 0xF002 it carries out itself, and a drag of the
// plane through the input path.

#include "WidgetHost.h"
#include "WidgetScene.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApi.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDisplayMgr.h"
#include "twTaskDataEditPlaneWidget.h"
#include "twTaskDataPlaneWidgetEditor.h"
#include "twTaskMgr.h"
#include "twWidget.h"
#include "twWidgetData.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kTool = 0x1025;
using widget_scene::ExpectVec;
using widget_scene::kFlagPlane;
using widget_scene::kPlaneId;
using widget_scene::kPlaneWidget;
using widget_scene::StartPlane;

constexpr int kEditPlaneTask = 0xF002;
constexpr int kPlaneEditorTask = 0xE003;

constexpr int kFlagSwitch10D0A = 0x10D0A;
constexpr int kFlagPlaneImage = 0x19008;
constexpr int kFlagPlaneEditor = 0x19007;
constexpr int kFlagKeepImageAspect = 0x19004;
constexpr int kFlagMeshesShown = 0x10105;

void ExpectPlane(const twPlane3d& got, const twPlane3d& want, const std::string& what)
{
  ExpectVec(got.origin, want.origin, what + " origin");
  ExpectVec(got.normal, want.normal, what + " normal");
  ExpectVec(got.uAxis, want.uAxis, what + " u");
  ExpectVec(got.vAxis, want.vAxis, what + " v");
  EXPECT_NEAR(got.umin, want.umin, 1e-6) << what;
  EXPECT_NEAR(got.umax, want.umax, 1e-6) << what;
  EXPECT_NEAR(got.vmin, want.vmin, 1e-6) << what;
  EXPECT_NEAR(got.vmax, want.vmax, 1e-6) << what;
}

// The values of messages 95-99, in order, when each came exactly once.
std::vector<float> PlaneValues(const std::vector<twMsg>& msgs)
{
  std::vector<float> values;
  for (int code = 95; code <= 99; ++code) {
    const std::vector<twMsg> of = MeshToolHost::Of(msgs, 1, code);
    if (of.size() != 1)
      return {};
    values.push_back(of[0].GetFloat(0));
  }
  return values;
}

std::vector<float> ValuesOf(const twPlane3d& p)
{
  return {float(p.origin.x), float(p.origin.y), float(p.origin.z), float(2 * p.umax), float(2 * p.vmax)};
}

class PlaneEditorToolTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.Ready());
    app = host.App();
    host.SetPlane(kPlaneId, StartPlane());
  }

  int Request(int taskId, twTaskData* data) { return twApi_OnTaskRequest(taskId, data, 0); }

  twTaskData* NewRecord(int taskId)
  {
    twTaskData* record = app->GetTaskMgr()->CreateTaskData(taskId);
    if (record)
      record->AddRef();
    return record;
  }

  WidgetHost host;
  twApp* app = nullptr;
};

TEST_F(PlaneEditorToolTest, EnterAndExitSetTheFlagsAndPostThePlane)
{
  for (const bool meshesShown : {true, false}) {
    SCOPED_TRACE(meshesShown);
    app->SetBooleanFlag(kFlagSwitch10D0A, true, false);
    app->SetBooleanFlag(kFlagPlaneImage, false, false);
    app->SetBooleanFlag(kFlagPlaneEditor, false, false);
    app->SetBooleanFlag(kFlagMeshesShown, meshesShown, false);
    app->SetLongFlag(kFlagPlane, 0x130000, false);
    host.Analytics()->SetActive(kPlaneId, false);
    host.Drain();

    ASSERT_TRUE(host.SetTool(kTool));
    EXPECT_FALSE(app->GetBooleanFlag(kFlagSwitch10D0A));
    EXPECT_EQ(app->GetLongFlag(kFlagPlane), kPlaneId);
    EXPECT_TRUE(app->GetBooleanFlag(kFlagPlaneImage));
    EXPECT_TRUE(app->GetBooleanFlag(kFlagPlaneEditor));
    // Only the image plane's editor hides the meshes.
    EXPECT_EQ(app->GetBooleanFlag(kFlagMeshesShown), meshesShown);
    EXPECT_TRUE(host.Analytics()->IsActive(kPlaneId));
    EXPECT_EQ(PlaneValues(host.Drain()), (std::vector<float>{1, 2, 3, 8, 10}));
    if (twWidget* widget = host.Widget(kPlaneWidget)) {
      EXPECT_TRUE(widget->GetWidgetData()->shown);
    }

    ASSERT_TRUE(host.SetTool(WidgetHost::ToolFor(99)));
    EXPECT_FALSE(app->GetBooleanFlag(kFlagPlaneImage));
    EXPECT_FALSE(app->GetBooleanFlag(kFlagPlaneEditor));
    EXPECT_EQ(app->GetBooleanFlag(kFlagMeshesShown), meshesShown);
    EXPECT_FALSE(host.Analytics()->IsActive(kPlaneId));
    if (twWidget* widget = host.Widget(kPlaneWidget)) {
      EXPECT_FALSE(widget->GetWidgetData()->shown);
    }
    ExpectPlane(host.Plane(kPlaneId), StartPlane(), "untouched");
  }
}

TEST_F(PlaneEditorToolTest, ReEntryKeepsOnePassList)
{
  twDisplayMgr* display = app->GetDisplayMgr();
  // The other tool builds its own list first, so that no list is due but
  // a second one of the editor's.
  ASSERT_TRUE(host.SetTool(WidgetHost::ToolFor(99)));
  ASSERT_TRUE(host.SetTool(kTool));
  const int list = display->GetRedrawMode();
  const std::vector<std::pair<int, bool>> contents = MeshToolHost::ListContents(list);
  ASSERT_EQ(contents.size(), 17u);
  EXPECT_EQ(contents[14], (std::pair<int, bool>{0xA0005, true}));
  const int nextFree = display->NewPassId();

  ASSERT_TRUE(host.SetTool(WidgetHost::ToolFor(99)));
  EXPECT_NE(display->GetRedrawMode(), list);
  ASSERT_TRUE(host.SetTool(kTool));
  EXPECT_EQ(display->GetRedrawMode(), list);
  EXPECT_EQ(MeshToolHost::ListContents(list), contents);
  EXPECT_EQ(display->NewPassId(), nextFree);
  EXPECT_TRUE(host.Redraw());
}

TEST_F(PlaneEditorToolTest, EditRequestByOperationWithTheLockOnAndOff)
{
  ASSERT_TRUE(host.SetTool(kTool));
  const twPlane3d start = StartPlane();
  twPlane3d width = start, height = start, both = start, reset, flipped = start, turned = start;
  width.umin = -3, width.umax = 3;
  height.vmin = -4, height.vmax = 4;
  both.umin = -3, both.umax = 3, both.vmin = -4, both.vmax = 4;
  flipped.normal = {0, 0, -1}, flipped.uAxis = {-1, 0, 0};
  turned.uAxis = {0, 1, 0}, turned.vAxis = {-1, 0, 0};

  // No image is selected: with the lock on, the sizing operations leave the
  // plane as it is and post it; with it off they size it and post nothing.
  const struct {
    int op;
    bool locked;
    twPlane3d want;
    bool posted;
  } cases[] = {
      {0, false, both, false},  {0, true, start, true},   {1, false, width, false}, {1, true, start, true},
      {2, false, height, false}, {2, true, start, true},  {3, false, reset, true},  {3, true, reset, true},
      {4, false, flipped, true}, {4, true, flipped, true}, {5, false, turned, true}, {5, true, turned, true},
      {6, false, start, true},  {99, true, start, true},
  };
  for (const auto& c : cases) {
    const std::string what = "op " + std::to_string(c.op) + (c.locked ? " locked" : "");
    host.SetPlane(kPlaneId, start);
    app->SetBooleanFlag(kFlagKeepImageAspect, c.locked, false);
    app->SetBooleanFlag(kFlagPlaneImage, false, false);
    if (twWidget* widget = host.Widget(kPlaneWidget))
      widget->GetWidgetData()->shown = false;
    host.Camera()->SetFitPending(false);
    host.Drain();

    auto* record = static_cast<twTaskDataEditPlaneWidget*>(NewRecord(kEditPlaneTask));
    ASSERT_NE(record, nullptr);
    record->opCode = c.op;
    record->width = 6;
    record->height = 8;
    EXPECT_EQ(Request(kEditPlaneTask, record), 1) << what;
    record->Release();

    const twPlane3d got = host.Plane(kPlaneId);
    ExpectPlane(got, c.want, what);
    const std::vector<float> values = PlaneValues(host.Drain());
    EXPECT_EQ(values, c.posted ? ValuesOf(c.want) : std::vector<float>{}) << what;
    EXPECT_TRUE(app->GetBooleanFlag(kFlagPlaneImage)) << what;
    EXPECT_TRUE(host.Camera()->IsFitPending()) << what;
    if (twWidget* widget = host.Widget(kPlaneWidget)) {
      EXPECT_TRUE(widget->GetWidgetData()->shown) << what;
    }
  }
}

TEST_F(PlaneEditorToolTest, RequestWithoutRecordAndOtherTasks)
{
  ASSERT_TRUE(host.SetTool(kTool));
  host.Drain();
  EXPECT_EQ(Request(kEditPlaneTask, nullptr), 1);
  ExpectPlane(host.Plane(kPlaneId), StartPlane(), "no record");
  EXPECT_TRUE(PlaneValues(host.Drain()).empty());

  // Other tasks run as every tool runs them: here the plane editor task
  // flips the plane named by long flag 0x27000, which the tool set.
  auto* record = static_cast<twTaskDataPlaneWidgetEditor*>(NewRecord(kPlaneEditorTask));
  ASSERT_NE(record, nullptr);
  record->opCode = 2;
  record->planeFlag = kFlagPlane;
  EXPECT_EQ(Request(kPlaneEditorTask, record), 1);
  record->Release();
  EXPECT_NEAR(host.Plane(kPlaneId).normal.z, -1.0, 1e-9);
}

// The plane widget moves the plane in its own plane when its body is
// dragged with Shift; the button-up posts the plane's new values.
TEST_F(PlaneEditorToolTest, DragOfThePlaneThroughTheInputPath)
{
  if (!host.Widget(kPlaneWidget))
    GTEST_SKIP() << "the plane widget is not registered";
  const twBox3d box{{0, 0, 0}, {10, 10, 10}};
  ASSERT_TRUE(host.FrontView(box));
  twPlane3d plane;
  plane.origin = {5, 5, 10};
  plane.umin = -3, plane.umax = 3, plane.vmin = -3, plane.vmax = 3;
  host.SetPlane(kPlaneId, plane);
  ASSERT_TRUE(host.SetTool(kTool));
  ASSERT_TRUE(host.Redraw());
  host.Drain();

  // Grab the body between the centre and a corner, clear of the axes.
  const twVec2d grab = host.Window({6.5, 6.0, 10});
  const twVec2d to = host.Window({8.5, 6.0, 10});
  host.Gesture(MeshToolHost::kLeft, {{float(grab.x), float(grab.y)},
                                     {float((grab.x + to.x) / 2), float(grab.y)},
                                     {float(to.x), float(to.y)}},
               MeshToolHost::kShift);
  const twPlane3d moved = host.Plane(kPlaneId);
  EXPECT_NEAR(moved.origin.x, 7.0, 0.1);
  EXPECT_NEAR(moved.origin.y, 5.0, 0.1);
  EXPECT_NEAR(moved.origin.z, 10.0, 1e-6);
  EXPECT_NEAR(moved.umax, 3.0, 1e-6);
  const std::vector<float> values = PlaneValues(host.Drain());
  ASSERT_EQ(values.size(), 5u);
  EXPECT_FLOAT_EQ(values[0], float(moved.origin.x));
  EXPECT_FLOAT_EQ(values[3], 6.0f);
  EXPECT_FALSE(host.Widget(kPlaneWidget)->GetWidgetData()->dragging);
}

}  // namespace
