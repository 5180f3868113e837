// What the box, cylinder and sphere tools draw, read back from the front
// view: each widget drawn around the primitive fitted to the box mesh
// (0, 0, 0)-(2, 4, 10) and nowhere else.  Two small meshes far off, never
// selected, widen the framed view so that the sphere (radius 6) fits in.
//
// With TW_RENDER_TEST_PICTURES naming a folder, the pictures are kept there
// as PPM files for a person to look at.

#include "MeshFixtures.h"
#include "MeshOracle.h"
#include "MeshToolHost.h"
#include "Picture.h"
#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twSurfaceMgr.h"
#include "twTaskDataPlaneWidgetEditor.h"
#include "twToolMgr.h"
#include "twWidget.h"
#include "twWidgetData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Named: the tests of this program share unity batches.
namespace primitive_pixel_test {

constexpr int kWidth = MeshToolHost::kWidth, kHeight = MeshToolHost::kHeight;

TEST(PrimitivePixelTest, EachWidgetIsDrawnAroundThePrimitiveFittedToTheSelection)
{
  MeshToolHost host;
  ASSERT_TRUE(host.Ready());
  twApp* app = host.App();
  const int mesh = host.Import("box", MeshFixtures::Box({0, 0, 0}, {2, 4, 10}));
  ASSERT_GE(host.Import("far-low", MeshFixtures::Box({-9, -7, 4}, {-8.5f, -6.5f, 4.5f})), 0);
  ASSERT_GE(host.Import("far-high", MeshFixtures::Box({10, 11, 4}, {10.5f, 11.5f, 4.5f})), 0);
  ASSERT_GE(mesh, 0);
  ASSERT_TRUE(host.SetViewType(MeshToolHost::kFrontView));
  dynamic_cast<twTaskDataPlaneWidgetEditor*>(twApi_GetDefaultTaskData(0xE003))->orientation = 0;

  const struct {
    const char* name;
    int tool, widget;
    // The primitive's extent in the front view (x, y), and whether its wire
    // is yellow.
    twVec3d low, high;
    bool yellow;
  } rows[] = {
      {"cylinder", 0x6014, 13, {0, 0, 0}, {2, 4, 0}, true},
      {"sphere", 0x601A, 12, {-5, -4, 0}, {7, 8, 0}, true},
      {"box", 0x6020, 11, {0, 0, 0}, {2, 4, 0}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(host.SetTool(0));
    twSurfaceMgr* meshes = app->GetDataBaseMgr()->GetSurfaceMgr();
    meshes->ClearSelection();
    meshes->SelectObject(mesh, false);
    ASSERT_TRUE(host.SetTool(row.tool));
    twWidget* widget = app->GetToolMgr()->GetWidget(row.widget);
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->GetWidgetData()->shown);
    ASSERT_TRUE(host.Redraw());
    const Picture drawn = Picture::Read(kWidth, kHeight);
    drawn.Keep(std::string("primitive-") + row.name);
    widget->GetWidgetData()->shown = false;
    ASSERT_TRUE(host.Redraw());
    const Picture plain = Picture::Read(kWidth, kHeight);
    plain.Keep(std::string("primitive-hidden-") + row.name);
    widget->GetWidgetData()->shown = true;

    const MeshOracle oracle = host.Oracle();
    const twVec2d a = oracle.Window({row.low.x, row.low.y, 5}), b = oracle.Window({row.high.x, row.high.y, 5});
    const MeshToolHost::ChangedPixels changed = MeshToolHost::Changed(drawn.rgb, plain.rgb);
    EXPECT_GT(changed.count, 50);
    EXPECT_NEAR(changed.left, std::min(a.x, b.x), 3);
    EXPECT_NEAR(changed.right, std::max(a.x, b.x), 3);
    EXPECT_NEAR(changed.top, std::min(a.y, b.y), 3);
    EXPECT_NEAR(changed.bottom, std::max(a.y, b.y), 3);
    if (row.yellow)
      EXPECT_GT(drawn.Count({255, 255, 0}), 20) << "the wire";
  }
}

}  // namespace primitive_pixel_test
