// The widget host itself: the test tools exist for every widget and the
// front view of a known box projects its corners where the camera says.

#include "WidgetHost.h"
#include "WidgetTestTool.h"

#include <gtest/gtest.h>

TEST(WidgetHostTest, FrontViewOfABoxAndTheTestTools)
{
  WidgetHost host;
  ASSERT_TRUE(host.Ready());
  const twBox3d box{{0, 0, 0}, {10, 10, 10}};
  ASSERT_TRUE(host.FrontView(box));
  // Front view: +x to the right, +y up (window y down).
  const twVec2d a = host.Window({0, 0, 10}), b = host.Window({10, 10, 10});
  EXPECT_LT(a.x, b.x);
  EXPECT_GT(a.y, b.y);
  for (int id : {0, 1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13}) {
    ASSERT_NE(host.Tool(id), nullptr) << id;
    EXPECT_TRUE(host.SetTool(WidgetHost::ToolFor(id))) << id;
  }
}
