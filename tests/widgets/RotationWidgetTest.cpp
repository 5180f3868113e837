// The rotation gizmo (widget 1) on the real kernel: a front view of a known
// box with the widget on its front face, picks and drags in window pixels
// (y up, as the widget takes them), the folded matrix, and its shader's
// pixels and GL state.

#include "WidgetHost.h"
#include "WidgetScene.h"
#include "WidgetTestTool.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDisplayMgr.h"
#include "twRotationWidgetData.h"
#include "twShader.h"
#include "twShaderData.h"
#include "twWidget.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

using widget_scene::kCentre;
using widget_scene::kCube;

class RotationWidgetTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.Ready());
    ASSERT_TRUE(host.FrontView(kCube));
    widget = host.Widget(1);
    ASSERT_NE(widget, nullptr);
    widget->SetPosition(kCentre.x, kCentre.y, kCentre.z);
    centre = Mouse(kCentre);
  }

  // The widget's mouse coordinates (y up) of a scene point.
  twVec2d Mouse(const twVec3d& p)
  {
    const twVec2d w = host.Window(p);
    return {w.x, MeshToolHost::kHeight - w.y};
  }
  // A point at `pixels` from the centre at `degrees` (counter-clockwise
  // from +x on screen).
  twVec2d Around(double pixels, double degrees) const
  {
    const double a = degrees * std::numbers::pi / 180.0;
    return {centre.x + pixels * std::cos(a), centre.y + pixels * std::sin(a)};
  }
  int PickAt(const twVec2d& p)
  {
    int part = -1;
    return widget->Pick(float(p.x), float(p.y), &part) ? part : -1;
  }
  twRotationWidgetData* Data() { return static_cast<twRotationWidgetData*>(widget->GetWidgetData()); }

  WidgetHost host;
  twWidget* widget = nullptr;
  twVec2d centre;
};

TEST_F(RotationWidgetTest, PicksWhereTheRingsAreDrawn)
{
  // The view is zoomed well away from one pixel per unit, so a pick that
  // measured the rings in model units would miss all of these.
  ASSERT_GT(std::abs(host.Camera()->GetPixelsPerUnit(kCentre) - 1.0), 5.0);
  struct Case {
    double pixels, degrees;
    int part;  // -1: no pick
  } cases[] = {
      {80.0, 10.0, 1},   // outer radius 75 + 5 still holds the view ring
      {81.0, 10.0, -1},  // one pixel more is outside
      {71.0, 200.0, 1},  // within 5 of the view ring from inside
      {60.0, 30.0, 4},   // on the Z ring, which faces the viewer
      {60.0, 225.0, 4},
      {20.0, 91.0, 2},   // the X ring is seen edge-on as a vertical line
      {20.0, 181.0, 3},  // the Y ring as a horizontal one
      {25.0, 45.0, 0},   // inside, off every ring: trackball
  };
  for (const Case& c : cases)
    EXPECT_EQ(PickAt(Around(c.pixels, c.degrees)), c.part) << c.pixels << " px at " << c.degrees;
}

TEST_F(RotationWidgetTest, DisabledPartsFallThrough)
{
  // Without the view ring, its band picks the rings or nothing; without
  // the trackball the nearest enabled ring takes any grab inside.
  widget->DisablePart(1);
  EXPECT_EQ(PickAt(Around(78.0, 10.0)), -1);  // beyond the trackball sphere
  widget->DisablePart(0);
  EXPECT_EQ(PickAt(Around(50.0, 45.0)), 4);   // the Z ring is nearest
  widget->DisablePart(4);
  EXPECT_EQ(PickAt(Around(25.0, 10.0)), 3);   // nearer the Y ring's line
  widget->DisablePart(2);
  widget->DisablePart(3);
  EXPECT_EQ(PickAt(Around(25.0, 10.0)), -1);
  EXPECT_FALSE(widget->BeginDrag(float(Around(25.0, 10.0).x), float(Around(25.0, 10.0).y)));
  EXPECT_EQ(widget->GetActivePart(), 12);
  EXPECT_FALSE(widget->IsDragging());
}

TEST_F(RotationWidgetTest, QuarterTurnOnTheZRingFoldsIntoTheMatrix)
{
  const twVec2d from = Around(60.0, 30.0), to = Around(60.0, 120.0);
  ASSERT_TRUE(widget->BeginDrag(float(from.x), float(from.y)));
  EXPECT_EQ(widget->GetActivePart(), 4);
  EXPECT_TRUE(widget->IsDragging());
  EXPECT_TRUE(Data()->dragging);
  ASSERT_TRUE(widget->Drag(float(to.x), float(to.y)));

  const double h = std::sqrt(0.5);
  const double expected[4] = {0.0, 0.0, h, h};
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(Data()->rotation[i], expected[i], 1e-4) << i;

  // During the drag the matrix reports the turn: x goes to y, y to -x.
  float m[16];
  widget->GetMatrix(m);
  const float turned[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(m[i], turned[i], 1e-4) << i;

  // The whole turn is measured from the grab point: going back halfway
  // reports the smaller turn, not an increment.
  const twVec2d half = Around(60.0, 75.0);
  ASSERT_TRUE(widget->Drag(float(half.x), float(half.y)));
  EXPECT_NEAR(Data()->rotation[2], std::sin(std::numbers::pi / 8), 1e-4);
  ASSERT_TRUE(widget->Drag(float(to.x), float(to.y)));

  widget->EndDrag();
  EXPECT_FALSE(widget->IsDragging());
  EXPECT_FALSE(Data()->dragging);
  widget->GetMatrix(m);
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(m[i], turned[i], 1e-4) << i;
  twVec3d position;
  widget->GetPosition(&position);
  EXPECT_EQ(position.x, kCentre.x);
  EXPECT_EQ(position.z, kCentre.z);

  // The next drag on the turned rings: the Z ring is still the one facing
  // the viewer, and another quarter turn gives a half turn in all.
  ASSERT_TRUE(widget->BeginDrag(float(from.x), float(from.y)));
  EXPECT_EQ(widget->GetActivePart(), 4);
  ASSERT_TRUE(widget->Drag(float(to.x), float(to.y)));
  widget->EndDrag();
  widget->GetMatrix(m);
  EXPECT_NEAR(m[0], -1.0f, 1e-4);
  EXPECT_NEAR(m[5], -1.0f, 1e-4);
}

TEST_F(RotationWidgetTest, ViewRingAndTrackballDrags)
{
  // The view ring turns about the viewing direction (-z here): a quarter
  // turn counter-clockwise on screen is a turn about +z.
  const twVec2d from = Around(75.0, 0.0), to = Around(75.0, 90.0);
  ASSERT_TRUE(widget->BeginDrag(float(from.x), float(from.y)));
  EXPECT_EQ(widget->GetActivePart(), 1);
  ASSERT_TRUE(widget->Drag(float(to.x), float(to.y)));
  EXPECT_NEAR(Data()->rotation[2], std::sqrt(0.5), 1e-4);
  EXPECT_NEAR(Data()->rotation[3], std::sqrt(0.5), 1e-4);
  // Back onto the grab point: no axis, no rotation, false.
  EXPECT_FALSE(widget->Drag(float(from.x), float(from.y)));
  for (double value : Data()->rotation)
    EXPECT_EQ(value, 0.0);
  widget->EndDrag();
  // The failed step left the module's last rotation: the matrix took the
  // quarter turn.
  float m[16];
  widget->GetMatrix(m);
  EXPECT_NEAR(m[1], 1.0f, 1e-4);

  // A trackball drag to the right, above the Y ring's line, turns mostly
  // about the screen's up axis (+y) and not at all about x.
  widget->ResetMatrix();
  const twVec2d a{centre.x - 20.0, centre.y + 10.0}, b{centre.x + 20.0, centre.y + 10.0};
  ASSERT_TRUE(widget->BeginDrag(float(a.x), float(a.y)));
  EXPECT_EQ(widget->GetActivePart(), 0);
  ASSERT_TRUE(widget->Drag(float(b.x), float(b.y)));
  EXPECT_GT(Data()->rotation[1], 4.0 * std::abs(Data()->rotation[2]));
  EXPECT_NEAR(Data()->rotation[0], 0.0, 1e-4);
  widget->EndDrag();
}

TEST_F(RotationWidgetTest, DragWithoutABeginReportsNothing)
{
  EXPECT_FALSE(widget->Drag(float(centre.x), float(centre.y)));
  for (double value : Data()->rotation)
    EXPECT_EQ(value, 0.0);
}

TEST_F(RotationWidgetTest, QuarterTurnThroughTheInputPath)
{
  ASSERT_TRUE(host.SetTool(WidgetHost::ToolFor(1)));
  widget->SetPosition(kCentre.x, kCentre.y, kCentre.z);
  centre = Mouse(kCentre);
  // The pointer calls take window y down.
  auto window = [](const twVec2d& p) { return twVec2f(float(p.x), float(MeshToolHost::kHeight - p.y)); };
  host.Gesture(MeshToolHost::kLeft, {window(Around(60.0, 30.0)), window(Around(60.0, 75.0)), window(Around(60.0, 120.0))});
  EXPECT_FALSE(widget->IsDragging());
  float m[16];
  widget->GetMatrix(m);
  EXPECT_NEAR(m[0], 0.0f, 1e-4);
  EXPECT_NEAR(m[1], 1.0f, 1e-4);
  EXPECT_NEAR(m[4], -1.0f, 1e-4);
  // A press outside the rings starts nothing.
  host.Gesture(MeshToolHost::kLeft, {window(Around(120.0, 30.0)), window(Around(120.0, 120.0))});
  widget->GetMatrix(m);
  EXPECT_NEAR(m[1], 1.0f, 1e-4);
}

// --- Shader --------------------------------------------------------------------------------

class RotationShaderTest : public RotationWidgetTest {
protected:
  void SetUp() override
  {
    RotationWidgetTest::SetUp();
    ASSERT_TRUE(host.SetTool(WidgetHost::ToolFor(1)));
    widget->SetPosition(kCentre.x, kCentre.y, kCentre.z);
    ASSERT_TRUE(host.Redraw());
    centre = Mouse(kCentre);
  }
  // Whether a pixel within 2 of (x, y) passes the test.
  bool Near(const std::vector<unsigned char>& pixels, const twVec2d& p,
            const std::function<bool(int, int, int)>& test)
  {
    return WidgetHost::NearPixel(pixels, p.x, p.y, test);
  }

};

bool RingRed(int r, int g, int b) { return r > 150 && g < 60 && b < 60; }
bool RingGreen(int r, int g, int b) { return g > 150 && r < 60 && b < 60; }
bool RingBlue(int r, int g, int b) { return b > 150 && r < 60 && g < 60; }
bool RingCyan(int r, int g, int b) { return g > 150 && b > 150 && r < 60; }

TEST_F(RotationShaderTest, RingsWhereTheyProject)
{
  const auto pixels = host.Pixels();
  EXPECT_TRUE(Near(pixels, Around(75.0, 20.0), RingCyan));   // view ring
  EXPECT_TRUE(Near(pixels, Around(60.0, 45.0), RingBlue));   // Z ring, facing
  EXPECT_TRUE(Near(pixels, Around(40.0, 90.0), RingRed));    // X ring, edge-on
  EXPECT_TRUE(Near(pixels, Around(40.0, 180.0), RingGreen)); // Y ring, edge-on
  EXPECT_FALSE(Near(pixels, Around(90.0, 20.0), RingCyan));

  // Rings follow the turned matrix: after a quarter turn about z the X
  // ring lies where the Y ring was.
  const twVec2d from = Around(60.0, 30.0), to = Around(60.0, 120.0);
  ASSERT_TRUE(widget->BeginDrag(float(from.x), float(from.y)));
  ASSERT_TRUE(widget->Drag(float(to.x), float(to.y)));
  widget->EndDrag();
  ASSERT_TRUE(host.Redraw());
  const auto turned = host.Pixels();
  EXPECT_TRUE(Near(turned, Around(40.0, 180.0), RingRed));
  EXPECT_TRUE(Near(turned, Around(40.0, 90.0), RingGreen));
}

TEST_F(RotationShaderTest, DraggingDrawsTheEnabledRingsBright)
{
  const twVec2d from = Around(60.0, 30.0);
  ASSERT_TRUE(widget->BeginDrag(float(from.x), float(from.y)));
  ASSERT_TRUE(host.Redraw());
  const auto pixels = host.Pixels();
  EXPECT_TRUE(Near(pixels, Around(60.0, 45.0), RingBlue));
  EXPECT_TRUE(Near(pixels, Around(75.0, 20.0), RingCyan));
  widget->EndDrag();
}

TEST_F(RotationShaderTest, NothingWhenDisabledOrNotShown)
{
  // Reference: the same frame without the widget record.
  auto* record = host.Tool(1)->Record();
  ASSERT_NE(record, nullptr);
  const auto drawn = host.Pixels();
  record->enabled = false;
  ASSERT_TRUE(host.Redraw());
  const auto disabled = host.Pixels();
  EXPECT_GT(WidgetHost::Differences(drawn, disabled), 100);
  EXPECT_FALSE(Near(disabled, Around(75.0, 20.0), RingCyan));

  record->enabled = true;
  widget->GetWidgetData()->shown = false;
  ASSERT_TRUE(host.Redraw());
  EXPECT_EQ(WidgetHost::Differences(disabled, host.Pixels()), 0);
}

TEST_F(RotationShaderTest, LeavesTheGLStateAsItFoundIt)
{
  twShader* shader = host.App()->GetDisplayMgr()->GetShader(0xA0001);
  ASSERT_NE(shader, nullptr);
  auto* record = host.Tool(1)->Record();
  for (bool on : {true, false}) {
    WidgetHost::SetGlSwitches(on);
    const std::string before = WidgetHost::GlSwitches();
    for (bool dragging : {false, true}) {
      if (dragging) {
        ASSERT_TRUE(widget->BeginDrag(float(Around(60.0, 30.0).x), float(Around(60.0, 30.0).y)));
      }
      shader->Draw(record, 0);
      EXPECT_EQ(WidgetHost::GlSwitches(), before);
      if (dragging)
        widget->EndDrag();
    }
  }
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
}

}  // namespace
