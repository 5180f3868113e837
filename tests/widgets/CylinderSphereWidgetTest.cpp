// The cylinder (widget 13) and sphere (widget 12) widgets on the real
// kernel: the plane widget's handles on the frame of the analytic cylinder
// of long flag 0x27004 and the sphere of long flag 0x27006, in the front
// view of the cube (0,0,0)-(10,10,10).

#include "WidgetHost.h"
#include "WidgetScene.h"
#include "twAnalyticCylinder.h"
#include "twAnalyticSphere.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twCylinder3d.h"
#include "twCylinderWidgetData.h"
#include "twSphere3d.h"
#include "twSphereWidgetData.h"
#include "twWidget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr int kSphereWidget = 12, kCylinderWidget = 13;
constexpr int kFlagCylinder = 0x27004, kFlagSphere = 0x27006;
using widget_scene::ExpectNear;
using widget_scene::kCube;
using widget_scene::kFlagAspectLock;

// Tests press and drag at positions computed from world points, then read the shape back from the
// analytic object the long flag names, so they check what was stored as well as what the widget
// reports.
class CylinderSphereWidgetTest : public ::testing::Test {
protected:
  // The app is taken once the host reports ready, and the front view has to stand before world
  // points are turned into mouse positions. A failed ASSERT here makes gtest skip the test body,
  // which is why the tests use app_ and analytics_ unchecked.
  void SetUp() override
  {
    ASSERT_TRUE(host_.Ready());
    app_ = host_.App();
    ASSERT_TRUE(host_.FrontView(kCube));
    analytics_ = host_.Analytics();
    ASSERT_NE(analytics_, nullptr);
  }

  twVec2d Mouse(const twVec3d& p, double dx = 0, double dy = 0) { return host_.Mouse(p, dx, dy); }
  bool Begin(twWidget* widget, const twVec3d& p, double dx = 0, double dy = 0)
  {
    const twVec2d m = Mouse(p, dx, dy);
    return widget->BeginDrag(float(m.x), float(m.y));
  }
  bool DragTo(twWidget* widget, const twVec3d& p)
  {
    const twVec2d m = Mouse(p);
    return widget->Drag(float(m.x), float(m.y));
  }

  // The flag is read on each call, so after a test gives it another id this looks up that id
  // instead.
  twAnalyticCylinder* Cylinder() { return analytics_->GetCylinder(app_->GetLongFlag(kFlagCylinder)); }
  twAnalyticSphere* Sphere() { return analytics_->GetSphere(app_->GetLongFlag(kFlagSphere)); }
  // Gives a copy of the shape as it stands now. Fetch it again after each drag or step, because an
  // earlier copy does not follow the object.
  twCylinder3d CylinderShape()
  {
    twCylinder3d c;
    Cylinder()->GetCylinder3d(c);
    return c;
  }
  twSphere3d SphereShape()
  {
    twSphere3d s;
    Sphere()->GetSphere3d(s);
    return s;
  }

  WidgetHost host_;
  twApp* app_ = nullptr;
  twAnalyticSurfaceMgr* analytics_ = nullptr;
};

TEST_F(CylinderSphereWidgetTest, RecordsAndBoundObjects)
{
  twWidget* cylinder = host_.Widget(kCylinderWidget);
  twWidget* sphere = host_.Widget(kSphereWidget);
  ASSERT_NE(cylinder, nullptr);
  ASSERT_NE(sphere, nullptr);
  EXPECT_NE(dynamic_cast<twCylinderWidgetData*>(cylinder->GetWidgetData()), nullptr);
  EXPECT_NE(dynamic_cast<twSphereWidgetData*>(sphere->GetWidgetData()), nullptr);
  EXPECT_EQ(app_->GetLongFlag(kFlagCylinder), 0x400000);
  EXPECT_EQ(app_->GetLongFlag(kFlagSphere), 0x300000);
  // Unlike the plane widget both offer the thickness handles.
  EXPECT_TRUE(cylinder->IsPartEnabled(9));
  EXPECT_TRUE(sphere->IsPartEnabled(9));

  // The position is the object's.
  cylinder->SetPosition(1, 2, 3);
  EXPECT_EQ(*Cylinder()->GetOrigin(), twVec3d(1, 2, 3));
  sphere->SetPosition(4, 5, 6);
  twVec3d p;
  EXPECT_EQ(*sphere->GetPosition(&p), twVec3d(4, 5, 6));
  EXPECT_EQ(*Sphere()->GetOrigin(), twVec3d(4, 5, 6));

  // A flag naming an object of another kind gives nothing to grab.
  Sphere()->SetSphere3d(twSphere3d({5, 5, 5}, 3));
  // Both flags now name the sphere. It was put at (5, 5, 5) first, so the press below lands on the
  // centre of an existing object and can fail only because of its kind.
  app_->SetLongFlag(kFlagCylinder, app_->GetLongFlag(kFlagSphere), false);
  EXPECT_FALSE(Begin(cylinder, {5, 5, 5}));
  // Part 12 is what a press that grabs nothing leaves active, as opposed to the handle numbers 0,
  // 8 and 9 seen in the other tests.
  EXPECT_EQ(cylinder->GetActivePart(), 12);
  EXPECT_FALSE(cylinder->GetWidgetData()->dragging);
  EXPECT_FALSE(cylinder->StepOrientation(true));
  EXPECT_TRUE(analytics_->IsSphere(app_->GetLongFlag(kFlagSphere)));
}

TEST_F(CylinderSphereWidgetTest, CylinderThicknessChangesTheHeightSymmetrically)
{
  twWidget* widget = host_.Widget(kCylinderWidget);
  ASSERT_NE(widget, nullptr);
  widget->SetMode(0);
  // Axis (1, 0, 1)/√2 so that its ends show beside the centre; radii 2,
  // height 2 (wmin -1 .. wmax 1).
  const twVec3d o{5, 5, 5};
  // The normal follows from u x v: (1, 0, -1)/√2 x (0, 1, 0) = (1, 0, 1)/√2. Swapping u and v
  // would reverse it and exchange the upper and lower ends.
  const twVec3d u = twVec3d(1, 0, -1) / std::sqrt(2.0), v{0, 1, 0};
  Cylinder()->SetCylinder3d(twCylinder3d(o, u, v, 2, 2, 1));
  const twCylinder3d start = CylinderShape();
  const twVec3d n = start.normal;
  ASSERT_NEAR(n.Dot(twVec3d(1, 0, 1) / std::sqrt(2.0)), 1, 1e-12);
  ASSERT_DOUBLE_EQ(start.wmax, 1);
  ASSERT_DOUBLE_EQ(start.wmin, -1);

  // The upper end lies at wmax 1 along n, about (5.71, 5, 5.71), so it appears 0.71 to the right
  // of the centre in the front view.
  ASSERT_TRUE(Begin(widget, o + n));
  EXPECT_EQ(widget->GetActivePart(), 9);
  EXPECT_EQ(widget->GetSubPart(), 1);
  // The mouse goes to 2.5 along the normal from the centre. That distance becomes wmax and its
  // negative wmin, so the full height grows from 2 to 5.
  ASSERT_TRUE(DragTo(widget, o + n * 2.5));
  twCylinder3d c = CylinderShape();
  EXPECT_NEAR(c.wmax, 2.5, 1e-3);
  EXPECT_NEAR(c.wmin, -2.5, 1e-3);
  EXPECT_EQ(c.origin, o) << "the height grows about the centre";
  EXPECT_EQ(c.umax, 2);
  EXPECT_EQ(c.vmax, 2);
  widget->EndDrag();

  // The lower end dragged to the other side gives the same symmetric height.
  ASSERT_TRUE(Begin(widget, o - n * 2.5));
  EXPECT_EQ(widget->GetSubPart(), 2);
  // The press was at -2.5, where the first drag left the lower end. The target lies at +0.5, past
  // the centre, yet the extents stay ordered: the distance 0.5 gives wmin -0.5 and wmax 0.5, not a
  // reversed pair.
  ASSERT_TRUE(DragTo(widget, o + n * 0.5));
  c = CylinderShape();
  EXPECT_NEAR(c.wmax, 0.5, 1e-3);
  EXPECT_NEAR(c.wmin, -0.5, 1e-3);
  widget->EndDrag();

  // A body drag moves the axis along itself; the object stays a cylinder.
  const twVec3d grab = c.origin + c.uAxis * 1.0 + c.vAxis * 1.2;
  ASSERT_TRUE(Begin(widget, grab));
  ASSERT_EQ(widget->GetActivePart(), 0);
  ASSERT_TRUE(DragTo(widget, grab + twVec3d(0.5, 0, 0)));
  // A shift of t along n moves the axis t/√2 in x, so following the mouse by 0.5 in x takes t =
  // 0.5·√2, about 0.71. The origin therefore also moves 0.5 in z, which is depth in this view.
  ExpectNear(CylinderShape().origin, o + n * (std::sqrt(2.0) * 0.5), 1e-4, "moved along the axis");
  EXPECT_TRUE(analytics_->IsCylinder(app_->GetLongFlag(kFlagCylinder)));
}

TEST_F(CylinderSphereWidgetTest, SphereCornerInModeOneGivesUnequalExtents)
{
  twWidget* widget = host_.Widget(kSphereWidget);
  ASSERT_NE(widget, nullptr);
  widget->SetMode(1);
  struct Row {
    const char* name;
    bool lock;
    double umax, vmax;
  };
  // From the centre (5, 5) the target (8.5, 7) is 3.5 away in u and 2 in v. Free, each extent
  // takes its own distance; with the lock on, the 1:1 shape is kept and the result here is the
  // smaller one, 2.
  for (const Row& row : {Row{"free", false, 3.5, 2}, Row{"aspect lock", true, 2, 2}}) {
    SCOPED_TRACE(row.name);
    app_->SetBooleanFlag(kFlagAspectLock, row.lock, false);
    // Each row starts from radius 3 again, since the row before has left unequal or smaller
    // extents and the corner would no longer be at (8, 8).
    Sphere()->SetSphere3d(twSphere3d({5, 5, 5}, {1, 0, 0}, {0, 1, 0}, 3));
    // Corner (umax, vmax) of the frame at (8, 8).
    ASSERT_TRUE(Begin(widget, {8, 8, 5}, -2, -2));
    ASSERT_EQ(widget->GetActivePart(), 8);
    ASSERT_EQ(widget->GetSubPart(), 3);
    // The press was offset by (-2, -2) from the corner but this target is not. The extents still
    // come out as 3.5 and 2, so the corner goes to the mouse and does not keep the offset of the
    // press.
    ASSERT_TRUE(DragTo(widget, {8.5, 7, 5}));
    const twSphere3d s = SphereShape();
    EXPECT_NEAR(s.umax, row.umax, 1e-3);
    EXPECT_NEAR(s.umin, -row.umax, 1e-3);
    EXPECT_NEAR(s.vmax, row.vmax, 1e-3);
    EXPECT_NEAR(s.vmin, -row.vmax, 1e-3);
    EXPECT_EQ(s.wmax, 3) << "the extent along the normal is the thickness handles'";
    EXPECT_EQ(s.origin, twVec3d(5, 5, 5));
    widget->EndDrag();
  }
}

TEST_F(CylinderSphereWidgetTest, StepOrientationTurnsTheFrameAndKeepsTheKind)
{
  twWidget* cylinder = host_.Widget(kCylinderWidget);
  twWidget* sphere = host_.Widget(kSphereWidget);
  ASSERT_NE(cylinder, nullptr);
  ASSERT_NE(sphere, nullptr);
  // The normal starts as (0, 0, 1), the direction of index 2, yet the first forward step gives
  // index 1. Stepping thus counts from the widget's own index and not from the object's present
  // direction.
  Cylinder()->SetCylinder3d(twCylinder3d({5, 5, 5}, {1, 0, 0}, {0, 1, 0}, 2, 1, 3));
  Sphere()->SetSphere3d(twSphere3d({5, 5, 5}, 3));

  struct Row {
    bool forward;
    twVec3d normal;
  };
  // From index 0: forward to 1, 2, back to 1, 0, 5 (wrapping).
  const Row rows[] = {{true, {0, 1, 0}}, {true, {0, 0, 1}}, {false, {0, 1, 0}}, {false, {1, 0, 0}}, {false, {0, 0, -1}}};
  for (const Row& row : rows) {
    ASSERT_TRUE(cylinder->StepOrientation(row.forward));
    ASSERT_TRUE(sphere->StepOrientation(row.forward));
    const twCylinder3d c = CylinderShape();
    EXPECT_EQ(c.normal, row.normal);
    EXPECT_EQ(c.origin, twVec3d(5, 5, 5));
    EXPECT_EQ(c.umax, 2);
    EXPECT_EQ(c.vmax, 1);
    EXPECT_EQ(c.wmax, 3);
    // The normal is compared exactly, but for u only perpendicularity is checked, so the test
    // leaves open how the frame is turned about its normal.
    EXPECT_NEAR(c.uAxis.Dot(c.normal), 0, 1e-12);
    EXPECT_EQ(SphereShape().normal, row.normal);
  }
  EXPECT_TRUE(analytics_->IsCylinder(app_->GetLongFlag(kFlagCylinder)));
  EXPECT_TRUE(analytics_->IsSphere(app_->GetLongFlag(kFlagSphere)));
}

TEST_F(CylinderSphereWidgetTest, InputPathThroughTheTestTools)
{
  app_->SetBooleanFlag(kFlagAspectLock, false, false);
  const twVec3d o{5, 5, 5};
  const twVec3d n = twVec3d(1, 0, 1) / std::sqrt(2.0);
  Cylinder()->SetCylinder3d(twCylinder3d(o, twVec3d(1, 0, -1) / std::sqrt(2.0), {0, 1, 0}, 2, 2, 1));
  Sphere()->SetSphere3d(twSphere3d(o, {1, 0, 0}, {0, 1, 0}, 3));
  // Gestures take window positions, unlike BeginDrag and Drag in the other tests, which get the
  // result of Mouse.
  auto pointer = [&](const twVec3d& p) {
    const twVec2d w = host_.Window(p);
    return twVec2f(float(w.x), float(w.y));
  };

  // Plain: the cylinder's upper end pulled out doubles the height.
  ASSERT_TRUE(host_.SetTool(WidgetHost::ToolFor(kCylinderWidget)));
  host_.Gesture(MeshToolHost::kLeft, {pointer(o + n), pointer(o + n * 1.5), pointer(o + n * 2)});
  EXPECT_NEAR(CylinderShape().wmax, 2, 1e-3);
  EXPECT_NEAR(CylinderShape().wmin, -2, 1e-3);
  EXPECT_EQ(host_.Widget(kCylinderWidget)->GetMode(), 0);

  // Shift: the sphere's corner follows the mouse.
  ASSERT_TRUE(host_.SetTool(WidgetHost::ToolFor(kSphereWidget)));
  // The corner goes from (8, 8) to (9, 7), which is 4 and 2 from the centre. Unequal extents need
  // the aspect lock off, as set at the top of the test.
  host_.Gesture(MeshToolHost::kLeft, {pointer({8, 8, 5}), pointer({9, 7, 5})}, MeshToolHost::kShift);
  EXPECT_NEAR(SphereShape().umax, 4, 1e-3);
  EXPECT_NEAR(SphereShape().vmax, 2, 1e-3);
  EXPECT_EQ(host_.Widget(kSphereWidget)->GetMode(), 1);
  // The gesture includes the release, so no drag may be left open after it.
  EXPECT_FALSE(host_.Widget(kSphereWidget)->GetWidgetData()->dragging);
}

}  // namespace
