// The box widget (widget 11) on the real kernel: the cube (0,0,0)-(10,10,10)
// kept by the analytic-surface manager under long flag 0x27008, seen in
// perspective from (30, 25, 40) so that the +z, +x and +y faces face the
// viewer; face picks, drags and resizes direct and through the input path
// of the widget test tool; the end of a drag and the orientation step with
// and without the plane of long flag 0x27000.

#include "WidgetHost.h"
#include "WidgetScene.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twBoxWidgetData.h"
#include "twCamera.h"
#include "twLine3.h"
#include "twWidget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr int kBoxWidget = 11;
constexpr int kFlagBox = 0x27008;
using widget_scene::kCube;
using widget_scene::kFlagPlane;

class BoxWidgetTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host_.Ready());
    app_ = host_.App();
    boxId_ = app_->GetLongFlag(kFlagBox);
    host_.SetBox(boxId_, kCube);
    ASSERT_TRUE(host_.FrontView(kCube));
    widget_ = host_.Widget(kBoxWidget);
    ASSERT_NE(widget_, nullptr);
    record_ = dynamic_cast<twBoxWidgetData*>(widget_->GetWidgetData());
    ASSERT_NE(record_, nullptr);
    Perspective();
  }

  // Perspective from beyond the +x, +y, +z corner (or, mirrored through
  // the centre, beyond the -x, -y, -z corner).
  void Perspective(bool mirrored = false)
  {
    twCamera* camera = host_.Camera();
    ASSERT_NE(camera, nullptr);
    camera->SetViewType(0);
    if (mirrored)
      camera->SetEye(-20, -15, -30);
    else
      camera->SetEye(30, 25, 40);
    camera->SetCenter(5, 5, 5);
    camera->SetUp(0, 1, 0);
    camera->SetFitRequest(false);
    ASSERT_TRUE(host_.Redraw());
    // The view is the one asked for: the near corner's centre-facing
    // faces are the ones a ray meets first.
    const twVec3d nearCorner = mirrored ? twVec3d(0, 0, 0) : twVec3d(10, 10, 10);
    const twLine3d ray = camera->Unproject(float(Screen(nearCorner).x), float(Screen(nearCorner).y));
    ASSERT_NEAR(PointLineDistance3d(ray, nearCorner), 0, 1e-6);
    ASSERT_LT((ray.origin - nearCorner).Length(), (ray.origin - (twVec3d(10, 10, 10) - nearCorner)).Length());
  }

  // The widget's mouse coordinates (y up) of a scene point.
  twVec2d Screen(const twVec3d& p)
  {
    const twVec2d w = host_.Window(p);
    return {w.x, MeshToolHost::kHeight - w.y};
  }
  static twVec2f Window(const twVec2d& s) { return {float(s.x), float(MeshToolHost::kHeight - s.y)}; }

  bool Grab(const twVec3d& p)
  {
    const twVec2d s = Screen(p);
    return widget_->BeginDrag(float(s.x), float(s.y));
  }
  bool DragTo(const twVec3d& p)
  {
    const twVec2d s = Screen(p);
    return widget_->Drag(float(s.x), float(s.y));
  }

  twAnalyticSurfaceMgr* Analytics() { return host_.Analytics(); }

  WidgetHost host_;
  twApp* app_ = nullptr;
  int boxId_ = 0;
  twWidget* widget_ = nullptr;
  twBoxWidgetData* record_ = nullptr;
};

void ExpectBox(const twBox3d& actual, const twBox3d& expected, const std::string& what)
{
  const double tol = 1e-3;
  EXPECT_NEAR(actual.min.x, expected.min.x, tol) << what;
  EXPECT_NEAR(actual.min.y, expected.min.y, tol) << what;
  EXPECT_NEAR(actual.min.z, expected.min.z, tol) << what;
  EXPECT_NEAR(actual.max.x, expected.max.x, tol) << what;
  EXPECT_NEAR(actual.max.y, expected.max.y, tol) << what;
  EXPECT_NEAR(actual.max.z, expected.max.z, tol) << what;
}

TEST_F(BoxWidgetTest, GrabNearAFaceCentrePicksThatFace)
{
  // Tolerance for a cube of side 10: 0.2 x 5 = 1 unit from a face centre.
  struct Row {
    const char* what;
    twVec3d at;
    int face;
  } rows[] = {
      {"+z, 0.9 along x", {5.9, 5, 10}, 0},  {"+z, 0.9 along -y", {5, 4.1, 10}, 0},
      {"+z, 1.1 along x", {6.1, 5, 10}, -1}, {"+z, 0.8 diagonal", {5.6, 5.6, 10}, 0},
      {"+z, 0.8 x 0.8", {5.8, 5.8, 10}, -1}, {"+x, 0.9 along y", {10, 5.9, 5}, 2},
      {"+x, 1.1 along z", {10, 5, 6.1}, -1}, {"+y, 0.9 along -z", {5, 10, 4.1}, 4},
      {"+y, 1.1 along x", {6.1, 10, 5}, -1}, {"near a corner", {9.5, 9.5, 10}, -1},
  };
  for (const Row& r : rows) {
    const bool picked = Grab(r.at);
    EXPECT_EQ(picked, r.face >= 0) << r.what;
    EXPECT_EQ(record_->currentFace, r.face) << r.what;
    if (r.face >= 0) {
      EXPECT_EQ(widget_->GetActivePart(), 0) << r.what;
      EXPECT_EQ(widget_->GetSubPart(), 6) << r.what;
      EXPECT_TRUE(record_->dragging) << r.what;
      // The drag plane runs through the grab point with the face normal
      // as its u axis.
      const twPlane3d& drag = record_->dragPlane;
      EXPECT_NEAR((drag.origin - r.at).Length(), 0, 1e-3) << r.what;
      EXPECT_NEAR(drag.uAxis.Dot(record_->faces[r.face].normal), 1, 1e-9) << r.what;
    } else {
      EXPECT_EQ(widget_->GetActivePart(), 12) << r.what;
      EXPECT_FALSE(record_->dragging) << r.what;
    }
    widget_->EndDrag();
  }
  // The faces as the pick rebuilt them: centres and outward normals.
  const twVec3d centres[6] = {{5, 5, 10}, {5, 5, 0}, {10, 5, 5}, {0, 5, 5}, {5, 10, 5}, {5, 0, 5}};
  const twVec3d normals[6] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR((record_->faces[i].origin - centres[i]).Length(), 0, 1e-9) << i;
    EXPECT_NEAR((record_->faces[i].normal - normals[i]).Length(), 0, 1e-9) << i;
    EXPECT_DOUBLE_EQ(record_->faces[i].umax, 5) << i;
    EXPECT_DOUBLE_EQ(record_->faces[i].vmin, -5) << i;
  }
  int part = -1;
  EXPECT_FALSE(widget_->Pick(float(Screen({5, 5, 10}).x), float(Screen({5, 5, 10}).y), &part));
}

TEST_F(BoxWidgetTest, AFaceDisabledForPickingGivesNoGrab)
{
  widget_->DisablePart(0);
  EXPECT_FALSE(Grab({5, 5, 10}));
  EXPECT_EQ(record_->currentFace, -1);
  EXPECT_EQ(widget_->GetActivePart(), 12);
  EXPECT_FALSE(record_->dragging);
  widget_->EnablePart(0);
  EXPECT_TRUE(Grab({5, 5, 10}));
}

TEST_F(BoxWidgetTest, PlainDragMovesTheWholeBoxAlongTheFaceNormal)
{
  struct Row {
    const char* what;
    twVec3d grab;
    twVec3d steps[2];  // where the grab point is dragged, in turn
    twVec3d moved;     // displacement of the box after both
  } rows[] = {
      {"+z", {5.5, 5.5, 10}, {{5.5, 5.5, 12}, {5.5, 5.5, 9}}, {0, 0, -1}},
      {"+x", {10, 5.5, 5.5}, {{13, 5.5, 5.5}, {14, 5.5, 5.5}}, {4, 0, 0}},
      // Off the normal line: only the part along the normal counts.
      {"+y", {5.5, 10, 5.5}, {{5.5, 8, 5.5}, {5.5, 8, 5.5}}, {0, -2, 0}},
  };
  for (const Row& r : rows) {
    host_.SetBox(boxId_, kCube);
    ASSERT_TRUE(Grab(r.grab)) << r.what;
    twVec3d origins[6];
    for (int i = 0; i < 6; ++i)
      origins[i] = record_->faces[i].origin;
    for (const twVec3d& step : r.steps)
      EXPECT_TRUE(DragTo(step)) << r.what;
    ExpectBox(host_.Box(boxId_), {kCube.min + r.moved, kCube.max + r.moved}, r.what);
    // The faces travel with the box.
    for (int i = 0; i < 6; ++i)
      EXPECT_NEAR((record_->faces[i].origin - (origins[i] + r.moved)).Length(), 0, 1e-3) << r.what << i;
    widget_->EndDrag();
    EXPECT_FALSE(record_->dragging) << r.what;
  }
}

TEST_F(BoxWidgetTest, ShiftDragMovesOneFaceButNeverPastTheOpposite)
{
  struct Row {
    const char* what;
    twVec3d grab, to;
    twBox3d box;
  } rows[] = {
      {"+z up", {5.5, 5.5, 10}, {5.5, 5.5, 13}, {{0, 0, 0}, {10, 10, 13}}},
      {"+z down", {5.5, 5.5, 10}, {5.5, 5.5, 4}, {{0, 0, 0}, {10, 10, 4}}},
      {"+x out", {10, 5.5, 5.5}, {12.5, 5.5, 5.5}, {{0, 0, 0}, {12.5, 10, 10}}},
      {"+y in", {5.5, 10, 5.5}, {5.5, 7, 5.5}, {{0, 0, 0}, {10, 7, 10}}},
      // Below the bottom face: the top face stays, the box is unchanged.
      {"+z below the bottom", {5.5, 5.5, 10}, {5.5, 5.5, -2}, kCube},
      {"+x past the -x face", {10, 5.5, 5.5}, {-1, 5.5, 5.5}, kCube},
  };
  for (const Row& r : rows) {
    host_.SetBox(boxId_, kCube);
    ASSERT_TRUE(Grab(r.grab)) << r.what;
    widget_->SetMode(1);
    const int face = record_->currentFace;
    const twPlane3d before = record_->faces[face];
    const twVec3d dragOrigin = record_->dragPlane.origin;
    EXPECT_TRUE(DragTo(r.to)) << r.what;
    ExpectBox(host_.Box(boxId_), r.box, r.what);
    // The drag plane follows the mouse either way.
    EXPECT_NEAR(record_->dragPlane.origin.Dot(before.normal) - dragOrigin.Dot(before.normal),
                (r.to - r.grab).Dot(before.normal), 1e-3)
        << r.what;
    if (r.box == kCube) {
      EXPECT_TRUE(record_->faces[face] == before) << r.what;
    }
    widget_->EndDrag();
    widget_->SetMode(0);
  }
}

TEST_F(BoxWidgetTest, ShiftDragOfTheLowerFacesSeenFromBelow)
{
  Perspective(true);
  struct Row {
    const char* what;
    twVec3d grab, to;
    int face;
    twBox3d box;
  } rows[] = {
      {"-z out", {4.5, 4.5, 0}, {4.5, 4.5, -3}, 1, {{0, 0, -3}, {10, 10, 10}}},
      {"-x in", {0, 4.5, 4.5}, {2, 4.5, 4.5}, 3, {{2, 0, 0}, {10, 10, 10}}},
      {"-y out", {4.5, 0, 4.5}, {4.5, -1.5, 4.5}, 5, {{0, -1.5, 0}, {10, 10, 10}}},
      {"-z above the top", {4.5, 4.5, 0}, {4.5, 4.5, 12}, 1, kCube},
      {"-y above the top", {4.5, 0, 4.5}, {4.5, 11, 4.5}, 5, kCube},
  };
  for (const Row& r : rows) {
    host_.SetBox(boxId_, kCube);
    ASSERT_TRUE(Grab(r.grab)) << r.what;
    EXPECT_EQ(record_->currentFace, r.face) << r.what;
    widget_->SetMode(1);
    EXPECT_TRUE(DragTo(r.to)) << r.what;
    ExpectBox(host_.Box(boxId_), r.box, r.what);
    widget_->EndDrag();
  }
}

TEST_F(BoxWidgetTest, DragWhoseRayMissesAnswersFalseButWritesTheBoxBack)
{
  // Front view, orthographic: every ray crosses the front and back face at
  // the same plane coordinates, so the later (back) face wins the tie, and
  // its drag plane contains the viewing direction: no ray meets it.
  ASSERT_TRUE(host_.SetViewType(4));
  ASSERT_TRUE(Grab({5.5, 5.5, 10}));
  EXPECT_EQ(record_->currentFace, 1);

  // The write-back shows under a box id that held no box.
  const int other = boxId_ + 1;
  ASSERT_FALSE(Analytics()->HasBox(other));
  app_->SetLongFlag(kFlagBox, other, false);
  for (int mode : {0, 1}) {
    widget_->SetMode(mode);
    EXPECT_FALSE(DragTo({6, 6, 10})) << mode;
    EXPECT_TRUE(Analytics()->HasBox(other)) << mode;
    Analytics()->RemoveBox(other);
  }
  // Not dragging: nothing is read or written.
  widget_->EndDrag();
  EXPECT_FALSE(DragTo({6, 6, 10}));
  EXPECT_FALSE(Analytics()->HasBox(other));
  app_->SetLongFlag(kFlagBox, boxId_, false);
  ExpectBox(host_.Box(boxId_), kCube, "box");
}

TEST_F(BoxWidgetTest, EndDragAndOrientationStepReadThePlaneOnlyWhenItExists)
{
  twAnalyticSurfaceMgr* analytics = Analytics();
  const int planeId = app_->GetLongFlag(kFlagPlane);
  ASSERT_FALSE(analytics->IsPlane(planeId));

  // No plane: the drag ends, the position stays, no plane appears.
  widget_->SetPosition(1, 1, 1);
  ASSERT_TRUE(Grab({5.5, 5.5, 10}));
  EXPECT_FALSE(widget_->EndDrag());
  EXPECT_FALSE(widget_->IsDragging());
  EXPECT_FALSE(record_->dragging);
  twVec3d position;
  EXPECT_EQ(*widget_->GetPosition(&position), twVec3d(1, 1, 1));
  EXPECT_TRUE(widget_->StepOrientation(true));
  EXPECT_TRUE(widget_->StepOrientation(false));
  EXPECT_FALSE(analytics->IsPlane(planeId));

  // With the plane: the end of a drag takes its origin (z in single
  // precision); the step writes it back unchanged.
  twPlane3d plane;
  plane.origin = {1.5, 2.25, 3.1};
  plane.SetNormal({0, 1, 1});
  host_.SetPlane(planeId, plane);
  ASSERT_TRUE(analytics->IsPlane(planeId));
  ASSERT_TRUE(Grab({5.5, 5.5, 10}));
  EXPECT_FALSE(widget_->EndDrag());
  EXPECT_FALSE(record_->dragging);
  widget_->GetPosition(&position);
  EXPECT_EQ(position.x, 1.5);
  EXPECT_EQ(position.y, 2.25);
  EXPECT_EQ(position.z, double(3.1f));
  const twPlane3d before = host_.Plane(planeId);
  EXPECT_TRUE(widget_->StepOrientation(true));
  EXPECT_TRUE(host_.Plane(planeId) == before);
}

// Through twApi_* with the test tool of widget 11; Shift held at the
// button-down resizes.
TEST_F(BoxWidgetTest, InputPathMovesAndResizesTheBox)
{
  ASSERT_TRUE(host_.SetTool(WidgetHost::ToolFor(kBoxWidget)));
  struct Row {
    const char* what;
    int modifiers;
    twVec3d grab, to;
    twBox3d box;
  } rows[] = {
      {"plain +z", MeshToolHost::kNone, {5.5, 5.5, 10}, {5.5, 5.5, 12}, {{0, 0, 2}, {10, 10, 12}}},
      {"plain +x", MeshToolHost::kNone, {10, 5.5, 5.5}, {8, 5.5, 5.5}, {{-2, 0, 0}, {8, 10, 10}}},
      {"shift +y", MeshToolHost::kShift, {5.5, 10, 5.5}, {5.5, 13, 5.5}, {{0, 0, 0}, {10, 13, 10}}},
      {"shift +z below", MeshToolHost::kShift, {5.5, 5.5, 10}, {5.5, 5.5, -1}, kCube},
      {"off every face", MeshToolHost::kNone, {9.5, 9.5, 10}, {5, 5, 14}, kCube},
  };
  for (const Row& r : rows) {
    host_.SetBox(boxId_, kCube);
    ASSERT_TRUE(host_.Redraw());
    host_.Gesture(MeshToolHost::kLeft, {Window(Screen(r.grab)), Window(Screen(r.to))}, r.modifiers);
    ExpectBox(host_.Box(boxId_), r.box, r.what);
    EXPECT_FALSE(record_->dragging) << r.what;
  }
}

}  // namespace
