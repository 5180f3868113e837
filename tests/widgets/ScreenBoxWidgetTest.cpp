// The screen box (widget 7): grabs within 5 pixels of the inner handles,
// end points kept on the box edges by the clamp, the handle lock, and its
// shader drawing into the front buffer of the offscreen view.

#include "WidgetHost.h"
#include "WidgetTestTool.h"
#include "twApp.h"
#include "twDisplayMgr.h"
#include "twScreenBoxWidgetData.h"
#include "twShader.h"
#include "twShaderData.h"
#include "twWidget.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int kScreenBox = 7;

class ScreenBoxWidgetTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.Ready());
    widget = host.Widget(kScreenBox);
    ASSERT_NE(widget, nullptr);
  }
  twScreenBoxWidgetData* Data() { return static_cast<twScreenBoxWidgetData*>(widget->GetWidgetData()); }
  const twBezierKey& First() { return Data()->profile.Keys().front(); }
  const twBezierKey& Last() { return Data()->profile.Keys().back(); }

  WidgetHost host;
  twWidget* widget = nullptr;
};

TEST_F(ScreenBoxWidgetTest, GrabsTheInnerHandlesWithinFivePixels)
{
  // Inner handles at (110, 200) and (110, 70); end points at (10, 200) and
  // (210, 70).
  struct Case {
    float x, y;
    int part;  // -1: no grab
  } cases[] = {
      {115.0f, 200.0f, 2}, {105.0f, 195.0f, 2}, {115.5f, 200.0f, -1}, {110.0f, 205.5f, -1},
      {110.0f, 75.0f, 3},  {114.0f, 66.0f, 3},  {110.0f, 64.5f, -1},
      {10.0f, 200.0f, -1},  // an end point: Pick holds it, BeginDrag does not
  };
  for (const Case& c : cases) {
    EXPECT_EQ(widget->BeginDrag(c.x, c.y), c.part != -1) << c.x << ", " << c.y;
    if (c.part != -1) {
      EXPECT_EQ(widget->GetActivePart(), c.part);
      EXPECT_TRUE(widget->IsDragging());
      EXPECT_TRUE(Data()->dragging);
      widget->EndDrag();
      EXPECT_FALSE(Data()->dragging);
    }
  }
  int part = -1;
  EXPECT_TRUE(widget->Pick(15.0f, 195.0f, &part));
  EXPECT_TRUE(widget->Pick(205.0f, 75.0f, &part));
  EXPECT_FALSE(widget->Pick(15.5f, 200.0f, &part));
  EXPECT_FALSE(widget->Pick(110.0f, 200.0f, &part));
}

TEST_F(ScreenBoxWidgetTest, ClampKeepsTheEndPointsOnTheEdges)
{
  ASSERT_TRUE(widget->Pick(12.0f, 198.0f, nullptr));
  widget->SetActivePart(4);
  struct Case {
    float x, y, expectX, expectY;
  } first[] = {{60, 250, 10, 200}, {60, 100, 10, 100}, {-40, 20, 10, 70}};
  for (const Case& c : first) {
    EXPECT_TRUE(widget->Drag(c.x, c.y));
    EXPECT_EQ(First().x, c.expectX);
    EXPECT_EQ(First().y, c.expectY);
  }
  widget->SetActivePart(5);
  EXPECT_TRUE(widget->Drag(300, 10));
  EXPECT_EQ(Last().x, 210.0f);
  EXPECT_EQ(Last().y, 70.0f);
  // The inner handles stay where they were.
  EXPECT_EQ(First().out_x, 110.0f);
  EXPECT_EQ(Last().in_x, 110.0f);

  Data()->clamp = false;
  EXPECT_TRUE(widget->Drag(300, 10));
  EXPECT_EQ(Last().x, 300.0f);
  EXPECT_EQ(Last().y, 10.0f);
  widget->EndDrag();

  // No active handle: nothing moves.
  widget->SetActivePart(12);
  EXPECT_FALSE(widget->Drag(50, 50));
}

TEST_F(ScreenBoxWidgetTest, HandleLockKeepsTheHeights)
{
  Data()->handleLock = true;
  ASSERT_TRUE(widget->BeginDrag(110.0f, 200.0f));
  EXPECT_TRUE(widget->Drag(150.0f, 120.0f));
  EXPECT_EQ(First().out_x, 150.0f);
  EXPECT_EQ(First().out_y, 200.0f);
  widget->EndDrag();
  ASSERT_TRUE(widget->BeginDrag(110.0f, 70.0f));
  EXPECT_TRUE(widget->Drag(60.0f, 150.0f));
  EXPECT_EQ(Last().in_x, 60.0f);
  EXPECT_EQ(Last().in_y, 70.0f);
  widget->EndDrag();

  Data()->handleLock = false;
  ASSERT_TRUE(widget->BeginDrag(150.0f, 200.0f));
  EXPECT_TRUE(widget->Drag(150.0f, 120.0f));
  EXPECT_EQ(First().out_y, 120.0f);
  widget->EndDrag();
}

TEST_F(ScreenBoxWidgetTest, HandleDragThroughTheInputPath)
{
  ASSERT_TRUE(host.SetTool(WidgetHost::ToolFor(kScreenBox)));
  // Pointer y is down: the first inner handle (110, 200) is at y 280.
  const float top = MeshToolHost::kHeight - 200.0f;
  host.Gesture(MeshToolHost::kLeft, {{113.0f, top + 4.0f}, {140.0f, top + 30.0f}, {150.0f, top + 40.0f}});
  EXPECT_EQ(First().out_x, 150.0f);
  EXPECT_EQ(First().out_y, 160.0f);
  EXPECT_FALSE(widget->IsDragging());
  // 5.5 pixels off: no grab, nothing moves.
  host.Gesture(MeshToolHost::kLeft, {{155.5f, top + 40.0f}, {190.0f, top + 90.0f}});
  EXPECT_EQ(First().out_x, 150.0f);
}

// --- Shader --------------------------------------------------------------------------------

bool WithinAPixel(const std::vector<unsigned char>& pixels, int px, int py,
                  const std::function<bool(int, int, int)>& test)
{
  return WidgetHost::NearPixel(pixels, px, py, test, 1);
}
bool White(int r, int g, int b) { return r > 240 && g > 240 && b > 240; }
bool PureRed(int r, int g, int b) { return r > 240 && g < 30 && b < 30; }

class ScreenBoxShaderTest : public ScreenBoxWidgetTest {
protected:
  void SetUp() override
  {
    ScreenBoxWidgetTest::SetUp();
    ASSERT_TRUE(host.FrontView({{0, 0, 0}, {10, 10, 10}}));
    ASSERT_TRUE(host.SetTool(WidgetHost::ToolFor(kScreenBox)));
    record = host.Tool(kScreenBox)->Record();
    ASSERT_NE(record, nullptr);
    shader = host.App()->GetDisplayMgr()->GetShader(0xA000A);
    ASSERT_NE(shader, nullptr);
  }
  twShaderData* record = nullptr;
  twShader* shader = nullptr;
};

TEST_F(ScreenBoxShaderTest, BoxCurveAndHandlesInTheFrontBuffer)
{
  record->bufferMode = 1;
  ASSERT_TRUE(host.Redraw());
  const auto pixels = host.Pixels();
  // The box (10, 70)-(210, 200) grown by 3 pixels, in white.
  EXPECT_TRUE(WithinAPixel(pixels, 7, 130, White));
  EXPECT_TRUE(WithinAPixel(pixels, 100, 203, White));
  EXPECT_TRUE(WithinAPixel(pixels, 213, 100, White));
  // The curve runs through the middle of the box (by symmetry) in red, and
  // the handle lines along the top and bottom.
  EXPECT_TRUE(WithinAPixel(pixels, 110, 135, PureRed));
  EXPECT_TRUE(WithinAPixel(pixels, 60, 200, PureRed));
  EXPECT_TRUE(WithinAPixel(pixels, 160, 70, PureRed));
  EXPECT_FALSE(WithinAPixel(pixels, 160, 200, PureRed));

  // The handle moved down: its line and the curve follow.
  ASSERT_TRUE(widget->BeginDrag(110.0f, 200.0f));
  ASSERT_TRUE(widget->Drag(160.0f, 150.0f));
  widget->EndDrag();
  ASSERT_TRUE(host.Redraw());
  EXPECT_TRUE(WithinAPixel(host.Pixels(), 160, 150, PureRed));
}

TEST_F(ScreenBoxShaderTest, DrawsNothingDisabledUnshownOrInAnotherView)
{
  ASSERT_TRUE(host.Redraw());
  const auto drawn = host.Pixels();
  record->enabled = false;
  ASSERT_TRUE(host.Redraw());
  const auto without = host.Pixels();
  EXPECT_GT(WidgetHost::Differences(drawn, without), 100);
  EXPECT_FALSE(WithinAPixel(without, 110, 135, PureRed));

  record->enabled = true;
  const int view = host.App()->GetDisplayMgr()->GetActiveView();
  ASSERT_GE(view, 0);
  ASSERT_LT(view, 10);
  record->inView[view] = false;
  ASSERT_TRUE(host.Redraw());
  EXPECT_EQ(WidgetHost::Differences(without, host.Pixels()), 0);

  record->inView[view] = true;
  widget->GetWidgetData()->shown = false;
  ASSERT_TRUE(host.Redraw());
  EXPECT_EQ(WidgetHost::Differences(without, host.Pixels()), 0);
}

TEST_F(ScreenBoxShaderTest, BufferOptionOneDrawsIntoTheFrontBufferAndPutsTheOldOneBack)
{
  // A frame without the box, then the shader on its own with no draw
  // buffer selected: option 0 leaves it so and nothing shows; option 1
  // draws into the front buffer (the offscreen view's only one) and puts
  // "none" back.
  record->enabled = false;
  ASSERT_TRUE(host.Redraw());
  const auto without = host.Pixels();
  record->enabled = true;
  for (int mode : {0, 1}) {
    record->bufferMode = mode;
    glDrawBuffer(GL_NONE);
    shader->Draw(record, 0);
    GLint after = -1;
    glGetIntegerv(GL_DRAW_BUFFER, &after);
    EXPECT_EQ(after, GL_NONE) << mode;
    glDrawBuffer(GL_FRONT);
    const auto pixels = host.Pixels();
    EXPECT_EQ(WithinAPixel(pixels, 110, 135, PureRed), mode == 1) << mode;
    EXPECT_EQ(WidgetHost::Differences(without, pixels) == 0, mode == 0) << mode;
  }
}

TEST_F(ScreenBoxShaderTest, PutsBackTheGLStateAndTheDrawBuffer)
{
  ASSERT_TRUE(host.Redraw());
  for (int mode : {0, 1, 2}) {
    record->bufferMode = mode;
    for (bool on : {true, false}) {
      WidgetHost::SetGlSwitches(on);
      const std::string before = WidgetHost::GlSwitches();
      shader->Draw(record, 0);
      EXPECT_EQ(WidgetHost::GlSwitches(), before) << mode;
      while (glGetError() != GL_NO_ERROR) {
      }
    }
  }
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
}

}  // namespace
