// The plane widget (widget 5) on the real kernel: the front view of the
// cube (0,0,0)-(10,10,10), the patch kept by the analytic-surface manager
// under the id in long flag 0x27000.  Picks by pixel position, the drags of
// both modes direct on the registered widget, the orientation step, and the
// same handles through the input path of the widget test tool.

#include "WidgetHost.h"
#include "WidgetScene.h"
#include "WidgetTestTool.h"
#include "twApp.h"
#include "twCamera.h"
#include "twPlaneWidgetData.h"
#include "twWidget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using widget_scene::ExpectNear;
using widget_scene::kCube;
using widget_scene::kFlagAspectLock;
using widget_scene::kFlagPlane;
using widget_scene::kPlaneWidget;

const double kRoot2 = std::sqrt(2.0);

// A patch on the frame origin / u / v with the given extents.
twPlane3d Patch(const twVec3d& origin, const twVec3d& u, const twVec3d& v, double umin, double umax, double vmin,
                double vmax)
{
  twPlane3d plane = twPlane3d::FromOriginAndAxes(origin, u, v);
  plane.umin = umin, plane.umax = umax, plane.vmin = vmin, plane.vmax = vmax;
  plane.symmetricU = umin == -umax;
  plane.symmetricV = vmin == -vmax;
  return plane;
}

// Facing the viewer: centre (5, 5, 5), 8 wide and 6 high.
twPlane3d FacingPatch() { return Patch({5, 5, 5}, {1, 0, 0}, {0, 1, 0}, -4, 4, -3, 3); }

// Turned 45 degrees about y: u = (1, 0, -1)/√2, normal (1, 0, 1)/√2, so that
// moves along the normal and tilts show in the front view.
twPlane3d TurnedPatch() { return Patch({5, 5, 5}, {1, 0, -1}, {0, 1, 0}, -3, 3, -3, 3); }

class PlaneWidgetTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host_.Ready());
    app_ = host_.App();
    planeId_ = app_->GetLongFlag(kFlagPlane);
    ASSERT_TRUE(host_.FrontView(kCube));
    widget_ = host_.Widget(kPlaneWidget);
    ASSERT_NE(widget_, nullptr);
    record_ = dynamic_cast<twPlaneWidgetData*>(widget_->GetWidgetData());
    ASSERT_NE(record_, nullptr);
    SetPlane(FacingPatch());
    // Pixels per unit in the front view; the tolerances below assume a
    // comfortable scale.
    scale_ = Mouse({1, 0, 5}).x - Mouse({0, 0, 5}).x;
    ASSERT_GT(scale_, 15.0);
  }

  void SetPlane(const twPlane3d& plane) { host_.SetPlane(planeId_, plane); }
  twPlane3d Plane() { return host_.Plane(planeId_); }

  // The widget's mouse coordinates (y up) of a scene point, moved by
  // (dx, dy) pixels.
  twVec2d Mouse(const twVec3d& p, double dx = 0, double dy = 0) { return host_.Mouse(p, dx, dy); }
  // The same point for the pointer calls (y down).
  twVec2f Pointer(const twVec3d& p, double dx = 0, double dy = 0)
  {
    const twVec2d w = host_.Window(p);
    return {float(w.x + dx), float(w.y - dy)};
  }

  bool Begin(const twVec3d& p, double dx = 0, double dy = 0)
  {
    const twVec2d m = Mouse(p, dx, dy);
    return widget_->BeginDrag(float(m.x), float(m.y));
  }
  bool DragTo(const twVec3d& p, double dx = 0, double dy = 0)
  {
    const twVec2d m = Mouse(p, dx, dy);
    return widget_->Drag(float(m.x), float(m.y));
  }

  WidgetHost host_;
  twApp* app_ = nullptr;
  int planeId_ = 0;
  twWidget* widget_ = nullptr;
  twPlaneWidgetData* record_ = nullptr;
  double scale_ = 0;
};

// --- Picking ---------------------------------------------------------------------------------

struct PickRow {
  const char* name;
  twVec3d point;
  double dx, dy;  // pixels
  bool grabbed;
  int part, subPart;
  bool widgetDragging;
};

TEST_F(PlaneWidgetTest, PicksByPixelPosition)
{
  // Patch x 1..9, y 2..8 at z 5; the u axis line is y = 5, the v axis line
  // x = 5.
  const PickRow rows[] = {
      {"corner umin vmin", {1, 2, 5}, 0, 0, true, 8, 1, true},
      {"corner umax vmin, 4 px off", {9, 2, 5}, 4, -4, true, 8, 2, true},
      {"corner umax vmax", {9, 8, 5}, 0, 0, true, 8, 3, true},
      {"corner umin vmax", {1, 8, 5}, -3, 2, true, 8, 4, true},
      {"umin edge", {1, 6.5, 5}, 0, 0, true, 10, 1, true},
      {"4 px inside the umin edge", {1, 6.5, 5}, 4, 0, true, 10, 1, true},
      {"umax edge", {9, 3.5, 5}, 0, 0, true, 10, 0, true},
      {"vmin edge", {3, 2, 5}, 0, 0, true, 11, 3, true},
      {"vmax edge, 3 px outside", {7, 8, 5}, 0, 3, true, 11, 2, true},
      {"6 px inside the umin edge: body", {1, 6.5, 5}, 6, 0, true, 0, 6, false},
      {"near the u axis line", {3, 5, 5}, 0, 3, true, 0, 4, false},
      {"near the v axis line", {5, 6.5, 5}, -2, 0, true, 0, 5, false},
      {"near both axis lines", {5, 5, 5}, 2, 2, true, 0, 6, false},
      {"body elsewhere", {7.5, 3.5, 5}, 0, 0, true, 0, 6, false},
      {"outside the patch", {0.5, 5, 5}, -3, 0, false, 12, 12, false},
      {"beyond a corner", {9.5, 8.5, 5}, 0, 0, false, 12, 12, false},
  };
  for (const PickRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Begin(row.point, row.dx, row.dy), row.grabbed);
    EXPECT_EQ(widget_->GetActivePart(), row.part);
    EXPECT_EQ(widget_->GetSubPart(), row.subPart);
    EXPECT_EQ(widget_->IsDragging(), row.widgetDragging);
    EXPECT_EQ(record_->dragging, row.grabbed);
    widget_->EndDrag();
    EXPECT_FALSE(record_->dragging);
    EXPECT_FALSE(widget_->IsDragging());
  }
}

TEST_F(PlaneWidgetTest, DisabledPartsAndThicknessHandles)
{
  // A plain plane widget offers no thickness handles: the centre is body.
  EXPECT_FALSE(widget_->IsPartEnabled(9));
  ASSERT_TRUE(Begin({5, 5, 5}, 1, 1));
  EXPECT_EQ(widget_->GetActivePart(), 0);

  widget_->DisablePart(8);
  ASSERT_TRUE(Begin({1, 2, 5}));
  EXPECT_EQ(widget_->GetActivePart(), 10) << "a disabled corner leaves the edge";
  widget_->DisablePart(10);
  widget_->DisablePart(11);
  ASSERT_TRUE(Begin({1, 2, 5}, 1, 1));
  EXPECT_EQ(widget_->GetActivePart(), 0) << "without corners and edges the corner is body";
  widget_->DisablePart(0);
  EXPECT_FALSE(Begin({3, 4, 5}));
  EXPECT_EQ(widget_->GetActivePart(), 12);
  for (int part : {0, 8, 10, 11})
    widget_->EnablePart(part);

  // With part 9 on, a patch turned towards x shows its handles off the
  // centre, the +normal one right of it.
  EXPECT_EQ(widget_->EnablePart(9), 1);
  SetPlane(TurnedPatch());
  const twVec3d n = twVec3d(1, 0, 1) / kRoot2;
  ASSERT_TRUE(Begin(twVec3d(5, 5, 5) + n));
  EXPECT_EQ(widget_->GetActivePart(), 9);
  EXPECT_EQ(widget_->GetSubPart(), 1);
  EXPECT_TRUE(widget_->IsDragging());
  ASSERT_TRUE(Begin(twVec3d(5, 5, 5) - n, 0, 2));
  EXPECT_EQ(widget_->GetActivePart(), 9);
  EXPECT_EQ(widget_->GetSubPart(), 2);
  widget_->DisablePart(9);
}

TEST_F(PlaneWidgetTest, BothEdgesWithinToleranceGrabNoEdge)
{
  // 3 px wide: 1 px left of the umin edge is within 5 px of both u edges.
  const double half = 1.5 / scale_;
  SetPlane(Patch({5, 5, 5}, {1, 0, 0}, {0, 1, 0}, -half, half, -3, 3));
  EXPECT_FALSE(Begin({5 - half, 5.5, 5}, -1, 0));
  EXPECT_EQ(widget_->GetActivePart(), 12);
  EXPECT_FALSE(record_->dragging);

  // Wide enough, the same spot grabs the umin edge.
  SetPlane(FacingPatch());
  EXPECT_TRUE(Begin({1, 5.5, 5}, -1, 0));
  EXPECT_EQ(widget_->GetActivePart(), 10);
  EXPECT_EQ(widget_->GetSubPart(), 1);
}

TEST_F(PlaneWidgetTest, EdgeOnPlaneIsGrabbedWithinFiveUnits)
{
  const twVec2d mouse = Mouse({5, 5, 5});
  const twLine3d ray = host_.Camera()->Unproject(float(mouse.x), float(mouse.y));
  ASSERT_LT(std::fabs(ray.direction.y), 1e-16) << "the front view looks along -z";

  struct Row {
    const char* name;
    double offset;
    bool grabbed;
  };
  for (const Row& row : {Row{"4.9 units off", 4.9, true}, Row{"5.0 units off", 5.0, false}}) {
    SCOPED_TRACE(row.name);
    // A horizontal patch that far above the ray origin (not a hair closer).
    double y = ray.origin.y + row.offset;
    while (std::fabs(ray.origin.y - y) < row.offset)
      y = std::nextafter(y, std::numeric_limits<double>::infinity());
    SetPlane(Patch({5, y, 5}, {0, 0, 1}, {1, 0, 0}, -4, 4, -4, 4));
    ASSERT_LT(std::fabs(Plane().normal.Dot(ray.direction)), 1e-16);

    EXPECT_EQ(widget_->BeginDrag(float(mouse.x), float(mouse.y)), row.grabbed);
    EXPECT_EQ(widget_->GetActivePart(), row.grabbed ? 0 : 12);
    EXPECT_EQ(widget_->GetSubPart(), row.grabbed ? 6 : 12);
    EXPECT_EQ(record_->dragging, row.grabbed);
    EXPECT_FALSE(widget_->IsDragging());
    if (row.grabbed) {
      EXPECT_EQ(record_->reference, Plane());
      // Every later ray runs parallel to the patch too: no step moves it.
      const twPlane3d before = Plane();
      for (int mode : {0, 1}) {
        widget_->SetMode(mode);
        EXPECT_TRUE(widget_->Drag(float(mouse.x + 30), float(mouse.y + 20)));
        EXPECT_EQ(Plane(), before);
      }
    }
    widget_->EndDrag();
  }
}

// --- Mode 1: move in the plane and resize ------------------------------------------------------

TEST_F(PlaneWidgetTest, CornerJumpsToTheMouseAtTheFirstStep)
{
  app_->SetBooleanFlag(kFlagAspectLock, false, false);
  widget_->SetMode(1);
  SetPlane(Patch({5, 5, 5}, {1, 0, 0}, {0, 1, 0}, -4, 3, -2, 3));  // x 1..8, y 3..8
  ASSERT_TRUE(Begin({8, 8, 5}, -3, -3));
  ASSERT_EQ(widget_->GetSubPart(), 3);
  ASSERT_TRUE(DragTo({9, 8.5, 5}));
  twPlane3d plane = Plane();
  EXPECT_NEAR(plane.umax, 4.0, 1e-3);
  EXPECT_NEAR(plane.vmax, 3.5, 1e-3);
  EXPECT_DOUBLE_EQ(plane.umin, -4);
  EXPECT_DOUBLE_EQ(plane.vmin, -2);
  ExpectNear(plane.GetHandlePoint(3), {9, 8.5, 5}, 1e-3, "the corner sits under the mouse");

  // The (umin, vmin) corner of the same patch.
  ASSERT_TRUE(Begin({1, 3, 5}));
  ASSERT_EQ(widget_->GetSubPart(), 1);
  ASSERT_TRUE(DragTo({2, 2, 5}));
  plane = Plane();
  EXPECT_NEAR(plane.umin, -3, 1e-3);
  EXPECT_NEAR(plane.vmin, -3, 1e-3);
  EXPECT_NEAR(plane.umax, 4, 1e-3);
}

TEST_F(PlaneWidgetTest, AspectLockKeepsTheGrabbedCornersShape)
{
  widget_->SetMode(1);
  app_->SetBooleanFlag(kFlagAspectLock, true, false);
  struct Row {
    const char* name;
    twPlane3d patch;
    twVec3d corner, target;
    double umin, umax, vmin, vmax;
  };
  const Row rows[] = {
      // Aspect 2 symmetric, x 1..9, y 3..7: v -2.5 gives umax 5 (and umin -5).
      {"symmetric", Patch({5, 5, 5}, {1, 0, 0}, {0, 1, 0}, -4, 4, -2, 2), {9, 3, 5}, {9.5, 2.5, 5}, -5, 5, -2.5, 2.5},
      // Aspect 2 shifted, x 1..9, y 4..8: only the grabbed corner's extents
      // change, umax = 2 x 2.
      {"shifted", Patch({3, 5, 5}, {1, 0, 0}, {0, 1, 0}, -2, 6, -1, 3), {9, 4, 5}, {8, 3, 5}, -2, 4, -2, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetPlane(row.patch);
    ASSERT_TRUE(Begin(row.corner));
    ASSERT_EQ(widget_->GetActivePart(), 8);
    ASSERT_EQ(widget_->GetSubPart(), 2);
    ASSERT_TRUE(DragTo(row.target));
    const twPlane3d plane = Plane();
    EXPECT_NEAR(plane.umin, row.umin, 1e-3);
    EXPECT_NEAR(plane.umax, row.umax, 1e-3);
    EXPECT_NEAR(plane.vmin, row.vmin, 1e-3);
    EXPECT_NEAR(plane.vmax, row.vmax, 1e-3);
    widget_->EndDrag();
  }

  // A pick made with the lock off still captures the aspect for a lock
  // switched on before the drag.
  app_->SetBooleanFlag(kFlagAspectLock, false, false);
  SetPlane(Patch({5, 5, 5}, {1, 0, 0}, {0, 1, 0}, -4, 4, -2, 2));
  ASSERT_TRUE(Begin({9, 7, 5}));
  ASSERT_EQ(widget_->GetSubPart(), 3);
  app_->SetBooleanFlag(kFlagAspectLock, true, false);
  ASSERT_TRUE(DragTo({9, 8, 5}));
  EXPECT_NEAR(Plane().vmax, 3, 1e-3);
  EXPECT_NEAR(Plane().umax, 6, 1e-3);
}

TEST_F(PlaneWidgetTest, EdgesResizeWithAndWithoutTheLock)
{
  widget_->SetMode(1);
  app_->SetBooleanFlag(kFlagAspectLock, false, false);
  SetPlane(Patch({5, 5, 5}, {1, 0, 0}, {0, 1, 0}, -4, 4, -2, 2));
  ASSERT_TRUE(Begin({9, 6, 5}));
  ASSERT_EQ(widget_->GetActivePart(), 10);
  ASSERT_TRUE(DragTo({9.5, 7, 5}));
  EXPECT_NEAR(Plane().umax, 4.5, 1e-3);
  EXPECT_NEAR(Plane().umin, -4.5, 1e-3) << "symmetric u";
  EXPECT_DOUBLE_EQ(Plane().vmax, 2);

  app_->SetBooleanFlag(kFlagAspectLock, true, false);
  SetPlane(Patch({5, 5, 5}, {1, 0, 0}, {0, 1, 0}, -4, 4, -2, 2));
  ASSERT_TRUE(Begin({4, 7, 5}));
  ASSERT_EQ(widget_->GetActivePart(), 11);
  ASSERT_EQ(widget_->GetSubPart(), 2);
  ASSERT_TRUE(DragTo({4, 8, 5}));
  EXPECT_NEAR(Plane().vmax, 3, 1e-3);
  EXPECT_NEAR(Plane().umax, 6, 1e-3) << "aspect 2 kept";
}

TEST_F(PlaneWidgetTest, BodyMovesInThePlaneBySubPart)
{
  widget_->SetMode(1);
  struct Row {
    const char* name;
    twVec3d grab;
    double dx, dy;
    int subPart;
    twVec3d move;  // of the origin for a mouse move of (1, 0.5) units
  };
  const Row rows[] = {
      {"along u", {3, 5, 5}, 0, 3, 4, {1, 0, 0}},
      {"along v", {5, 6.5, 5}, 3, 0, 5, {0, 0.5, 0}},
      {"free", {7, 3.5, 5}, 0, 0, 6, {1, 0.5, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetPlane(FacingPatch());
    ASSERT_TRUE(Begin(row.grab, row.dx, row.dy));
    ASSERT_EQ(widget_->GetActivePart(), 0);
    ASSERT_EQ(widget_->GetSubPart(), row.subPart);
    ASSERT_TRUE(DragTo(row.grab + twVec3d(0.5, 0.25, 0), row.dx, row.dy));
    ASSERT_TRUE(DragTo(row.grab + twVec3d(1, 0.5, 0), row.dx, row.dy));
    ExpectNear(Plane().origin, twVec3d(5, 5, 5) + row.move, 1e-3, "origin");
    EXPECT_EQ(Plane().umax, 4) << "extents kept";
    widget_->EndDrag();
  }
  // Without a pick a drag changes nothing.
  const twPlane3d before = Plane();
  EXPECT_FALSE(DragTo({2, 2, 5}));
  EXPECT_EQ(Plane(), before);
}

// --- Mode 0: move along the normal, turn, tilt, thicken ----------------------------------------

TEST_F(PlaneWidgetTest, CornerTurnsAboutTheNormal)
{
  widget_->SetMode(0);
  ASSERT_TRUE(Begin({9, 8, 5}));
  ASSERT_EQ(widget_->GetSubPart(), 3);
  // Corner 3 at (4, 3) from the centre; a quarter turn puts it at (-3, 4).
  ASSERT_TRUE(DragTo({2, 9, 5}));
  twPlane3d plane = Plane();
  ExpectNear(plane.uAxis, {0, 1, 0}, 1e-4, "u after a quarter turn");
  ExpectNear(plane.normal, {0, 0, 1}, 1e-6, "normal");
  ExpectNear(plane.GetHandlePoint(3), {2, 9, 5}, 1e-3, "corner under the mouse");
  // Each step is measured from the last: half a turn in all.
  ASSERT_TRUE(DragTo({1, 2, 5}));
  plane = Plane();
  ExpectNear(plane.uAxis, {-1, 0, 0}, 1e-4, "u after half a turn");
  ExpectNear(plane.origin, {5, 5, 5}, 1e-9, "the centre stays");
  EXPECT_EQ(plane.umax, 4);

  EXPECT_FALSE(widget_->EndDrag());
  EXPECT_EQ(widget_->GetActivePart(), 8) << "the end of a drag keeps the handle";
  EXPECT_FALSE(record_->dragging);
}

TEST_F(PlaneWidgetTest, EdgeTiltThenStepOrientation)
{
  widget_->SetMode(0);
  // Two steps forward: index 2, normal (0, 0, 1).
  ASSERT_TRUE(widget_->StepOrientation(true));
  ExpectNear(Plane().normal, {0, 1, 0}, 0, "index 1");
  ASSERT_TRUE(widget_->StepOrientation(true));
  ExpectNear(Plane().normal, {0, 0, 1}, 0, "index 2");

  // The vmax edge of the turned patch tilts about u when the mouse moves
  // sideways: in the front view the hit moves √2·δ along the normal.
  const twPlane3d start = TurnedPatch();
  const twVec3d u = start.uAxis, v = start.vAxis, n = start.normal;
  auto tilt = [&] {
    SetPlane(start);
    const twVec3d edge = start.Evaluate(1, 3);
    ASSERT_TRUE(Begin(edge));
    ASSERT_EQ(widget_->GetActivePart(), 11);
    ASSERT_EQ(widget_->GetSubPart(), 2);
    const double delta = 0.5;
    ASSERT_TRUE(DragTo(edge + twVec3d(delta, 0, 0)));
    const double angle = std::atan2(kRoot2 * delta, 3.0);
    const twPlane3d plane = Plane();
    ExpectNear(plane.uAxis, u, 1e-5, "u is the tilt axis");
    ExpectNear(plane.normal, n * std::cos(angle) - v * std::sin(angle), 1e-4, "tilted normal");
    // The reference follows: the same mouse again changes nothing.
    ASSERT_TRUE(DragTo(edge + twVec3d(delta, 0, 0)));
    ExpectNear(Plane().normal, plane.normal, 1e-4, "second step at the same spot");
    widget_->EndDrag();
  };
  tilt();
  ASSERT_TRUE(widget_->StepOrientation(true));
  ExpectNear(Plane().normal, {1, 0, 0}, 0, "forward after a tilt");

  tilt();
  ASSERT_TRUE(widget_->StepOrientation(false));
  ExpectNear(Plane().normal, {0, 0, -1}, 0, "backward after a tilt");
  ASSERT_TRUE(widget_->StepOrientation(false));
  ExpectNear(Plane().normal, {0, -1, 0}, 0, "index 4");
}

TEST_F(PlaneWidgetTest, ThicknessHandlesSetASymmetricThickness)
{
  widget_->SetMode(0);
  widget_->EnablePart(9);
  SetPlane(TurnedPatch());
  const twVec3d o{5, 5, 5}, n = TurnedPatch().normal;
  struct Row {
    const char* name;
    double grab, target, thickness;
  };
  for (const Row& row : {Row{"+normal handle outwards", 1, 2, 2}, Row{"-normal handle across", -1, 1.5, 1.5}}) {
    SCOPED_TRACE(row.name);
    twPlane3d plane = Plane();
    plane.wmin = -1, plane.wmax = 1;
    SetPlane(plane);
    ASSERT_TRUE(Begin(o + n * row.grab));
    ASSERT_EQ(widget_->GetActivePart(), 9);
    ASSERT_TRUE(DragTo(o + n * row.target));
    EXPECT_NEAR(Plane().wmax, row.thickness, 1e-3);
    EXPECT_NEAR(Plane().wmin, -row.thickness, 1e-3);
    ExpectNear(Plane().origin, o, 0, "the patch stays");
    EXPECT_EQ(Plane().umax, 3);
    widget_->EndDrag();
  }
  widget_->DisablePart(9);
}

TEST_F(PlaneWidgetTest, BodyMovesAlongTheNormal)
{
  widget_->SetMode(0);
  SetPlane(TurnedPatch());
  const twPlane3d start = TurnedPatch();
  const twVec3d grab = start.Evaluate(2, 1.5);
  ASSERT_TRUE(Begin(grab));
  ASSERT_EQ(widget_->GetActivePart(), 0);
  ASSERT_EQ(widget_->GetSubPart(), 6);
  // Sideways by δ in the front view is √2·δ along the normal (1, 0, 1)/√2.
  ASSERT_TRUE(DragTo(grab + twVec3d(0.5, 0, 0)));
  ExpectNear(Plane().origin, start.origin + start.normal * (kRoot2 * 0.5), 1e-4, "first step");
  ExpectNear(Plane().normal, start.normal, 0, "not turned");
  ASSERT_TRUE(DragTo(grab + twVec3d(1, 0.7, 0)));
  ExpectNear(Plane().origin, start.origin + start.normal * kRoot2, 1e-4, "second step, up-down ignored");
  ASSERT_TRUE(DragTo(grab));
  ExpectNear(Plane().origin, start.origin, 1e-4, "back");
}

TEST_F(PlaneWidgetTest, PositionIsTheBoundPlanesOrigin)
{
  widget_->SetPosition(1, 2, 3);
  ExpectNear(Plane().origin, {1, 2, 3}, 0, "set");
  twVec3d p, q;
  widget_->GetPosition(&p);
  widget_->GetDragPosition(&q);
  EXPECT_EQ(p, twVec3d(1, 2, 3));
  EXPECT_EQ(q, p);
  int part = -5;
  EXPECT_FALSE(widget_->Pick(320, 240, &part));
  EXPECT_EQ(part, -5);

  // The plane whose id the flag holds at the moment of the call.
  const int other = planeId_ + 1;
  host_.SetPlane(other, FacingPatch());
  app_->SetLongFlag(kFlagPlane, other, false);
  widget_->SetPosition(4, 4, 4);
  EXPECT_EQ(host_.Plane(other).origin, twVec3d(4, 4, 4));
  EXPECT_EQ(host_.Plane(planeId_).origin, twVec3d(1, 2, 3));
}

// --- Input path --------------------------------------------------------------------------------

TEST_F(PlaneWidgetTest, InputPathChoosesTheModeByModifier)
{
  ASSERT_TRUE(host_.SetTool(WidgetHost::ToolFor(kPlaneWidget)));
  ASSERT_TRUE(record_->shown);
  app_->SetBooleanFlag(kFlagAspectLock, false, false);
  struct Row {
    const char* name;
    int modifiers;
    int mode;
    twVec3d grab, target;
    twVec3d corner3;  // where the (umax, vmax) corner ends
    twVec3d uAxis;
  };
  const Row rows[] = {
      // Plain and Ctrl turn the patch; Shift resizes it.
      {"plain: quarter turn", MeshToolHost::kNone, 0, {9, 8, 5}, {2, 9, 5}, {2, 9, 5}, {0, 1, 0}},
      {"Ctrl: quarter turn", MeshToolHost::kCtrl, 2, {9, 8, 5}, {2, 9, 5}, {2, 9, 5}, {0, 1, 0}},
      {"Shift: resize", MeshToolHost::kShift, 1, {9, 8, 5}, {9.5, 8.5, 5}, {9.5, 8.5, 5}, {1, 0, 0}},
      {"Shift: body along u", MeshToolHost::kShift, 1, {3, 5, 5}, {4, 5.5, 5}, {10, 8, 5}, {1, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetPlane(FacingPatch());
    const twVec2f from = Pointer(row.grab), mid = Pointer((row.grab + row.target) * 0.5), to = Pointer(row.target);
    host_.Gesture(MeshToolHost::kLeft, {from, mid, to}, row.modifiers);
    EXPECT_EQ(widget_->GetMode(), row.mode);
    const twPlane3d plane = Plane();
    ExpectNear(plane.GetHandlePoint(3), row.corner3, 1e-3, "corner");
    ExpectNear(plane.uAxis, row.uAxis, 1e-4, "u");
    EXPECT_FALSE(record_->dragging) << "released";
  }

  // A press beside the patch leaves it alone.
  SetPlane(FacingPatch());
  const twVec2f off = Pointer({0.2, 0.5, 5});
  host_.Gesture(MeshToolHost::kLeft, {off, {off.x + 40, off.y}});
  EXPECT_EQ(Plane(), FacingPatch());
  EXPECT_EQ(widget_->GetActivePart(), 12);
}

}  // namespace
