// The two-plane deformer (0x6011) as the desktop program drives it, on a
// box mesh (0, 0, 0)-(2, 4, 10) in the front view, where the fitted plane
// lies on the box's top face (z = 10) facing the viewer: H arms the
// stretch, a Shift drag moves the plane in itself, the drop finishes the
// edit.  Armed, the finish stretches the selected mesh once by the move
// of the planes; unarmed, or armed and disarmed again, nothing moves.
// '1' and '2' choose the current plane, key-up events of the tool's keys
// are swallowed, and the plane filter's rewrite of plane-sculpt requests
// stays for every request but the tool's own.
//
// Both planes of each pair are the one analytic plane of long flag
// 0x27000, so the stretch moves every vertex off the reference plane by
// the plane's shift and leaves the vertices on it (the top face) in place.

#include "MeshFixtures.h"
#include "MeshOracle.h"
#include "MeshToolHost.h"
#include "Picture.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twMultiWidget.h"
#include "twPlane3f.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataPlaneSculptMesh.h"
#include "twTaskMgr.h"
#include "twToolMgr.h"
#include "twTriMesh.h"
#include "twWidget.h"
#include "twWidgetData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// Named: the tests of this program share unity batches.
namespace two_plane_deformer_test {

constexpr int kTool = 0x6011;
constexpr int kMultiPlaneWidget = 8;
constexpr int kPlaneIdFlag = 0x27000;
constexpr int kPlaneStyleFlag = 0x20082;
constexpr int kKeyH = 0x48, kKey1 = 0x31, kKey2 = 0x32;
constexpr int kWidth = MeshToolHost::kWidth, kHeight = MeshToolHost::kHeight;

class TwoPlaneDeformerTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.Ready());
    app = host.App();
    mesh = host.Import("box", MeshFixtures::Box(low, high));
    ASSERT_GE(mesh, 0);
    // Far off and never selected: the framed view takes in the whole plane.
    ASSERT_GE(host.Import("far-low", MeshFixtures::Box({-6, -5, 4}, {-5.5f, -4.5f, 4.5f})), 0);
    ASSERT_GE(host.Import("far-high", MeshFixtures::Box({8, 9, 4}, {8.5f, 9.5f, 4.5f})), 0);
    atStart = Positions();
    ASSERT_TRUE(host.SetViewType(MeshToolHost::kFrontView));
    Meshes()->ClearSelection();
    Meshes()->SelectObject(mesh, false);
    ASSERT_TRUE(host.SetTool(kTool));
    ASSERT_TRUE(host.Redraw());
    oracle = std::make_unique<MeshOracle>(host.Oracle());
  }

  twSurfaceMgr* Meshes() { return app->GetDataBaseMgr()->GetSurfaceMgr(); }
  twMultiWidget* Multi() { return dynamic_cast<twMultiWidget*>(app->GetToolMgr()->GetWidget(kMultiPlaneWidget)); }
  bool Shown()
  {
    twMultiWidget* multi = Multi();
    twWidget* current = multi ? multi->GetCurrentWidget() : nullptr;
    return current && current->GetWidgetData() && current->GetWidgetData()->shown;
  }
  bool Plane(twPlane3f& out)
  {
    twAnalyticSurfaceMgr* analytics = app->GetDataBaseMgr()->GetAnalyticSurfaceMgr();
    const int id = app->GetLongFlag(kPlaneIdFlag);
    if (!analytics->IsPlane(id))
      return false;
    analytics->GetPlane(id)->GetPlane3f(out);
    return true;
  }
  std::vector<twVec3f> Positions()
  {
    std::vector<twVec3f> out;
    twPointSet* vertices = Meshes()->GetMesh(mesh)->GetPointSetSlot(0);
    for (int v = 0; v < vertices->GetNumElements(); ++v)
      if (vertices->IsElementUsed(v))
        out.push_back(*vertices->GetPoint(v));
    return out;
  }
  twVec2f Window(const twVec3f& p) const
  {
    const twVec2d w = oracle->Window({p.x, p.y, p.z});
    return {float(w.x), float(w.y)};
  }

  // The Enter leaves the widget hidden; a box gesture over the mesh
  // selects it and brings the widget, fitted to it.
  void ShowWidget()
  {
    const twVec2f a = Window({-1, 5, 10}), b = Window({3, -1, 10});
    host.Gesture(MeshToolHost::kLeft, {a, {(a.x + b.x) / 2, (a.y + b.y) / 2}, b});
    ASSERT_TRUE(Shown());
    ASSERT_TRUE(Plane(fitted));
  }
  // A Shift drag of the plane's body, in the plane, by (dx, dy) pixels.
  void DragPlane(float dx, float dy)
  {
    const twVec2f grab = Window({1.5f, 3.2f, 10});
    std::vector<twVec2f> path;
    for (int i = 0; i <= 8; ++i)
      path.push_back({grab.x + dx * i / 8, grab.y + dy * i / 8});
    host.Gesture(MeshToolHost::kLeft, path, MeshToolHost::kShift);
  }
  // The middle button drops the widget and finishes the edit.
  void Drop() { host.Click(MeshToolHost::kMiddle, 5, 5); }

  ::testing::AssertionResult Unmoved()
  {
    const std::vector<twVec3f> now = Positions();
    for (size_t i = 0; i < now.size(); ++i)
      if (!(now[i] == atStart[i]))
        return ::testing::AssertionFailure() << "vertex " << i << " moved";
    return ::testing::AssertionSuccess();
  }

  MeshToolHost host;
  twApp* app = nullptr;
  int mesh = -1;
  const twVec3f low{0, 0, 0}, high{2, 4, 10};
  std::vector<twVec3f> atStart;
  std::unique_ptr<MeshOracle> oracle;
  twPlane3f fitted;
};

// The Enter leaves the widget hidden, with the first plane current,
// until a selection shows it fitted to the selection.
TEST_F(TwoPlaneDeformerTest, TheSelectionShowsThePlanesAndTheExitGivesThePlainStyleBack)
{
  EXPECT_EQ(app->GetLongFlag(kPlaneStyleFlag), 7);
  EXPECT_FALSE(Shown());
  ASSERT_NE(Multi(), nullptr);
  EXPECT_EQ(Multi()->GetCurrentIndex(), 0);
  ShowWidget();
  EXPECT_NEAR(fitted.origin.z, 10, 1e-5) << "on the box's top face";
  EXPECT_NEAR(fitted.origin.x, 1, 1e-5);
  EXPECT_NEAR(fitted.origin.y, 2, 1e-5);
  ASSERT_TRUE(host.SetTool(0));
  EXPECT_EQ(app->GetLongFlag(kPlaneStyleFlag), 1);
}

// Armed, the drop after a drag requests the stretch once with both pairs:
// every vertex below the reference plane follows the plane's shift, the
// top face on it stays.  The request passed the plane filter as built: a
// hole projection would have left the closed box alone.
TEST_F(TwoPlaneDeformerTest, AnArmedDragStretchesTheMeshOnceByThePlanesShift)
{
  ShowWidget();
  host.KeyStroke(kKeyH);
  DragPlane(40, -24);
  twPlane3f moved;
  ASSERT_TRUE(Plane(moved));
  const twVec3f shift = moved.origin - fitted.origin;
  ASSERT_GT(shift.Length(), 0.1f) << "the drag moved the plane";
  EXPECT_NEAR(shift.z, 0, 1e-5) << "in the plane";
  EXPECT_TRUE(Unmoved()) << "nothing moves before the edit is finished";

  Drop();
  const std::vector<twVec3f> now = Positions();
  ASSERT_EQ(now.size(), atStart.size());
  int stayed = 0;
  for (size_t i = 0; i < now.size(); ++i) {
    const bool onPlane = fitted.SignedDistance(atStart[i]) == 0.0f;
    const twVec3f want = onPlane ? atStart[i] : atStart[i] + shift;
    stayed += onPlane;
    EXPECT_NEAR(now[i].x, want.x, 1e-4) << i;
    EXPECT_NEAR(now[i].y, want.y, 1e-4) << i;
    EXPECT_NEAR(now[i].z, want.z, 1e-4) << i;
  }
  EXPECT_GT(stayed, 0) << "the top face lies on the plane";
  EXPECT_LT(stayed, int(now.size()));

  // The moved pair is the new reference: leaving the tool finishes again
  // with nothing moved since.
  ASSERT_TRUE(host.SetTool(0));
  const std::vector<twVec3f> after = Positions();
  for (size_t i = 0; i < now.size(); ++i)
    EXPECT_TRUE(after[i] == now[i]) << i;
}

// Unarmed, armed and disarmed again, or with H only released: the drop
// after a drag moves no vertex, and the plane stays where it was dragged.
TEST_F(TwoPlaneDeformerTest, WithoutTheArmedStretchNothingMoves)
{
  const struct {
    const char* name;
    int downs, ups;  // H key events before the drag
  } rows[] = {{"unarmed", 0, 0}, {"H twice", 2, 2}, {"H released only", 0, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ShowWidget();
    for (int i = 0; i < std::max(row.downs, row.ups); ++i) {
      if (i < row.downs)
        host.Key(kKeyH, true);
      if (i < row.ups)
        host.Key(kKeyH, false);
    }
    DragPlane(30, 0);
    twPlane3f moved;
    ASSERT_TRUE(Plane(moved));
    Drop();
    EXPECT_TRUE(Unmoved());
    twPlane3f dropped;
    ASSERT_TRUE(Plane(dropped));
    EXPECT_TRUE(dropped.origin == moved.origin);
    EXPECT_TRUE(Meshes()->GetMesh(mesh)->IsVisible()) << "H is the tool's, not the selection's hide";
  }
}

// '1' and '2' make the first or second plane current on key-down; their
// key-up events change nothing.
TEST_F(TwoPlaneDeformerTest, OneAndTwoChooseTheCurrentPlaneOnKeyDown)
{
  twMultiWidget* multi = Multi();
  ASSERT_NE(multi, nullptr);
  host.Key(kKey2, true);
  EXPECT_EQ(multi->GetCurrentIndex(), 1);
  EXPECT_TRUE(multi->GetWidgetAt(1)->IsHighlighted());
  EXPECT_FALSE(multi->GetWidgetAt(0)->IsHighlighted());
  host.Key(kKey1, false);
  EXPECT_EQ(multi->GetCurrentIndex(), 1) << "key-up";
  host.Key(kKey2, false);
  host.Key(kKey1, true);
  EXPECT_EQ(multi->GetCurrentIndex(), 0);
  EXPECT_TRUE(multi->GetWidgetAt(0)->IsHighlighted());
}

// A plane-sculpt request of the host still becomes the hole projection
// onto the plane, even with operation 0: the closed box does not move.
TEST_F(TwoPlaneDeformerTest, AHostsPlaneSculptRequestIsStillAHoleProjection)
{
  ShowWidget();
  host.KeyStroke(kKeyH);
  twTaskData* made = app->GetTaskMgr()->CreateTaskData(twTaskDataPlaneSculptMesh::kTaskId);
  auto* request = dynamic_cast<twTaskDataPlaneSculptMesh*>(made);
  ASSERT_NE(request, nullptr);
  request->AddRef();
  ASSERT_GE(request->planeCount, 2);
  request->opCode = 0;
  request->sourcePlanes[0] = request->sourcePlanes[1] = fitted;
  request->targetPlanes[0] = request->targetPlanes[1] = fitted;
  request->targetPlanes[0].origin += twVec3f(1, 0, 0);
  request->targetPlanes[1].origin += twVec3f(1, 0, 0);
  twApi_OnTaskRequest(twTaskDataPlaneSculptMesh::kTaskId, request, 0);
  EXPECT_TRUE(Unmoved());
  EXPECT_EQ(request->opCode, 0) << "the request itself stays as it was";
  request->Release();
}

// The two planes drawn around the fitted plane; the current one
// emphasised, so that '2' changes the picture there and nowhere else.
TEST_F(TwoPlaneDeformerTest, TheTwoPlanesAreDrawnOnThePlaneWithTheCurrentOneEmphasised)
{
  ShowWidget();
  ASSERT_TRUE(host.Redraw());
  const Picture first = Picture::Read(kWidth, kHeight);
  first.Keep("two-planes-first");
  host.KeyStroke(kKey2);
  ASSERT_TRUE(host.Redraw());
  const Picture second = Picture::Read(kWidth, kHeight);
  second.Keep("two-planes-second");
  Multi()->GetWidgetAt(0)->GetWidgetData()->shown = false;
  Multi()->GetWidgetAt(1)->GetWidgetData()->shown = false;
  ASSERT_TRUE(host.Redraw());
  const Picture none = Picture::Read(kWidth, kHeight);
  none.Keep("two-planes-hidden");

  // The plane's outline in the window, corners (umin, vmin) and (umax, vmax).
  const twVec2f a = Window(fitted.Evaluate(float(fitted.umin), float(fitted.vmin)));
  const twVec2f b = Window(fitted.Evaluate(float(fitted.umax), float(fitted.vmax)));
  const float left = std::min(a.x, b.x), right = std::max(a.x, b.x);
  const float top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
  const auto within = [&](const MeshToolHost::ChangedPixels& c) {
    return c.count > 0 && c.left >= left - 3 && c.right <= right + 3 && c.top >= top - 3 && c.bottom <= bottom + 3;
  };
  const MeshToolHost::ChangedPixels drawn = MeshToolHost::Changed(first.rgb, none.rgb);
  EXPECT_TRUE(within(drawn)) << drawn.left << " " << drawn.right << " " << drawn.top << " " << drawn.bottom;
  EXPECT_NEAR(drawn.left, left, 3);
  EXPECT_NEAR(drawn.right, right, 3);
  EXPECT_NEAR(drawn.top, top, 3);
  EXPECT_NEAR(drawn.bottom, bottom, 3);
  const MeshToolHost::ChangedPixels emphasis = MeshToolHost::Changed(first.rgb, second.rgb);
  EXPECT_TRUE(within(emphasis)) << emphasis.count << " pixels, " << emphasis.left << " " << emphasis.right << " "
                                << emphasis.top << " " << emphasis.bottom;
}

}  // namespace two_plane_deformer_test
