// A host's first picture of a point cloud: a scratch plug-in root with the
// real twBasic, twKernel, twImageMgr and twPointCloudFileIO, the kernel
// started through the C interface, an XYZ file with a colour per point
// imported, the view framed and redrawn offscreen with the pass the idle
// tool chose.  Every point shows its own colour on one pixel, where the
// frame's own matrices put it, and nothing else is drawn but the screen
// axis in its corner.  One kernel per process (ctest runs each test alone).

#include "ApiHost.h"
#include "ImportFrameFixture.h"
#include "Picture.h"
#include "twVec3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <vector>

namespace {

constexpr int kWidth = 240, kHeight = 180;
// The screen axis draws its triad in the lower left corner and the view's
// name in a band along the bottom edge.
constexpr int kTriadCorner = 60, kLabelBand = 25;

// Whether a point projected to window coordinate v is drawn on pixel p:
// the pixel holding v, either of two when v lies on their common edge.
bool OnPixel(double v, int p)
{
  const double edge = std::round(v);
  if (std::abs(v - edge) < 1e-3)
    return p == int(edge) || p == int(edge) - 1;
  return p == int(std::floor(v));
}

using Rgb = std::array<int, 3>;

struct ColouredPoint {
  twVec3f p;
  Rgb rgb;
};

// A plus sign about `centre`: arms along x and y, one point in the middle,
// every point in a colour of its own.  Nothing lies towards the lower left,
// where the screen axis is drawn.
std::vector<ColouredPoint> Plus(const twVec3f& centre, float arm, int perArm)
{
  std::vector<ColouredPoint> points;
  auto add = [&](float dx, float dy) {
    const int i = static_cast<int>(points.size());
    points.push_back({{centre.x + dx, centre.y + dy, centre.z}, {40 + 8 * i, 230 - 7 * i, 90 + 5 * i}});
  };
  add(0, 0);
  for (int k = 1; k <= perArm; ++k) {
    const float d = arm * float(k) / float(perArm);
    add(d, 0), add(-d, 0), add(0, d), add(0, -d);
  }
  return points;
}

using PointImportFrameTest = ImportFrameFixture;

TEST_F(PointImportFrameTest, AnImportedCloudShowsEachPointInItsColourWhereTheFramePutsIt)
{
  const std::vector<ColouredPoint> points = Plus({3.0f, -2.0f, 1.0f}, 2.0f, 6);
  {
    std::ofstream out(host_.root() / "plus.xyz");
    out << "# x y z r g b\n";
    for (const ColouredPoint& q : points)
      out << q.p.x << ' ' << q.p.y << ' ' << q.p.z << ' ' << q.rgb[0] << ' ' << q.rgb[1] << ' ' << q.rgb[2] << '\n';
  }
  ASSERT_TRUE(host_.OpenView(kWidth, kHeight));
  ASSERT_TRUE(ApiHost::Import(host_.root() / "plus.xyz"));
  ASSERT_TRUE(host_.FrameAndRedraw());

  const Picture picture = Picture::Read(kWidth, kHeight);
  picture.Keep("imported-points");

  // Where every pixel of each point's colour is, and what else was drawn.
  std::map<Rgb, std::vector<std::array<int, 2>>> found;
  int stray = 0;
  std::map<Rgb, size_t> owner;
  for (size_t i = 0; i < points.size(); ++i)
    owner[points[i].rgb] = i;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const Rgb p = picture.At(x, y);
      if (p == background_)
        continue;
      if (owner.count(p))
        found[p].push_back({x, y});
      else if ((x >= kTriadCorner || y >= kTriadCorner) && y >= kLabelBand)
        ++stray;
    }
  EXPECT_EQ(stray, 0) << "pixels of no point outside the screen axis's corner and label";

  // The frame's own matrices: the view is framed, so the plus spans a good
  // part of it, and each point is on the pixel it projects into.
  double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
  for (size_t i = 0; i < points.size(); ++i) {
    const ColouredPoint& q = points[i];
    const twVec3d w = ApiHost::Project({q.p.x, q.p.y, q.p.z});
    const double x = w.x, y = w.y;
    xmin = std::min(xmin, x), xmax = std::max(xmax, x), ymin = std::min(ymin, y), ymax = std::max(ymax, y);
    const auto& at = found[q.rgb];
    ASSERT_EQ(at.size(), 1u) << "point " << i << " projected to (" << x << ", " << y << ")";
    EXPECT_TRUE(OnPixel(x, at[0][0]) && OnPixel(y, at[0][1]))
        << "point " << i << " projected to (" << x << ", " << y << ") is drawn on (" << at[0][0] << ", " << at[0][1]
        << ")";
  }
  // Framed: the cloud's middle is the view's, and it spans a good part of
  // the view (the home view looks at the plus from aside).
  EXPECT_NEAR((xmin + xmax) / 2.0, kWidth / 2.0, 0.1 * kWidth);
  EXPECT_NEAR((ymin + ymax) / 2.0, kHeight / 2.0, 0.1 * kHeight);
  EXPECT_GT(std::max((xmax - xmin) / kWidth, (ymax - ymin) / kHeight), 0.5) << "the view is framed on the cloud";
}

}  // namespace
