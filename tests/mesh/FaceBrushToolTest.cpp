// The face brushes as the desktop program drives them.  What a stroke must
// select is what the mesh selection task selects when it is run directly
// at the same pick with the same operation: the sphere brush (kind 0) sized
// by float flag 0x44002, the circle brush (kind 1) by 0x44003.  Plain
// strokes add, Ctrl strokes (and a pen button bound to erasing) remove;
// the plane widget, switched on with F5, takes the left button instead and
// turns through its preset orientations with Left; the middle button
// empties every mesh; the screen box keeps to the active view, or to none
// without one; and the brushed faces are drawn selected.

#include "DraggerTestTool.h"
#include "FaceBrushTestTool.h"
#include "MeshToolHost.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twPlane3d.h"
#include "twShaderDataCurveDefault.h"
#include "twShaderDataScreenBoxWidget.h"
#include "twSurfaceMgr.h"
#include "twTaskDataMeshSelection.h"
#include "twTaskDataTriangleInfo.h"
#include "twTaskMgr.h"
#include "twTool.h"
#include "twToolMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twWidget.h"
#include "twWidgetData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace face_brush_test {

constexpr int kSphereBrush = 0x3023;
constexpr int kCircleBrush = 0x3046;
constexpr int kSphereRadiusFlag = 0x44002;
constexpr int kCircleRadiusFlag = 0x44003;
constexpr int kBrushCtrlFlag = 0x17000;
constexpr int kBrushButtonFlag = 0x22000;
constexpr int kF5Key = 0x74, kLeftKey = 0x25, kHomeKey = 0x24;
constexpr int kPlaneWidget = 5;
constexpr int kPlaneIdFlag = 0x27000;
constexpr int kOpAdd = 6, kOpRemove = 4;
constexpr int kShapeCircle = 1, kShapeSphere = 3;

class FaceBrush : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.Ready());
    left = host.Import("left", MeshFixtures::Sphere({-1.2f, 0, 0}, 1.0f));
    right = host.Import("right", MeshFixtures::Sphere({1.2f, 0, 0}, 1.0f));
    ASSERT_GE(left, 0);
    ASSERT_GE(right, 0);
    twApp* app = host.App();
    app->SetFloatFlag(kSphereRadiusFlag, 0.3f, true);
    app->SetFloatFlag(kCircleRadiusFlag, 25.0f, true);
  }

  void Enter(int toolId)
  {
    ASSERT_TRUE(host.SetTool(toolId));
    ASSERT_TRUE(host.Frame());
    oracle = std::make_unique<MeshOracle>(host.Oracle());
  }

  twSurfaceMgr* Surfaces() const { return host.App()->GetDataBaseMgr()->GetSurfaceMgr(); }
  // Every selected face, as (mesh, face).
  std::set<std::pair<int, int>> Selected() const
  {
    std::set<std::pair<int, int>> all;
    for (const int mesh : {left, right})
      for (const int face : oracle->SelectedFaces(mesh))
        all.insert({mesh, face});
    return all;
  }
  void ClearAll() const
  {
    for (const int mesh : {left, right})
      Surfaces()->GetMesh(mesh)->GetTriSet()->ClearElementSelection();
  }

  // What the selection task selects, run here at the pick under each window
  // point in turn, from the selection as it is.
  std::set<std::pair<int, int>> Direct(int shape, int operation, const std::vector<twVec2f>& points)
  {
    twTaskMgr* tasks = host.App()->GetTaskMgr();
    twTaskDataTriangleInfo pick;
    auto* record = dynamic_cast<twTaskDataMeshSelection*>(tasks->CreateTaskData(twTaskDataMeshSelection::kTaskId));
    EXPECT_NE(record, nullptr);
    if (!record)
      return {};
    record->AddRef();
    for (const twVec2f& p : points) {
      // The kernel's pixels count rows upwards.
      pick.x = p.x;
      pick.y = static_cast<float>(MeshToolHost::kHeight) - p.y;
      if (!tasks->RunTask(twTaskDataTriangleInfo::kTaskId, &pick) || !pick.hit)
        continue;
      record->opCode = operation;
      record->shape = shape;
      record->brushMode = 0;
      record->x0 = pick.x;
      record->y0 = pick.y;
      record->centre = twVec3f(pick.point);
      EXPECT_TRUE(tasks->RunTask(twTaskDataMeshSelection::kTaskId, record));
    }
    record->Release();
    return Selected();
  }

  void Stroke(const std::vector<twVec2f>& path, int modifiers = MeshToolHost::kNone)
  {
    host.Gesture(MeshToolHost::kLeft, path, modifiers);
  }

  twVec2f On(int mesh, double u, double v) const
  {
    const twVec2d c = oracle->Window({mesh == left ? -1.2 : 1.2, 0, 0});
    const double r = oracle->Window({mesh == left ? -0.2 : 2.2, 0, 0}).x - c.x;
    return twVec2f(c.x + u * r, c.y + v * r);
  }

  twWidget* Widget() const { return host.App()->GetToolMgr()->GetWidget(kPlaneWidget); }

  MeshToolHost host;
  int left = -1, right = -1;
  std::unique_ptr<MeshOracle> oracle;
};

// A plain stroke adds what the task adds at each of its picks; Ctrl, or
// the pen button bound to erasing, removes.
TEST_F(FaceBrush, StrokesSelectWhatTheSelectionTaskSelectsAtTheSamePicks)
{
  for (const auto& [id, shape] : {std::pair{kSphereBrush, kShapeSphere}, std::pair{kCircleBrush, kShapeCircle}}) {
    SCOPED_TRACE(testing::Message() << std::hex << id);
    Enter(id);
    ClearAll();
    const std::vector<twVec2f> first = {On(left, -0.3, -0.2), On(left, 0.0, -0.1), On(left, 0.3, 0.0)};
    const std::vector<twVec2f> second = {On(right, 0.0, 0.3)};
    const std::vector<twVec2f> erase = {On(left, 0.0, -0.1)};

    const std::set<std::pair<int, int>> expectFirst = Direct(shape, kOpAdd, first);
    const std::set<std::pair<int, int>> expectBoth = Direct(shape, kOpAdd, second);
    const std::set<std::pair<int, int>> expectErased = Direct(shape, kOpRemove, erase);
    ASSERT_FALSE(expectFirst.empty());
    ASSERT_GT(expectBoth.size(), expectFirst.size());
    ASSERT_LT(expectErased.size(), expectBoth.size());
    ClearAll();

    Stroke(first);
    EXPECT_EQ(Selected(), expectFirst) << "a plain stroke adds at every step";
    Stroke(second);
    EXPECT_EQ(Selected(), expectBoth) << "a second stroke adds to the first";
    Stroke(erase, MeshToolHost::kCtrl);
    EXPECT_EQ(Selected(), expectErased) << "Ctrl removes";

    // The pen's erasing button counts as Ctrl while its binding is on.
    Stroke(erase);
    EXPECT_EQ(Selected(), expectBoth);
    host.App()->SetBooleanFlag(kBrushCtrlFlag, true, true);
    host.App()->SetLongFlag(kBrushButtonFlag, 2, true);
    Stroke(erase);
    EXPECT_EQ(Selected(), expectErased);
    host.App()->SetLongFlag(kBrushButtonFlag, 0, true);
    Stroke(erase);
    EXPECT_EQ(Selected(), expectBoth) << "the binding off, plain adds again";
    host.App()->SetBooleanFlag(kBrushCtrlFlag, false, true);
  }
}

// Each kind reads its own radius flag only.
TEST_F(FaceBrush, EachKindIsSizedByItsOwnFlag)
{
  const struct {
    int id;
    int ownFlag, otherFlag;
    float ownLarger, otherLarger;
  } rows[] = {
      {kSphereBrush, kSphereRadiusFlag, kCircleRadiusFlag, 0.6f, 60.0f},
      {kCircleBrush, kCircleRadiusFlag, kSphereRadiusFlag, 60.0f, 0.6f},
  };
  twApp* app = host.App();
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << row.id);
    app->SetFloatFlag(kSphereRadiusFlag, 0.3f, true);
    app->SetFloatFlag(kCircleRadiusFlag, 25.0f, true);
    Enter(row.id);
    const std::vector<twVec2f> dab = {On(left, 0.0, 0.0)};
    const auto count = [&] {
      ClearAll();
      Stroke(dab);
      return Selected().size();
    };
    const size_t plain = count();
    ASSERT_GT(plain, 0u);
    app->SetFloatFlag(row.otherFlag, row.otherLarger, true);
    EXPECT_EQ(count(), plain) << "the other kind's flag changes nothing";
    app->SetFloatFlag(row.ownFlag, row.ownLarger, true);
    EXPECT_GT(count(), plain) << "its own flag sizes the brush";
  }
}

// F5 switches the widget on: the left button then grabs its handles (the
// drag mode from Shift and Ctrl) and never brushes, a press beside them
// does nothing.  F5 again gives the brush back.  Left steps the plane
// through six orientations back to where it was.
TEST_F(FaceBrush, TheWidgetTakesTheLeftButtonWhileItIsOn)
{
  Enter(kSphereBrush);
  ClearAll();
  twWidget* widget = Widget();
  ASSERT_NE(widget, nullptr);
  twWidgetData* data = widget->GetWidgetData();
  ASSERT_NE(data, nullptr);
  EXPECT_FALSE(data->shown);

  host.KeyStroke(kF5Key);
  ASSERT_TRUE(data->shown);
  host.Click(MeshToolHost::kLeft, 5, 5);
  const twVec2f onSphere = On(left, 0.0, 0.0);
  Stroke({onSphere, On(left, 0.2, 0.0)});
  EXPECT_TRUE(Selected().empty()) << "no brush while the widget is on";

  // The plane's body at its centre, the origin of the default plane.
  const twVec2d body = oracle->Window({0, 0, 0});
  for (const auto& [modifiers, dragMode] :
       {std::pair{MeshToolHost::kNone, 0}, std::pair{MeshToolHost::kShift, 1}, std::pair{MeshToolHost::kCtrl, 2}}) {
    SCOPED_TRACE(modifiers);
    host.Press(MeshToolHost::kLeft, static_cast<float>(body.x), static_cast<float>(body.y), modifiers);
    EXPECT_TRUE(data->dragging) << "the plane's body is grabbed";
    EXPECT_EQ(widget->GetMode(), dragMode);
    host.Release(MeshToolHost::kLeft, static_cast<float>(body.x), static_cast<float>(body.y));
    EXPECT_FALSE(data->dragging);
  }
  EXPECT_TRUE(Selected().empty());

  // The widget edits the analytic plane named by long flag 0x27000.
  const auto normal = [&] {
    twAnalyticSurfaceMgr* analytics = host.App()->GetDataBaseMgr()->GetAnalyticSurfaceMgr();
    twAnalyticPlane* plane = analytics ? analytics->GetPlane(host.App()->GetLongFlag(kPlaneIdFlag)) : nullptr;
    twPlane3d p;
    if (plane)
      plane->GetPlane(p);
    return p.normal;
  };
  host.KeyStroke(kLeftKey);
  const twVec3d start = normal();
  for (int step = 1; step <= 6; ++step) {
    host.KeyStroke(kLeftKey);
    const twVec3d now = normal();
    if (step < 6)
      EXPECT_GT((now - start).Length(), 0.5) << step;
    else
      EXPECT_LT((now - start).Length(), 1e-9) << "six steps turn the plane back";
  }

  host.KeyStroke(kF5Key);
  EXPECT_FALSE(data->shown) << "F5 twice leaves the widget off";
  Stroke({onSphere});
  EXPECT_FALSE(Selected().empty()) << "the brush is back";
}

// The middle button empties the face selection of every mesh, the
// selection was taken off the picture with it, and what a stroke selected
// is drawn selected where the stroke went.
TEST_F(FaceBrush, BrushedFacesAreDrawnSelectedAndTheMiddleButtonEmptiesEveryMesh)
{
  Enter(kCircleBrush);
  ClearAll();
  const std::vector<unsigned char> before = host.Pixels();
  const twVec2f a = On(left, 0.0, 0.0), b = On(right, 0.0, 0.0);
  Stroke({a});
  Stroke({b});
  ASSERT_FALSE(oracle->SelectedFaces(left).empty());
  ASSERT_FALSE(oracle->SelectedFaces(right).empty());

  // A face of the footprint reaches a little beyond the circle.
  const MeshToolHost::ChangedPixels painted = MeshToolHost::Changed(before, host.Pixels());
  const double reach = 25.0 + 12.0;
  EXPECT_GT(painted.count, 500);
  EXPECT_GE(painted.left, a.x - reach);
  EXPECT_LE(painted.right, b.x + reach);
  EXPECT_GE(painted.top, std::min(a.y, b.y) - reach);
  EXPECT_LE(painted.bottom, std::max(a.y, b.y) + reach);
  // Between the two spheres nothing was brushed.
  const std::vector<unsigned char> now = host.Pixels();
  const int mid = static_cast<int>((a.x + b.x) / 2), row = MeshToolHost::kHeight - static_cast<int>(a.y);
  for (int c = 0; c < 3; ++c)
    EXPECT_EQ(now[(row * MeshToolHost::kWidth + mid) * 3 + c], before[(row * MeshToolHost::kWidth + mid) * 3 + c]);

  host.Click(MeshToolHost::kMiddle, static_cast<float>(a.x), static_cast<float>(a.y));
  EXPECT_EQ(Surfaces()->CountSelectedFaces(), 0);
  ASSERT_TRUE(host.Redraw());
  EXPECT_EQ(MeshToolHost::Differences(before, host.Pixels()), 0);
}

// The screen box shows in the active view alone, in none while no view is
// active; Resume (the Home key suspends and resumes the tool) follows the
// view that is active then.
TEST_F(FaceBrush, TheScreenBoxKeepsToTheActiveView)
{
  ASSERT_TRUE(host.OpenViews(2));
  twDisplayMgr* display = host.App()->GetDisplayMgr();
  using Fn = FaceBrushTestTool* (*)();
  auto* get = reinterpret_cast<Fn>(host.TestModuleSymbol("MeshToolTestFaceBrush"));
  ASSERT_NE(get, nullptr);
  FaceBrushTestTool* brush = get();
  ASSERT_NE(brush, nullptr);
  const auto shownIn = [&]() {
    std::vector<int> views;
    if (brush->screenBoxRecord)
      for (int v = 0; v < 10; ++v)
        if (brush->screenBoxRecord->inView[v])
          views.push_back(v);
    return views;
  };

  display->SetActiveView(-1);
  ASSERT_TRUE(host.SetTool(FaceBrushTestTool::kToolId));
  EXPECT_EQ(shownIn(), std::vector<int>{}) << "no active view: no view shows it";

  display->SetActiveView(1);
  host.KeyStroke(kHomeKey);
  EXPECT_EQ(shownIn(), std::vector<int>{1});
  ASSERT_TRUE(host.DrawView(0));
  host.KeyStroke(kHomeKey);
  EXPECT_EQ(shownIn(), std::vector<int>{0});
}

// While the widget moves only the active view is drawn, after each step;
// the release draws every view.  The test module's curve shader notes the
// views that drew the main list's curve record.
TEST_F(FaceBrush, AWidgetDragDrawsTheActiveViewAndEveryViewAtTheRelease)
{
  ASSERT_TRUE(host.OpenViews(2));
  CurveDrawSpy* spy = host.CurveDraws();
  ASSERT_NE(spy, nullptr);
  using Fn = FaceBrushTestTool* (*)();
  auto* get = reinterpret_cast<Fn>(host.TestModuleSymbol("MeshToolTestFaceBrush"));
  ASSERT_NE(get, nullptr);
  FaceBrushTestTool* brush = get();
  Enter(FaceBrushTestTool::kToolId);
  twShaderData* marker = brush->lists.curveDefault;
  ASSERT_NE(marker, nullptr);
  marker->enabled = true;
  const auto ticks = [&] {
    for (const int view : {0, 1}) {
      twApi_ActivateContext(view, nullptr);
      for (int tick = 0; tick < 8; ++tick)
        twApi_OnTimer(view);
    }
    twApi_ActivateContext(0, nullptr);
    host.App()->GetDisplayMgr()->SetActiveView(0);
  };
  const auto drawnIn = [&] {
    std::set<int> views;
    for (const auto& [view, drawn] : spy->Draws())
      if (drawn == marker)
        views.insert(view);
    return views;
  };
  ticks();
  host.KeyStroke(kF5Key);
  ticks();

  const twVec2d body = oracle->Window({0, 0, 0});
  host.Press(MeshToolHost::kLeft, static_cast<float>(body.x), static_cast<float>(body.y));
  ASSERT_TRUE(Widget()->GetWidgetData()->dragging);
  ticks();
  spy->Clear();
  host.Drag(static_cast<float>(body.x + 15), static_cast<float>(body.y - 10));
  ticks();
  EXPECT_EQ(drawnIn(), std::set<int>{0}) << "a drag step draws the active view";
  spy->Clear();
  host.Release(MeshToolHost::kLeft, static_cast<float>(body.x + 15), static_cast<float>(body.y - 10));
  ticks();
  EXPECT_EQ(drawnIn(), (std::set<int>{0, 1})) << "the release draws every view";
  EXPECT_EQ(Surfaces()->CountSelectedFaces(), 0) << "the plain brush applies nothing at the release";
}

}  // namespace face_brush_test
