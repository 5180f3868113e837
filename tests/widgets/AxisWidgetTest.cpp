// The axis widget (widget 6) and its shader (0xA0009) on the real kernel:
// picks and drags in the front view of the box (0,0,0)-(10,10,10) with the
// widget's point at the box centre, direct and through the input path of
// the widget test tool, and the pictures the shader draws.

#include "WidgetHost.h"
#include "WidgetScene.h"
#include "WidgetTestTool.h"
#include "twApp.h"
#include "twAxisWidgetData.h"
#include "twCamera.h"
#include "twDisplayMgr.h"
#include "twShader.h"
#include "twShaderDataAxisWidget.h"
#include "twWidget.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kAxisWidget = 6, kAxisShader = 0xA0009;
using widget_scene::ExpectNear;
using widget_scene::kBlue;
using widget_scene::kCyan;
using widget_scene::kGreen;
using widget_scene::kRed;
using widget_scene::Rgb;

constexpr int kCentrePart = 0, kX = 2, kY = 3, kZ = 4, kNone = 12;

class AxisWidgetTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host_.Ready());
    ASSERT_TRUE(host_.FrontView({{0, 0, 0}, {10, 10, 10}}));
    widget_ = host_.Widget(kAxisWidget);
    ASSERT_NE(widget_, nullptr);
    record_ = dynamic_cast<twAxisWidgetData*>(widget_->GetWidgetData());
    ASSERT_NE(record_, nullptr);
    widget_->SetPosition(5, 5, 5);
    origin_ = Screen({5, 5, 5});
  }

  // The widget's mouse coordinates (y up) of a scene point.
  twVec2d Screen(const twVec3d& p)
  {
    const twVec2d w = host_.Window(p);
    return {w.x, MeshToolHost::kHeight - w.y};
  }
  // The window pixel (y down) of a point given in widget coordinates.
  static twVec2f Window(const twVec2d& s) { return {float(s.x), float(MeshToolHost::kHeight - s.y)}; }

  twVec3d Position()
  {
    twVec3d p;
    widget_->GetPosition(&p);
    return p;
  }
  twVec3d DragPosition()
  {
    twVec3d p;
    widget_->GetDragPosition(&p);
    return p;
  }

  WidgetHost host_;
  twWidget* widget_ = nullptr;
  twAxisWidgetData* record_ = nullptr;
  twVec2d origin_;
};

// Just inside the pick radius: float mouse coordinates cannot be exactly
// 5 pixels from a line that lies between two floats.
constexpr double kAtRadius = 4.9999;

TEST_F(AxisWidgetTest, PicksTheCentreAndTheAxisLinesWithinFivePixels)
{
  // Front view: x runs to the right, y up, z points at the viewer.
  struct Row {
    double dx, dy;
    bool hit;
    int part;
  } rows[] = {
      {0, 0, true, kCentrePart},    {4.9, -4.9, true, kCentrePart}, {20, kAtRadius, true, kX},
      {-60, -kAtRadius, true, kX},  {20, 5.5, false, kNone},        {kAtRadius, 40, true, kY},
      {-kAtRadius, -70, true, kY},  {-5.5, 40, false, kNone},       {30, 30, false, kNone},
      {5.5, 5.5, false, kNone},
  };
  for (const Row& r : rows) {
    int part = -1;
    const std::string what = std::to_string(r.dx) + ", " + std::to_string(r.dy);
    EXPECT_EQ(widget_->Pick(float(origin_.x + r.dx), float(origin_.y + r.dy), &part), r.hit) << what;
    EXPECT_EQ(part, r.part) << what;
  }
  // The pick leaves the projection in the record.
  EXPECT_NEAR(record_->screenOrigin[0], origin_.x, 1e-6);
  EXPECT_NEAR(record_->screenOrigin[1], origin_.y, 1e-6);
  EXPECT_NEAR(record_->centreBox.max.x - record_->centreBox.min.x, 10.0, 1e-9);
}

TEST_F(AxisWidgetTest, TheAxisFacingTheViewerIsNeverPicked)
{
  // z looks straight at the viewer: its far end lands in the centre square,
  // so no point near the centre takes it while x and y are far.
  for (double dx : {-30.0, -8.0, 8.0, 30.0})
    for (double dy : {-30.0, -8.0, 8.0, 30.0}) {
      int part = -1;
      EXPECT_FALSE(widget_->Pick(float(origin_.x + dx), float(origin_.y + dy), &part)) << dx << ", " << dy;
      EXPECT_EQ(part, kNone);
    }
  // Tilted by the matrix (30 degrees about x), z has a line of its own.
  const float c = std::cos(0.5235988f), s = std::sin(0.5235988f);
  const float m[16] = {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
  widget_->SetMatrix(m);
  const twVec2d zEnd = Screen(twVec3d(5, 5, 5) + twVec3d(0, -s, c) * 3.0);
  int part = -1;
  EXPECT_TRUE(widget_->Pick(float(zEnd.x), float(zEnd.y), &part));
  EXPECT_EQ(part, kZ);
}

TEST_F(AxisWidgetTest, TiesGoToTheLaterAxisAndDisabledAxesFallBack)
{
  struct Row {
    const char* what;
    twVec3f y, z;
    std::vector<int> disabled;
    double dx, dy;
    bool hit;
    int part;
  } rows[] = {
      // x and y on one screen line: equal distances, y wins.
      {"y along x", {1, 0, 0}, {0, 0, 1}, {}, 20, 3, true, kY},
      {"y against x", {-1, 0, 0}, {0, 0, 1}, {}, 20, 3, true, kY},
      // All three on one line: z wins.
      {"all along x", {1, 0, 0}, {1, 0, 0}, {}, 20, 3, true, kZ},
      // The centre disabled: at the point both x and y are at 0, y wins.
      {"centre disabled", {0, 1, 0}, {0, 0, 1}, {kCentrePart}, 0, 0, true, kY},
      // x nearest but disabled: y is nearer than z (which has no line).
      {"x disabled", {0, 1, 0}, {0, 0, 1}, {kX}, 20, 3, true, kY},
      // x disabled, y disabled too, only the centre left: no pick near x.
      {"only the centre", {0, 1, 0}, {0, 0, 1}, {kX, kY, kZ}, 20, 3, false, -1},
  };
  for (const Row& r : rows) {
    record_->axes[1] = r.y;
    record_->axes[2] = r.z;
    for (int p : {kCentrePart, kX, kY, kZ})
      widget_->EnablePart(p);
    for (int p : r.disabled)
      widget_->DisablePart(p);
    int part = -1;
    EXPECT_EQ(widget_->Pick(float(origin_.x + r.dx), float(origin_.y + r.dy), &part), r.hit) << r.what;
    EXPECT_EQ(part, r.part) << r.what;
  }
}

TEST_F(AxisWidgetTest, StepActivePartCyclesThroughCentreAndAxes)
{
  struct Row {
    bool forward;
    std::vector<int> parts;  // from kNone, each step
  } rows[] = {
      {true, {kCentrePart, kX, kY, kZ, kCentrePart}},
      {false, {kCentrePart, kZ, kY, kX, kCentrePart}},
  };
  for (const Row& r : rows) {
    widget_->SetActivePart(kNone);
    EXPECT_FALSE(widget_->IsDragging());
    for (int expected : r.parts) {
      EXPECT_EQ(widget_->StepActivePart(r.forward), expected) << r.forward;
      EXPECT_EQ(widget_->GetActivePart(), expected);
      EXPECT_TRUE(widget_->IsDragging());
      EXPECT_TRUE(record_->dragging);
    }
  }
  // A part the widget does not cycle stays, and no drag starts.
  widget_->SetActivePart(kNone);
  record_->activePart = 8;
  EXPECT_EQ(widget_->StepActivePart(true), 8);
  EXPECT_FALSE(widget_->IsDragging());
}

TEST_F(AxisWidgetTest, CentreDragMovesThePointParallelToTheScreen)
{
  ASSERT_TRUE(widget_->BeginDrag(float(origin_.x + 2), float(origin_.y - 1)));
  EXPECT_EQ(widget_->GetActivePart(), kCentrePart);
  // Offsets count from the button-down point, not from the last event.
  for (const twVec3d& via : {twVec3d(1, 1, 5), twVec3d(7, 8, 5)}) {
    const twVec2d s = Screen(via);
    ASSERT_TRUE(widget_->Drag(float(s.x + 2), float(s.y - 1)));
  }
  ExpectNear(DragPosition(), {7, 8, 5}, 1e-3, "drag position");
  EXPECT_NEAR(record_->dragOffset[0], 2, 1e-3);
  EXPECT_NEAR(record_->dragOffset[1], 3, 1e-3);
  EXPECT_NEAR(record_->dragOffset[2], 0, 1e-9);
  ExpectNear(Position(), {5, 5, 5}, 0, "committed position during the drag");
  twVec3f axis;
  EXPECT_EQ(*widget_->GetDragOffset(&axis, 2.0f), twVec3f(0, 0, 0));

  widget_->EndDrag();
  ExpectNear(Position(), {7, 8, 5}, 1e-3, "committed position");
  EXPECT_EQ(record_->dragOffset[0], 0.0);
  EXPECT_EQ(record_->dragOffset[1], 0.0);
  EXPECT_FALSE(widget_->IsDragging());
  EXPECT_FALSE(record_->dragging);
  // Not dragging: no step, the offset stays cleared.
  EXPECT_FALSE(widget_->Drag(10, 10));
}

TEST_F(AxisWidgetTest, AxisDragMovesAlongTheAxisOnly)
{
  // Grab the x axis 3 pixels above the line over x = 8.
  const twVec2d grab = Screen({8, 5, 5});
  ASSERT_TRUE(widget_->BeginDrag(float(grab.x), float(grab.y + 3)));
  ASSERT_EQ(widget_->GetActivePart(), kX);
  twVec3f axis;
  EXPECT_EQ(*widget_->GetDragOffset(&axis, 2.0f), twVec3f(2, 0, 0));
  // Off the line and upwards: only the x of the mouse counts.
  const twVec2d to = Screen({10, 7, 5});
  ASSERT_TRUE(widget_->Drag(float(to.x), float(to.y)));
  ExpectNear(DragPosition(), {7, 5, 5}, 1e-3, "drag position");
  EXPECT_NEAR(record_->dragOffset[0], 2, 1e-3);
  EXPECT_NEAR(record_->dragOffset[1], 0, 1e-9);
  widget_->EndDrag();
  ExpectNear(Position(), {7, 5, 5}, 1e-3, "committed position");

  // The y axis of a turned widget (matrix: 90 degrees about z) runs along -x.
  const float m[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  widget_->SetMatrix(m);
  widget_->SetActivePart(kY);
  EXPECT_EQ(*widget_->GetDragOffset(&axis, 1.0f), twVec3f(-1, 0, 0));
}

TEST_F(AxisWidgetTest, DragAlongTheViewRayChangesNothing)
{
  // z points at the viewer: every view ray is parallel to its line.
  ASSERT_TRUE(widget_->SetActivePart(kZ));
  const twVec2d to = Screen({8, 8, 5});
  EXPECT_FALSE(widget_->Drag(float(to.x), float(to.y)));
  ExpectNear(DragPosition(), {5, 5, 5}, 0, "drag position");
  EXPECT_EQ(record_->dragOffset[0], 0.0);
  EXPECT_EQ(record_->dragOffset[1], 0.0);
  EXPECT_EQ(record_->dragOffset[2], 0.0);
  widget_->EndDrag();
  ExpectNear(Position(), {5, 5, 5}, 0, "position");
}

// Through twApi_* with the test tool of widget 6: the tool shows the
// widget, the button goes to BeginDrag / Drag / EndDrag.
TEST_F(AxisWidgetTest, InputPathDragsCentreAndAxes)
{
  ASSERT_TRUE(host_.SetTool(WidgetHost::ToolFor(kAxisWidget)));
  EXPECT_TRUE(record_->shown);
  struct Row {
    const char* what;
    twVec3d from;   // scene point grabbed (on the plane z = 5)
    twVec2d nudge;  // pixels added to the grab (y up)
    twVec3d to;     // scene point the mouse ends on
    twVec3d moved;  // expected displacement
  } rows[] = {
      {"centre", {5, 5, 5}, {1, 1}, {6, 3, 5}, {1, -2, 0}},
      {"x axis", {8, 5, 5}, {0, 3}, {6, 9, 5}, {-2, 0, 0}},
      {"y axis", {5, 2, 5}, {-3, 0}, {1, 4, 5}, {0, 2, 0}},
      {"nothing", {8, 8, 5}, {0, 0}, {1, 1, 5}, {0, 0, 0}},
  };
  for (const Row& r : rows) {
    widget_->SetPosition(5, 5, 5);
    ASSERT_TRUE(host_.Redraw());
    const twVec2d a = Screen(r.from), b = Screen(r.to);
    const twVec2d nudgedA{a.x + r.nudge.x, a.y + r.nudge.y}, nudgedB{b.x + r.nudge.x, b.y + r.nudge.y};
    host_.Gesture(MeshToolHost::kLeft, {Window(nudgedA), Window(nudgedB)});
    ExpectNear(Position(), twVec3d(5, 5, 5) + r.moved, 1e-2, r.what);
    EXPECT_FALSE(widget_->IsDragging()) << r.what;
  }
}

// ---------------------------------------------------------------------------
// The shader.

class AxisShaderTest : public AxisWidgetTest {
protected:
  // Cleared view, the shader drawn straight, the view read back.
  std::vector<unsigned char> Picture()
  {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    twShader* shader = host_.App()->GetDisplayMgr()->GetShader(kAxisShader);
    EXPECT_NE(shader, nullptr);
    twShaderDataAxisWidget record;
    if (shader)
      shader->Draw(&record, 0);
    return host_.Pixels();
  }
  // Whether a pixel of the colour lies within one pixel of (x, y) (y up).
  static bool Near(const std::vector<unsigned char>& pixels, double x, double y, Rgb c)
  {
    const int cx = int(std::lround(x)), cy = int(std::lround(y));
    for (int j = cy - 1; j <= cy + 1; ++j)
      for (int i = cx - 1; i <= cx + 1; ++i) {
        if (i < 0 || j < 0 || i >= MeshToolHost::kWidth || j >= MeshToolHost::kHeight)
          continue;
        const unsigned char* p = &pixels[3 * (j * MeshToolHost::kWidth + i)];
        if (std::abs(p[0] - c.r) <= 8 && std::abs(p[1] - c.g) <= 8 && std::abs(p[2] - c.b) <= 8)
          return true;
      }
    return false;
  }
  static int Count(const std::vector<unsigned char>& pixels, Rgb c)
  {
    int n = 0;
    for (size_t k = 0; k + 2 < pixels.size(); k += 3)
      n += pixels[k] == c.r && pixels[k + 1] == c.g && pixels[k + 2] == c.b;
    return n;
  }
};

TEST_F(AxisShaderTest, DrawsThreeColouredLinesAcrossTheViewAndTheCentreSquare)
{
  // Turned so that every axis has a line: 30 degrees about x, then about y.
  const float ca = std::cos(0.5235988f), sa = std::sin(0.5235988f);
  const twVec3f X(ca, 0, -sa), Y(sa * sa, ca, sa * ca), Z(ca * sa, -sa, ca * ca);
  const float m[16] = {X.x, X.y, X.z, 0, Y.x, Y.y, Y.z, 0, Z.x, Z.y, Z.z, 0, 0, 0, 0, 1};
  widget_->SetMatrix(m);
  record_->shown = true;
  const std::vector<unsigned char> pixels = Picture();

  struct Line {
    const char* what;
    twVec3f axis;
    Rgb colour;
  } lines[] = {{"x", X, kRed}, {"y", Y, kGreen}, {"z", Z, kBlue}};
  for (const Line& l : lines) {
    const twVec2d e = Screen(twVec3d(5, 5, 5) + twVec3d(l.axis));
    twVec2d d{e.x - origin_.x, e.y - origin_.y};
    const double len = std::hypot(d.x, d.y);
    d = {d.x / len, d.y / len};
    // Both ways from the point, out to the edge of the view.
    for (double t : {-300.0, -150.0, -40.0, 40.0, 150.0, 300.0}) {
      const double x = origin_.x + d.x * t, y = origin_.y + d.y * t;
      if (x < 2 || y < 2 || x > MeshToolHost::kWidth - 3 || y > MeshToolHost::kHeight - 3)
        continue;
      EXPECT_TRUE(Near(pixels, x, y, l.colour)) << l.what << " at " << t;
    }
  }
  // The centre square, 10 pixels wide, cyan on its sides.
  const twBox2d& box = record_->centreBox;
  EXPECT_TRUE(Near(pixels, box.min.x, origin_.y + 3, kCyan));
  EXPECT_TRUE(Near(pixels, box.max.x, origin_.y - 3, kCyan));
  EXPECT_TRUE(Near(pixels, origin_.x - 3, box.max.y, kCyan));
  EXPECT_TRUE(Near(pixels, origin_.x + 3, box.min.y, kCyan));
}

TEST_F(AxisShaderTest, WhileAnAxisIsDraggedOnlyThatAxisShowsAndNoSquare)
{
  // Off the pixel grid: a line exactly on a pixel edge may light no pixel.
  widget_->SetPosition(5.013, 5.017, 5);
  origin_ = Screen({5.013, 5.017, 5});
  record_->shown = true;
  ASSERT_TRUE(widget_->SetActivePart(kX));
  std::vector<unsigned char> pixels = Picture();
  EXPECT_TRUE(Near(pixels, origin_.x + 100, origin_.y, kRed));
  EXPECT_FALSE(Near(pixels, origin_.x, origin_.y + 100, kGreen));
  EXPECT_EQ(Count(pixels, kCyan), 0);

  // With guides, the others are drawn dimmed (0.4 at half alpha on black).
  record_->showGuides = true;
  pixels = Picture();
  EXPECT_TRUE(Near(pixels, origin_.x, origin_.y + 100, Rgb{0, 51, 0}));

  // Dragging the centre shows all three and the square.
  record_->showGuides = false;
  ASSERT_TRUE(widget_->SetActivePart(kCentrePart));
  pixels = Picture();
  EXPECT_TRUE(Near(pixels, origin_.x + 100, origin_.y, kRed));
  EXPECT_TRUE(Near(pixels, origin_.x, origin_.y + 100, kGreen));
  EXPECT_GT(Count(pixels, kCyan), 20);
  // ... unless the single-axis option is set: then none is bright.
  record_->singleAxis = true;
  pixels = Picture();
  EXPECT_FALSE(Near(pixels, origin_.x + 100, origin_.y, kRed));
  EXPECT_GT(Count(pixels, kCyan), 20);
}

TEST_F(AxisShaderTest, DrawsNothingUnlessShownAndLeavesTheGlStateAsFound)
{
  record_->shown = false;
  const std::vector<unsigned char> blank = Picture();
  EXPECT_EQ(Count(blank, Rgb{0, 0, 0}), MeshToolHost::kWidth * MeshToolHost::kHeight);

  record_->shown = true;
  twShader* shader = host_.App()->GetDisplayMgr()->GetShader(kAxisShader);
  ASSERT_NE(shader, nullptr);
  twShaderDataAxisWidget record;
  for (bool dragging : {false, true})
    for (bool depth : {true, false})
      for (bool lighting : {true, false}) {
        const std::string what =
            std::string(dragging ? "dragging" : "idle") + (depth ? ", depth" : "") + (lighting ? ", lighting" : "");
        widget_->SetActivePart(dragging ? kX : kNone);
        depth ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        lighting ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
        glDepthMask(lighting ? GL_TRUE : GL_FALSE);
        glDisable(GL_BLEND);
        glLineWidth(3.0f);
        shader->Draw(&record, 0);
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), depth ? GL_TRUE : GL_FALSE) << what;
        EXPECT_EQ(glIsEnabled(GL_LIGHTING), lighting ? GL_TRUE : GL_FALSE) << what;
        EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE) << what;
        GLboolean mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        EXPECT_EQ(mask, lighting ? GL_TRUE : GL_FALSE) << what;
        GLfloat width = 0;
        glGetFloatv(GL_LINE_WIDTH, &width);
        EXPECT_EQ(width, 3.0f) << what;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << what;
      }
  glLineWidth(1.0f);
}

// Through the test tool's pass list: the tool shows the widget and the
// frame draws it; leaving the tool hides it again.
TEST_F(AxisShaderTest, TheToolsPassListDrawsTheWidget)
{
  // The point left of the box's mesh, which the frame draws as well.
  const twLine3d ray = host_.Camera()->Unproject(60.3f, 200.3f);
  const twVec3d point = ray.PointAt((5 - ray.origin.z) / ray.direction.z);
  widget_->SetPosition(point.x, point.y, point.z);
  ASSERT_TRUE(host_.SetTool(WidgetHost::ToolFor(kAxisWidget)));
  ASSERT_TRUE(host_.Redraw());
  const std::vector<unsigned char> shown = host_.Pixels();
  EXPECT_TRUE(Near(shown, 5, 200.3, kRed));
  EXPECT_TRUE(Near(shown, 60.3, 5, kGreen));
  EXPECT_GT(Count(shown, kCyan), 20);
  record_->shown = false;
  ASSERT_TRUE(host_.Redraw());
  EXPECT_EQ(Count(host_.Pixels(), kCyan), 0);
}

}  // namespace
