// The widget tool base through the input path: its pass list, the left
// button routed to the widget, the drag modes from the held modifiers and
// the drag steps handed to the derived tool as deltas.  Most cases use the
// test module's pixel widget, whose handle sits at a window pixel, so that
// they do not depend on any of the module's widgets.

#include "WidgetHost.h"
#include "WidgetTestPixelWidget.h"
#include "WidgetTestTool.h"
#include "twApp.h"
#include "twDisplayMgr.h"
#include "twWidget.h"
#include "twWidgetData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kPixelWidget = WidgetTestPixelWidget::kWidgetId;

// The handle in the tool's pixels (y up) and the same point as the pointer
// calls take it (y down).
constexpr float kHandleX = 320.0f, kHandleY = 200.0f;
constexpr float kWindowY = MeshToolHost::kHeight - kHandleY;

using List = std::vector<std::pair<int, bool>>;

List ExpectedList(int widgetShader)
{
  List list = {{1, true},        {0x30003, false}, {9, false},       {0x20001, false}, {9, false},
               {0x30003, true},  {9, true},        {10, true},       {11, true},       {0x30001, true},
               {0x30001, false}, {0x20000, false}, {0x40001, true},  {0x60000, false}};
  if (widgetShader)
    list.emplace_back(widgetShader, true);
  list.emplace_back(2, true);
  list.emplace_back(8, true);
  return list;
}

class ToolWidgetAdaptorTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.Ready());
    widget = host.Widget(kPixelWidget);
    tool = host.Tool(kPixelWidget);
    ASSERT_NE(widget, nullptr);
    ASSERT_NE(tool, nullptr);
    widget->SetPosition(kHandleX, kHandleY, 0.0);
    ASSERT_TRUE(host.SetTool(WidgetHost::ToolFor(kPixelWidget)));
  }

  twVec3d Position()
  {
    twVec3d p;
    widget->GetPosition(&p);
    return p;
  }

  WidgetHost host;
  twWidget* widget = nullptr;
  WidgetTestTool* tool = nullptr;
};

TEST_F(ToolWidgetAdaptorTest, PassListIsBuiltOnceAndMadeCurrent)
{
  const int id = tool->PassListId();
  ASSERT_GE(id, 0x10000012);
  EXPECT_EQ(MeshToolHost::ListContents(id), ExpectedList(0));
  EXPECT_EQ(host.App()->GetDisplayMgr()->GetRedrawMode(), id);
  EXPECT_TRUE(widget->GetWidgetData()->shown);

  // A tool with a render record of its widget draws it before the screen
  // axis; each tool has a list of its own.
  ASSERT_TRUE(host.SetTool(WidgetHost::ToolFor(5)));
  EXPECT_FALSE(widget->GetWidgetData()->shown);
  const int planeList = host.Tool(5)->PassListId();
  EXPECT_NE(planeList, id);
  EXPECT_EQ(MeshToolHost::ListContents(planeList), ExpectedList(0xA0005));
  EXPECT_EQ(host.App()->GetDisplayMgr()->GetRedrawMode(), planeList);

  // Back again: the same list, current again, the widget shown again.
  ASSERT_TRUE(host.SetTool(WidgetHost::ToolFor(kPixelWidget)));
  EXPECT_EQ(tool->PassListId(), id);
  EXPECT_EQ(MeshToolHost::ListContents(id), ExpectedList(0));
  EXPECT_EQ(host.App()->GetDisplayMgr()->GetRedrawMode(), id);
  EXPECT_TRUE(widget->GetWidgetData()->shown);
  EXPECT_TRUE(host.Redraw());
}

TEST_F(ToolWidgetAdaptorTest, HiddenWidgetGetsNoEventsTheOtherHooksDo)
{
  widget->GetWidgetData()->shown = false;
  host.Gesture(MeshToolHost::kLeft, {{kHandleX, kWindowY}, {kHandleX + 20, kWindowY}});
  EXPECT_EQ(tool->otherEvents, 3);
  EXPECT_FALSE(tool->IsDraggingWidget());
  EXPECT_TRUE(tool->deltas.empty());
  EXPECT_EQ(tool->afterDrags, 0);
  EXPECT_DOUBLE_EQ(Position().x, kHandleX);
}

TEST_F(ToolWidgetAdaptorTest, PressThatMissesDragsNothingAndOnlyEndsTheGesture)
{
  host.Press(MeshToolHost::kLeft, kHandleX + 50, kWindowY);
  EXPECT_FALSE(tool->IsDraggingWidget());
  host.Drag(kHandleX + 60, kWindowY);
  host.Drag(kHandleX + 70, kWindowY - 10);
  EXPECT_TRUE(tool->deltas.empty());
  EXPECT_DOUBLE_EQ(Position().x, kHandleX);
  host.Release(MeshToolHost::kLeft, kHandleX + 70, kWindowY - 10);
  EXPECT_EQ(tool->afterDrags, 1);
  EXPECT_EQ(tool->beforeEndDrags, 0);
  EXPECT_EQ(tool->otherEvents, 0);
}

TEST_F(ToolWidgetAdaptorTest, EachDragStepIsHandedOverAsADelta)
{
  host.Press(MeshToolHost::kLeft, kHandleX + 3, kWindowY + 2);
  ASSERT_TRUE(tool->IsDraggingWidget());
  EXPECT_TRUE(widget->GetWidgetData()->dragging);
  EXPECT_DOUBLE_EQ(tool->PositionAtButtonDown().x, kHandleX);
  EXPECT_DOUBLE_EQ(tool->PositionAtButtonDown().y, kHandleY);

  host.Drag(kHandleX + 13, kWindowY - 38);  // 10 right, 40 up
  host.Drag(kHandleX + 13, kWindowY - 38);  // no move: no step
  host.Drag(kHandleX - 2, kWindowY - 18);   // 15 left, 20 down
  ASSERT_EQ(tool->deltas.size(), 2u);
  const float steps[2][2] = {{10, 40}, {-15, -20}};
  for (int i = 0; i < 2; ++i) {
    const std::vector<float>& d = tool->deltas[i];
    // The inverse is taken in single precision, of a transform some
    // hundred pixels from the origin.
    for (int k = 0; k < 12; ++k)
      EXPECT_NEAR(d[k], k % 5 == 0 ? 1.0f : 0.0f, 1e-5) << i << " " << k;
    EXPECT_NEAR(d[12], steps[i][0], 1e-3) << i;
    EXPECT_NEAR(d[13], steps[i][1], 1e-3) << i;
    EXPECT_NEAR(d[14], 0.0f, 1e-5) << i;
    EXPECT_NEAR(d[15], 1.0f, 1e-5) << i;
  }
  EXPECT_DOUBLE_EQ(Position().x, kHandleX - 5);
  EXPECT_DOUBLE_EQ(Position().y, kHandleY + 20);

  host.Release(MeshToolHost::kLeft, kHandleX - 2, kWindowY - 18);
  EXPECT_FALSE(tool->IsDraggingWidget());
  EXPECT_FALSE(widget->GetWidgetData()->dragging);
  EXPECT_EQ(tool->beforeEndDrags, 1);
  EXPECT_EQ(tool->afterDrags, 1);

  // After the button-up, drags move nothing.
  host.Drag(kHandleX + 40, kWindowY);
  EXPECT_EQ(tool->deltas.size(), 2u);
}

TEST_F(ToolWidgetAdaptorTest, ModeFollowsTheModifiersHeldAtThePress)
{
  const struct {
    int modifiers;
    int mode;
  } cases[] = {{MeshToolHost::kShift, 1},
               {MeshToolHost::kNone, 0},
               {MeshToolHost::kCtrl, 2},
               {MeshToolHost::kShift | MeshToolHost::kCtrl, 1}};
  for (const auto& c : cases) {
    widget->SetMode(-1);
    host.Press(MeshToolHost::kLeft, kHandleX, kWindowY, c.modifiers);
    EXPECT_EQ(widget->GetMode(), c.mode) << c.modifiers;
    // The mode is the press's: a key pressed during the drag changes nothing.
    host.Drag(kHandleX, kWindowY - 5, MeshToolHost::kCtrl);
    EXPECT_EQ(widget->GetMode(), c.mode) << c.modifiers;
    host.Release(MeshToolHost::kLeft, kHandleX, kWindowY);
    widget->SetPosition(kHandleX, kHandleY, 0.0);
  }
  // A press that misses leaves the mode alone.
  widget->SetMode(-1);
  host.Press(MeshToolHost::kLeft, kHandleX + 50, kWindowY, MeshToolHost::kShift);
  EXPECT_EQ(widget->GetMode(), -1);
  host.Release(MeshToolHost::kLeft, kHandleX + 50, kWindowY);
}

TEST_F(ToolWidgetAdaptorTest, SingularTransformSkipsTheStepButNotTheDrag)
{
  const float zero[16] = {};
  widget->SetMatrix(zero);
  testing::internal::CaptureStdout();
  host.Gesture(MeshToolHost::kLeft, {{kHandleX, kWindowY}, {kHandleX + 10, kWindowY}});
  std::fflush(stdout);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("gaussj: Singular Matrix-"), std::string::npos) << out;
  EXPECT_TRUE(tool->deltas.empty());
  EXPECT_DOUBLE_EQ(Position().x, kHandleX + 10);
  EXPECT_EQ(tool->afterDrags, 1);
}

}  // namespace
