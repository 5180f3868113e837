// What a host meets first: a scratch plug-in root with the real twBasic,
// twKernel, twImageMgr and twStlFileIO, the kernel started through the C
// interface, an STL file imported, the view framed and redrawn offscreen
// with the ordinary pass of mesh work (picking picture, light, clear, the
// default mesh shader, swap).  The picture shows the lit mesh inside its
// projected box and the flat background everywhere else.  One kernel per
// process (ctest runs each test alone).

#include "ApiHost.h"
#include "ImportFrameFixture.h"
#include "Picture.h"
#include "twVec3.h"
#ifdef TW_TEST_X11
#include "X11Window.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 240, kHeight = 180;
constexpr int kTriadCorner = 60;

using Rgb = std::array<int, 3>;

// A binary STL of a sphere of `rings` x `segments` facets (two per quad,
// one at each pole): every facet faces another way, so a lit picture of it
// has many shades.
void WriteSphere(const fs::path& path, const twVec3f& centre, float radius, int rings, int segments)
{
  const double pi = std::acos(-1.0);
  auto at = [&](int ring, int segment) {
    const double theta = pi * ring / rings, phi = 2.0 * pi * segment / segments;
    return twVec3f(centre.x + radius * static_cast<float>(std::sin(theta) * std::cos(phi)),
                   centre.y + radius * static_cast<float>(std::sin(theta) * std::sin(phi)),
                   centre.z + radius * static_cast<float>(std::cos(theta)));
  };
  std::vector<std::array<twVec3f, 3>> facets;
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      const twVec3f a = at(r, s), b = at(r + 1, s), c = at(r + 1, s + 1), d = at(r, s + 1);
      if (r > 0)
        facets.push_back({a, b, d});
      if (r < rings - 1)
        facets.push_back({b, c, d});
    }
  std::ofstream out(path, std::ios::binary);
  const std::string header(80, ' ');
  out.write(header.data(), 80);
  const auto count = static_cast<uint32_t>(facets.size());
  out.write(reinterpret_cast<const char*>(&count), 4);
  for (const auto& f : facets) {
    const twVec3f n = (f[1] - f[0]).Cross(f[2] - f[0]).Normalized();
    out.write(reinterpret_cast<const char*>(&n), 12);
    for (const twVec3f& p : f)
      out.write(reinterpret_cast<const char*>(&p), 12);
    const uint16_t attribute = 0;
    out.write(reinterpret_cast<const char*>(&attribute), 2);
  }
}

class MeshImportFrameTest : public ImportFrameFixture {
protected:
  // The view goes before its window.
  void TearDown() override { host_.CloseView(); }

  // The picture the view shows, rows from the bottom: what the X server
  // holds for a window, the drawn buffer of an offscreen view.
  Picture ReadView()
  {
#ifdef TW_TEST_X11
    if (window_)
      return window_->Shown(kWidth, kHeight);
#endif
    return Picture::Read(kWidth, kHeight);
  }

  void ImportFrameAndCheck();

#ifdef TW_TEST_X11
  std::unique_ptr<X11Window> window_;
#endif
};

TEST_F(MeshImportFrameTest, AnImportedMeshIsDrawnLitInsideItsBoxOnTheBackground)
{
  ASSERT_TRUE(host_.OpenView(kWidth, kHeight));
  ImportFrameAndCheck();
}

#ifdef TW_TEST_X11
TEST_F(MeshImportFrameTest, AnImportedMeshIsShownLitOnAnX11Window)
{
  if (!X11Window::Connection())
    GTEST_SKIP() << "no X server (run under xvfb-run)";
  window_ = std::make_unique<X11Window>(kWidth, kHeight);
  ASSERT_TRUE(host_.OpenView(kWidth, kHeight, window_->device(), window_->id()));
  ImportFrameAndCheck();
}
#endif

void MeshImportFrameTest::ImportFrameAndCheck()
{
  const twVec3f centre(3.0f, -2.0f, 1.0f);
  const float radius = 2.0f;
  WriteSphere(host_.root() / "sphere.stl", centre, radius, 16, 32);
  ASSERT_TRUE(ApiHost::Import(host_.root() / "sphere.stl"));
  ASSERT_TRUE(host_.FrameAndRedraw());
  const Picture picture = ReadView();
  ASSERT_EQ(picture.rgb.size(), size_t(kWidth) * kHeight * 3);
  picture.Keep("imported-mesh");

  // The mesh's box in window coordinates, by the frame's own matrices.
  double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
  for (int i = 0; i < 8; ++i) {
    const twVec3d w = ApiHost::Project({centre.x + ((i & 1) ? radius : -radius),
                                        centre.y + ((i & 2) ? radius : -radius),
                                        centre.z + ((i & 4) ? radius : -radius)});
    const double x = w.x, y = w.y;
    xmin = std::min(xmin, x), xmax = std::max(xmax, x), ymin = std::min(ymin, y), ymax = std::max(ymax, y);
  }
  // Framed: the box's middle is the view's, and the box is about the
  // view's size (its near corners stand out of the view in perspective).
  EXPECT_NEAR((xmin + xmax) / 2.0, kWidth / 2.0, 0.1 * kWidth);
  EXPECT_NEAR((ymin + ymax) / 2.0, kHeight / 2.0, 0.1 * kHeight);
  EXPECT_GT(ymax - ymin, 0.5 * kHeight);

  auto pixel = [&](int x, int y) { return picture.At(x, y); };
  for (const auto& [x, y] : {std::pair{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}})
    EXPECT_EQ(pixel(x, y), background_) << "corner " << x << ", " << y;

  std::set<Rgb> shades;
  int outside = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const Rgb p = pixel(x, y);
      if (p == background_)
        continue;
      // One pixel of slack for the box's rasterised edge.  The screen
      // axis's triad has the lower left corner of every view to itself.
      const bool triad = x < kTriadCorner && y < kTriadCorner;
      if (x < xmin - 1 || x > xmax + 1 || y < ymin - 1 || y > ymax + 1)
        outside += !triad;
      else
        shades.insert(p);
    }
  EXPECT_EQ(outside, 0) << "drawn pixels outside the mesh's box";
  int drawn = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      drawn += pixel(x, y) != background_;
  EXPECT_GT(drawn, kWidth * kHeight / 5) << "the framed sphere fills a good part of the view";
  EXPECT_GE(shades.size(), 8u) << "a lit sphere shows many shades";
  // Lit, not black: the brightest shade is well above the darkest.
  int darkest = 255 * 3, brightest = 0;
  for (const Rgb& s : shades) {
    darkest = std::min(darkest, s[0] + s[1] + s[2]);
    brightest = std::max(brightest, s[0] + s[1] + s[2]);
  }
  EXPECT_GT(brightest - darkest, 60);
  EXPECT_GT(brightest, 150);
}

}  // namespace
