// The XOR overlays of the mesh-tool base, read back from the view: a band,
// a lasso and a brush circle change the picture while they are shown and,
// once erased, leave it exactly as it was.  The gestures run over the
// background so that no selection changes the picture underneath.

#include "MeshTestTool.h"
#include "MeshToolHost.h"
#include "twApi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Each test keeps a picture taken before the mouse input, drives the mouse through the host, and
// compares later pictures with that first one. ChangedNear probes single spots where a line must
// or must not be, and a final difference count of zero over the whole view proves that nothing was
// left behind. Show has to run before the first picture, since entering the tool and drawing the
// frame settle what the view looks like. Mouse positions count y downwards while the pixel rows
// run from the bottom up, so both helpers convert between the two.
constexpr int kW = MeshToolHost::kWidth, kH = MeshToolHost::kHeight;

// Whether any pixel within 2 of the window pixel (y downwards) differs.
bool ChangedNear(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int x, int y)
{
  // The 5 by 5 neighbourhood lets a line land a pixel or two off its ideal place. Positions
  // outside the view are skipped, so a probe at the border simply looks at fewer pixels.
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      const int col = x + dx, row = kH - 1 - (y + dy);
      if (col < 0 || col >= kW || row < 0 || row >= kH)
        continue;
      // Rows are packed without padding at three bytes a pixel, so column 5 of row 0 starts at
      // byte 15.
      const size_t i = (static_cast<size_t>(row) * kW + col) * 3;
      if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2])
        return true;
    }
  }
  return false;
}

// Where two pictures differ: the count and the bounding box in window
// pixels, for failure messages.
std::string Changes(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
  // The box starts inside out, so the first differing pixel sets all four sides; with no
  // difference the count is 0 and the box stays inverted.
  int n = 0, x0 = kW, y0 = kH, x1 = -1, y1 = -1;
  for (int row = 0; row < kH; ++row) {
    for (int col = 0; col < kW; ++col) {
      const size_t i = (static_cast<size_t>(row) * kW + col) * 3;
      if (a[i] == b[i] && a[i + 1] == b[i + 1] && a[i + 2] == b[i + 2])
        continue;
      const int y = kH - 1 - row;
      ++n;
      x0 = std::min(x0, col), x1 = std::max(x1, col), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  }
  return std::to_string(n) + " pixels changed in x " + std::to_string(x0) + ".." + std::to_string(x1) + ", y " +
         std::to_string(y0) + ".." + std::to_string(y1);
}

class SelectionBaseOverlayTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host_.Ready());
    // A small sphere in the middle leaves the corners to the background.
    ASSERT_GE(host_.Import("sphere", MeshFixtures::Sphere({0, 0, 0}, 1.0f)), 0);
  }

  void Show(int mode)
  {
    ASSERT_TRUE(host_.SetTool(kModeTool + mode));
    ASSERT_TRUE(host_.Frame());
    const MeshOracle oracle = host_.Oracle();
    // The sphere's leftmost point must lie right of x 150, because the corner gestures reach x 120
    // and would otherwise touch the mesh.
    const twVec2d left = oracle.Window({-1, 0, 0});
    ASSERT_GT(left.x, 150.0) << "the corner region must be background";
  }

  MeshToolHost host_;
};

TEST_F(SelectionBaseOverlayTest, TheBoxBandShowsWhileDraggedAndLeavesNoTrace)
{
  Show(1);
  const std::vector<unsigned char> before = host_.Pixels();
  host_.Press(MeshToolHost::kLeft, 20, 20);
  host_.Drag(100, 80);
  const std::vector<unsigned char> first = host_.Pixels();
  // The band runs from (20, 20) to (100, 80), so the probes sit at the middle of its top and right
  // edges.
  EXPECT_TRUE(ChangedNear(before, first, 60, 20)) << "top edge";
  EXPECT_TRUE(ChangedNear(before, first, 100, 50)) << "right edge";
  EXPECT_FALSE(ChangedNear(before, first, 60, 50)) << "inside stays";
  host_.Drag(120, 110);
  const std::vector<unsigned char> second = host_.Pixels();
  EXPECT_TRUE(ChangedNear(before, second, 120, 60)) << "the new right edge";
  // (100, 50) now lies inside the larger band, so a change here could only be the first band's
  // right edge left undrawn.
  EXPECT_FALSE(ChangedNear(before, second, 100, 50)) << "the old band is gone";
  host_.Release(MeshToolHost::kLeft, 120, 110);
  EXPECT_EQ(MeshToolHost::Differences(before, host_.Pixels()), 0);
}

TEST_F(SelectionBaseOverlayTest, TheLassoShowsItsPathWhileDrawnAndLeavesNoTrace)
{
  Show(4);
  const std::vector<unsigned char> before = host_.Pixels();
  host_.Press(MeshToolHost::kLeft, 20, 20);
  host_.Drag(120, 20);
  host_.Drag(120, 100);
  const std::vector<unsigned char> shown = host_.Pixels();
  // Both probes are stroke midpoints, taken after the second drag, so the first stroke must still
  // be shown when the path grows.
  EXPECT_TRUE(ChangedNear(before, shown, 70, 20)) << "first stroke; " << Changes(before, shown);
  EXPECT_TRUE(ChangedNear(before, shown, 120, 60)) << "second stroke";
  EXPECT_FALSE(ChangedNear(before, shown, 60, 80)) << "inside stays";
  host_.Release(MeshToolHost::kLeft, 120, 100);
  EXPECT_EQ(MeshToolHost::Differences(before, host_.Pixels()), 0);
}

TEST_F(SelectionBaseOverlayTest, TheClickPolygonsRubberBandFollowsTheMouseAndLeavesNoTrace)
{
  Show(5);
  const std::vector<unsigned char> before = host_.Pixels();
  host_.Click(MeshToolHost::kLeft, 20, 20);
  host_.Move(120, 20);
  const std::vector<unsigned char> shown = host_.Pixels();
  EXPECT_TRUE(ChangedNear(before, shown, 70, 20)) << "the band to the mouse; " << Changes(before, shown);
  host_.Move(20, 100);
  const std::vector<unsigned char> moved = host_.Pixels();
  // The band now runs down x 20, far from (100, 20), which lay on the previous one.
  EXPECT_FALSE(ChangedNear(before, moved, 100, 20)) << "the old band is gone";
  EXPECT_TRUE(ChangedNear(before, moved, 20, 60)) << "the band follows";
  host_.Click(MeshToolHost::kLeft, 20, 100);
  host_.Move(120, 100);
  // The right click ends the polygon, so the comparison after it covers the fixed side as well as
  // the moving band.
  host_.Click(MeshToolHost::kRight, 120, 100);
  EXPECT_EQ(MeshToolHost::Differences(before, host_.Pixels()), 0);
}

TEST_F(SelectionBaseOverlayTest, TheBrushCircleFollowsTheCursorAndGoesWhenItLeaves)
{
  Show(2);
  // With a radius of 25 the circle around (60, 60) crosses (85, 60), and the one around (80, 90)
  // crosses (105, 90).
  twApi_SetFloatFlag(0x44003, 25.0f);
  const std::vector<unsigned char> before = host_.Pixels();
  host_.Move(60, 60);
  const std::vector<unsigned char> shown = host_.Pixels();
  EXPECT_TRUE(ChangedNear(before, shown, 85, 60)) << "the rim; " << Changes(before, shown);
  EXPECT_FALSE(ChangedNear(before, shown, 60, 60)) << "the middle";
  host_.Move(80, 90);
  EXPECT_TRUE(ChangedNear(before, host_.Pixels(), 105, 90));
  // (35, 60) was the old circle's left rim; it is about 54 pixels from the new centre, well
  // outside the new circle.
  EXPECT_FALSE(ChangedNear(before, host_.Pixels(), 35, 60)) << "the old circle is gone";
  host_.Leave();
  EXPECT_EQ(MeshToolHost::Differences(before, host_.Pixels()), 0);
}

}  // namespace

namespace {

// The hover figures of the brush and pick modes go when the pointer leaves
// the view, leaving the picture as it was.
TEST_F(SelectionBaseOverlayTest, HoverFiguresShowOverTheMeshAndGoWhenThePointerLeaves)
{
  // One host serves all four modes, so each pass takes its own first picture after Show.
  for (const int mode : {2, 3, 6, 7}) {
    SCOPED_TRACE(mode);
    Show(mode);
    twApi_SetFloatFlag(0x44003, 25.0f);
    // With this flag on, the sphere brush's first move over the mesh would replace the radius set
    // on the next line.
    twApi_SetBooleanFlag(0x10D00, 0);
    twApi_SetFloatFlag(0x44002, 0.3f);
    const MeshOracle oracle = host_.Oracle();
    // The point is about 0.97 from the centre, just inside the unit sphere, so its pixel falls on
    // the mesh.
    const twVec2d at = oracle.Window({0.3, 0.2, 0.9});
    const std::vector<unsigned char> before = host_.Pixels();
    host_.Move(static_cast<float>(at.x), static_cast<float>(at.y));
    const std::vector<unsigned char> shown = host_.Pixels();
    EXPECT_GT(MeshToolHost::Differences(before, shown), 0);
    host_.Leave();
    EXPECT_EQ(MeshToolHost::Differences(before, host_.Pixels()), 0) << Changes(before, host_.Pixels());
  }
}

}  // namespace
