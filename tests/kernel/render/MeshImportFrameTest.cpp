// What a host meets first: a scratch plug-in root with the real twBasic,
// twKernel, twImageMgr and twStlFileIO, the kernel started through the C
// interface, an STL file imported, the view framed and redrawn offscreen
// with the ordinary pass of mesh work (picking picture, light, clear, the
// default mesh shader, swap).  The picture shows the lit mesh inside its
// projected box and the flat background everywhere else.  One kernel per
// process (ctest runs each test alone).

#include "twApi.h"
#include "twApp.h"
#include "twImportExportData.h"
#include "twVec3.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#ifdef TW_TEST_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 240, kHeight = 180;
constexpr int kGridShown = 0x1014B, kBackgroundMode = 0x20073, kFlatBackground = 0x60000;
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

class MeshImportFrameTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/twMeshFrameXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    // The kernel finds its root by its own library's name pattern.
    std::ofstream(root_ / "libtwAppCore.so") << "x";
    fs::create_directory(root_ / "Plugins");
    fs::create_directory(root_ / "FileIO");
    fs::copy_file(TW_BASIC_PLUGIN, root_ / "Plugins/twBasic.so");
    fs::copy_file(TW_KERNEL_PLUGIN, root_ / "Plugins/twKernel.so");
    fs::copy_file(TW_IMAGE_PLUGIN, root_ / "Plugins/twImageMgr.so");
    fs::copy_file(TW_STL_PLUGIN, root_ / "FileIO/twStlFileIO.so");

    twApi_SetUnicodePluginPath(root_.wstring().c_str());
    testing::internal::CaptureStdout();
    const int started = twApi_Initialize(999);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(started, 1);
    // A flat background and no floor grid: every pixel off the mesh is the
    // background colour.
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
#ifdef TW_TEST_X11
    if (x_)
      XDestroyWindow(x_, window_);
#endif
    fs::remove_all(root_);
  }

  // `device` and `window`: an X connection and window, or none for an
  // offscreen view.
  bool OpenView(void* device, uintptr_t window)
  {
    testing::internal::CaptureStdout();
    const bool opened = twApi_OpenDisplay(0, device, window, -2) == 1 && twApi_OnResize(0, kWidth, kHeight) == 1;
    testing::internal::GetCapturedStdout();
    device_ = device;
    return opened;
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
    // busy lock until the meshes are in, and the host waits for that lock.
    const int imported = twApi_ImportFile(request, 1);
    while (imported == 1 && twApi_IsTaskComplete() != 1) {
    }
    testing::internal::GetCapturedStdout();
    return imported == 1;
  }

  // The picture the view shows, rows from the bottom: what the X server
  // holds for a window, the drawn buffer of an offscreen view.
  std::vector<uint8_t> ReadView()
  {
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
#ifdef TW_TEST_X11
    if (x_) {
      XSync(x_, False);
      XImage* image = XGetImage(x_, window_, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
      if (!image)
        return {};
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          const unsigned long p = XGetPixel(image, x, kHeight - 1 - y);
          uint8_t* out = &rgb[(size_t(y) * kWidth + x) * 3];
          out[0] = (p >> 16) & 0xFF, out[1] = (p >> 8) & 0xFF, out[2] = p & 0xFF;
        }
      XDestroyImage(image);
      return rgb;
    }
#endif
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
  }

  void ImportFrameAndCheck();

  fs::path root_;
  Rgb background_{};
  void* device_ = nullptr;
#ifdef TW_TEST_X11
  Display* x_ = nullptr;
  Window window_ = 0;
#endif
};

TEST_F(MeshImportFrameTest, AnImportedMeshIsDrawnLitInsideItsBoxOnTheBackground)
{
  ASSERT_TRUE(OpenView(nullptr, 0));
  ImportFrameAndCheck();
}

#ifdef TW_TEST_X11
TEST_F(MeshImportFrameTest, AnImportedMeshIsShownLitOnAnX11Window)
{
  // One connection for the program: the kernel keeps its GL display for it.
  static Display* connection = XOpenDisplay(nullptr);
  if (!connection)
    GTEST_SKIP() << "no X server (run under xvfb-run)";
  x_ = connection;
  window_ = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, kWidth, kHeight, 0, 0, 0);
  XSelectInput(x_, window_, StructureNotifyMask);
  XMapWindow(x_, window_);
  // Drawing before the window is mapped would be lost.
  for (XEvent event;;) {
    XNextEvent(x_, &event);
    if (event.type == MapNotify)
      break;
  }
  ASSERT_TRUE(OpenView(x_, window_));
  ImportFrameAndCheck();
}
#endif

void MeshImportFrameTest::ImportFrameAndCheck()
{
  const twVec3f centre(3.0f, -2.0f, 1.0f);
  const float radius = 2.0f;
  WriteSphere(root_ / "sphere.stl", centre, radius, 16, 32);
  ASSERT_TRUE(Import(root_ / "sphere.stl"));
  ASSERT_EQ(twApi_FrameView(0), 1);
  ASSERT_EQ(twApi_ActivateContext(0, device_), 1);
  ASSERT_EQ(twApi_OnRedraw(0), 1);
  const std::vector<uint8_t> rgb = ReadView();
  ASSERT_EQ(rgb.size(), size_t(kWidth) * kHeight * 3);
  // A frame a person may look at: TW_RENDER_TEST_PICTURES names a folder.
  if (const char* folder = std::getenv("TW_RENDER_TEST_PICTURES")) {
    std::ofstream out(fs::path(folder) / "imported-mesh.ppm", std::ios::binary);
    out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
    for (int y = kHeight - 1; y >= 0; --y)
      out.write(reinterpret_cast<const char*>(&rgb[size_t(y) * kWidth * 3]), kWidth * 3);
  }

  // The mesh's box in window coordinates, by the frame's own matrices.
  GLdouble model[16], projection[16];
  GLint viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, model);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
  for (int i = 0; i < 8; ++i) {
    double x, y, z;
    gluProject(centre.x + ((i & 1) ? radius : -radius), centre.y + ((i & 2) ? radius : -radius),
               centre.z + ((i & 4) ? radius : -radius), model, projection, viewport, &x, &y, &z);
    xmin = std::min(xmin, x), xmax = std::max(xmax, x), ymin = std::min(ymin, y), ymax = std::max(ymax, y);
  }
  // Framed: the box's middle is the view's, and the box is about the
  // view's size (its near corners stand out of the view in perspective).
  EXPECT_NEAR((xmin + xmax) / 2.0, kWidth / 2.0, 0.1 * kWidth);
  EXPECT_NEAR((ymin + ymax) / 2.0, kHeight / 2.0, 0.1 * kHeight);
  EXPECT_GT(ymax - ymin, 0.5 * kHeight);

  auto pixel = [&](int x, int y) {
    const uint8_t* p = &rgb[(size_t(y) * kWidth + x) * 3];
    return Rgb{p[0], p[1], p[2]};
  };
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
