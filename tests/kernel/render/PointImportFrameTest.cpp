// A host's first picture of a point cloud: a scratch plug-in root with the
// real twBasic, twKernel, twImageMgr and twPointCloudFileIO, the kernel
// started through the C interface, an XYZ file with a colour per point
// imported, the view framed and redrawn offscreen with the pass the idle
// tool chose.  Every point shows its own colour on one pixel, where the
// frame's own matrices put it, and nothing else is drawn but the screen
// axis in its corner.  One kernel per process (ctest runs each test alone).

#include "twApi.h"
#include "twApp.h"
#include "twImportExportData.h"
#include "twVec3.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 240, kHeight = 180;
constexpr int kGridShown = 0x1014B, kBackgroundMode = 0x20073, kFlatBackground = 0x60000;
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

class PointImportFrameTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/twPointFrameXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    // The kernel finds its root by its own library's name pattern.
    std::ofstream(root_ / "libtwAppCore.so") << "x";
    fs::create_directory(root_ / "Plugins");
    fs::create_directory(root_ / "FileIO");
    fs::copy_file(TW_BASIC_PLUGIN, root_ / "Plugins/twBasic.so");
    fs::copy_file(TW_KERNEL_PLUGIN, root_ / "Plugins/twKernel.so");
    fs::copy_file(TW_IMAGE_PLUGIN, root_ / "Plugins/twImageMgr.so");
    fs::copy_file(TW_POINTCLOUD_PLUGIN, root_ / "FileIO/twPointCloudFileIO.so");

    twApi_SetUnicodePluginPath(root_.wstring().c_str());
    testing::internal::CaptureStdout();
    const int started = twApi_Initialize(999);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(started, 1);
    // A flat background and no floor grid: every pixel off the points is
    // the background colour.
    twApi_SetBooleanFlag(kGridShown, 0);
    twApi_SetLongFlag(kBackgroundMode, 0);
    twApp* app = twApi_GetApp(999);
    ASSERT_NE(app, nullptr);
    const twVec3f flat = app->GetVec3fFlag(kFlatBackground);
    background_ = {static_cast<int>(std::lround(flat.x * 255)), static_cast<int>(std::lround(flat.y * 255)),
                   static_cast<int>(std::lround(flat.z * 255))};
  }

  void TearDown() override
  {
    twApi_CloseDisplay(0);
    fs::remove_all(root_);
  }

  bool Import(const fs::path& file)
  {
    twImportExportData* request = twApi_GetImportData();
    if (!request)
      return false;
    const std::u16string text = file.u16string();
    std::copy(text.begin(), text.end(), request->path);
    request->path[text.size()] = 0;
    request->fileType = 0;
    testing::internal::CaptureStdout();
    // On the worker thread, as the desktop program imports; it holds the
    // busy lock until the cloud is in, and the host waits for that lock.
    const int imported = twApi_ImportFile(request, 1);
    while (imported == 1 && twApi_IsTaskComplete() != 1) {
    }
    testing::internal::GetCapturedStdout();
    return imported == 1;
  }

  fs::path root_;
  Rgb background_{};
};

TEST_F(PointImportFrameTest, AnImportedCloudShowsEachPointInItsColourWhereTheFramePutsIt)
{
  const std::vector<ColouredPoint> points = Plus({3.0f, -2.0f, 1.0f}, 2.0f, 6);
  {
    std::ofstream out(root_ / "plus.xyz");
    out << "# x y z r g b\n";
    for (const ColouredPoint& q : points)
      out << q.p.x << ' ' << q.p.y << ' ' << q.p.z << ' ' << q.rgb[0] << ' ' << q.rgb[1] << ' ' << q.rgb[2] << '\n';
  }
  testing::internal::CaptureStdout();
  const bool opened = twApi_OpenDisplay(0, nullptr, 0, -2) == 1 && twApi_OnResize(0, kWidth, kHeight) == 1;
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(opened);
  ASSERT_TRUE(Import(root_ / "plus.xyz"));
  ASSERT_EQ(twApi_FrameView(0), 1);
  ASSERT_EQ(twApi_ActivateContext(0, nullptr), 1);
  ASSERT_EQ(twApi_OnRedraw(0), 1);

  std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  // A frame a person may look at: TW_RENDER_TEST_PICTURES names a folder.
  if (const char* folder = std::getenv("TW_RENDER_TEST_PICTURES")) {
    std::ofstream out(fs::path(folder) / "imported-points.ppm", std::ios::binary);
    out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
    for (int y = kHeight - 1; y >= 0; --y)
      out.write(reinterpret_cast<const char*>(&rgb[size_t(y) * kWidth * 3]), kWidth * 3);
  }
  auto pixel = [&](int x, int y) {
    const uint8_t* p = &rgb[(size_t(y) * kWidth + x) * 3];
    return Rgb{p[0], p[1], p[2]};
  };

  // Where every pixel of each point's colour is, and what else was drawn.
  std::map<Rgb, std::vector<std::array<int, 2>>> found;
  int stray = 0;
  std::map<Rgb, size_t> owner;
  for (size_t i = 0; i < points.size(); ++i)
    owner[points[i].rgb] = i;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const Rgb p = pixel(x, y);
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
  GLdouble model[16], projection[16];
  GLint viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, model);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
  for (size_t i = 0; i < points.size(); ++i) {
    const ColouredPoint& q = points[i];
    double x = 0, y = 0, z = 0;
    gluProject(q.p.x, q.p.y, q.p.z, model, projection, viewport, &x, &y, &z);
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
