// The display path on a real X11 window, as the desktop program drives it:
// run under Xvfb (ctest starts it through xvfb-run).  The host passes its
// Display* and the window id; the frame is swapped to the window and read
// back from the X server as a screen shot.

#include "DisplayHost.h"
#include "X11Window.h"
#include "twAnalyticDisk.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twGLContext.h"
#include "twPlane3d.h"
#include "twShader.h"
#include "twShaderDataBasicXOR.h"
#include "twViewFlags.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

// Xlib's macros (None, Bool, Status) clash with the test framework's names:
// Xlib comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr int kWidth = 160, kHeight = 120;

class X11DisplayTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    if (!X11Window::Connection())
      GTEST_SKIP() << "no X server (run under xvfb-run)";
    window_ = std::make_unique<X11Window>(kWidth, kHeight);
    x_ = window_->display();
    id_ = window_->id();
    host_ = std::make_unique<DisplayHost>();
  }

  void TearDown() override
  {
    host_.reset();
    window_.reset();
  }

  // The window's pixel as the X server holds it.
  std::array<int, 3> ScreenPixel(int x, int y)
  {
    XSync(x_, False);
    XImage* image = XGetImage(x_, id_, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
      return {-1, -1, -1};
    const unsigned long pixel = XGetPixel(image, 0, 0);
    std::array<int, 3> rgb = {static_cast<int>((pixel & image->red_mask) >> 16),
                              static_cast<int>((pixel & image->green_mask) >> 8),
                              static_cast<int>(pixel & image->blue_mask)};
    XDestroyImage(image);
    return rgb;
  }

  // The whole window as the X server holds it, rows from the bottom as
  // OpenGL counts them: pixel (x, y) at y * width + x, 0xRRGGBB.
  std::vector<unsigned long> Screenshot(int width = kWidth, int height = kHeight)
  {
    const Picture shown = window_->Shown(width, height);
    std::vector<unsigned long> pixels(size_t(width) * height, ~0ul);
    for (size_t i = 0; i < pixels.size() && 3 * i + 2 < shown.rgb.size(); ++i)
      pixels[i] = (unsigned long)shown.rgb[3 * i] << 16 | shown.rgb[3 * i + 1] << 8 | shown.rgb[3 * i + 2];
    return pixels;
  }

  // Resizes the window as a user would, and tells the kernel as the host
  // does once the X server has done it.
  void Resize(int width, int height)
  {
    window_->Resize(width, height);
    host_->display()->OnResize(0, width, height);
  }

  std::unique_ptr<X11Window> window_;
  Display* x_ = nullptr;
  Window id_ = 0;
  std::unique_ptr<DisplayHost> host_;
};

TEST_F(X11DisplayTest, AFrameSwappedToTheWindowShowsInAScreenShot)
{
  ASSERT_TRUE(host_->started());
  ASSERT_TRUE(host_->Open(0, x_, id_));
  twDisplayMgrImpl* display = host_->display();
  EXPECT_EQ(display->GetViewInfo(0)->width, kWidth);
  EXPECT_EQ(display->GetViewInfo(0)->height, kHeight);
  host_->Journal();

  display->ActivateContext(0, x_);
  ASSERT_TRUE(display->Redraw(0));
  EXPECT_EQ(host_->Journal(), "9:51,102,153 mesh swap ");
  // X counts rows from the top; the triangle's middle is the view's middle.
  EXPECT_EQ(ScreenPixel(2, 2), (std::array<int, 3>{51, 102, 153}));
  EXPECT_EQ(ScreenPixel(kWidth / 2, kHeight / 2), (std::array<int, 3>{0, 255, 0}));

  // A null device makes no context current on a window view; the host's
  // device makes it current again.
  display->ActivateContext(0, nullptr);
  display->ActivateContext(0, x_);
  host_->app().SetVec3fFlag(0x60000, twVec3f(1.0f, 0.0f, 0.0f), false);
  ASSERT_TRUE(display->Redraw(0));
  EXPECT_EQ(ScreenPixel(2, 2), (std::array<int, 3>{255, 0, 0}));
  EXPECT_TRUE(display->CloseDisplay(0));
}

// The real modules alone draw the empty scene on the window: the gradient
// of the background flags, dark at the top and light at the bottom.
TEST_F(X11DisplayTest, TheProductsEmptySceneShowsTheGradientOnTheWindow)
{
  host_ = std::make_unique<DisplayHost>(DisplayHost::kProduct);
  ASSERT_TRUE(host_->started());
  ASSERT_TRUE(host_->Open(0, x_, id_));
  // The floor grid would cross the background: the picking record leaves
  // the depth cleared, so the grid shows in front of it.
  host_->app().SetBooleanFlag(0x1014B, false, false);
  twDisplayMgrImpl* display = host_->display();
  display->ActivateContext(0, x_);
  ASSERT_TRUE(display->Redraw(0));
  const auto bytes = [](const twVec3f& c) {
    return std::array<int, 3>{static_cast<int>(std::lround(c.x * 255)), static_cast<int>(std::lround(c.y * 255)),
                              static_cast<int>(std::lround(c.z * 255))};
  };
  const auto near = [](const std::array<int, 3>& a, const std::array<int, 3>& b) {
    for (int c = 0; c < 3; ++c)
      if (std::abs(a[c] - b[c]) > 2)
        return false;
    return true;
  };
  const auto top = bytes(host_->app().GetVec3fFlag(0x60002));
  const auto bottom = bytes(host_->app().GetVec3fFlag(0x60001));
  // X counts rows from the top.
  EXPECT_TRUE(near(ScreenPixel(kWidth / 2, 0), top));
  EXPECT_TRUE(near(ScreenPixel(kWidth / 2, kHeight - 1), bottom));

  host_->app().SetLongFlag(0x20073, 0, false);
  ASSERT_TRUE(display->Redraw(0));
  EXPECT_TRUE(near(ScreenPixel(kWidth / 2, kHeight / 2), bytes(host_->app().GetVec3fFlag(0x60000))));
  EXPECT_TRUE(display->CloseDisplay(0));
}

// The pixels where two screenshots differ, each checked to be the first
// one's pixel inverted (the XOR of white), as (x, y) pairs.
std::vector<std::array<int, 2>> InvertedPixels(const std::vector<unsigned long>& before,
                                               const std::vector<unsigned long>& after)
{
  std::vector<std::array<int, 2>> changed;
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] == after[i])
      continue;
    EXPECT_EQ(after[i], before[i] ^ 0xFFFFFFul) << "pixel " << i % kWidth << ", " << i / kWidth;
    changed.push_back({static_cast<int>(i % kWidth), static_cast<int>(i / kWidth)});
  }
  return changed;
}

// Every pixel lies on the outline of the rectangle, give or take the pixel
// that a line on a pixel boundary picks.
bool OnOutline(const std::vector<std::array<int, 2>>& pixels, int x0, int y0, int x1, int y1)
{
  const auto near = [](int v, int edge) { return v >= edge - 1 && v <= edge; };
  for (const auto& [x, y] : pixels) {
    const bool inX = x >= x0 - 1 && x <= x1, inY = y >= y0 - 1 && y <= y1;
    if (!((inY && (near(x, x0) || near(x, x1))) || (inX && (near(y, y0) || near(y, y1)))))
      return false;
  }
  return true;
}

// Between frames a tool's rubber band and the status bar land on the window
// at once, with no frame drawn: the band shows, moves and goes, leaving the
// frame's pixels exactly as they were, and the bar covers the bottom strip
// alone.  On a window twFrontBuffer draws them over the kept copy of the
// frame and swaps.
TEST_F(X11DisplayTest, RubberBandAndProgressShowOnTheWindowWithoutARedraw)
{
  host_ = std::make_unique<DisplayHost>(DisplayHost::kProduct);
  ASSERT_TRUE(host_->started());
  ASSERT_TRUE(host_->Open(0, x_, id_));
  twDisplayMgrImpl* display = host_->display();
  display->ActivateContext(0, x_);
  ASSERT_TRUE(display->Redraw(0));
  const std::vector<unsigned long> frame = Screenshot();

  twShader* bands = display->GetShader(12);
  ASSERT_NE(bands, nullptr);
  twShaderDataBasicXOR band;
  band.kind = 0;
  band.lineWidth = 1.0;
  band.a = {20, 20};
  band.c = {100, 80};
  band.state = 1;
  bands->Draw(&band, 0);
  const std::vector<unsigned long> shown = Screenshot();
  const auto first = InvertedPixels(frame, shown);
  EXPECT_GE(first.size(), 2u * (80 + 60) - 4) << "the whole outline";
  EXPECT_TRUE(OnOutline(first, 20, 20, 100, 80));
  EXPECT_EQ(band.state, 2);

  band.c = {130, 100};
  bands->Draw(&band, 0);
  const auto moved = InvertedPixels(frame, Screenshot());
  EXPECT_GE(moved.size(), 2u * (110 + 80) - 4);
  EXPECT_TRUE(OnOutline(moved, 20, 20, 130, 100)) << "the old outline is gone";

  band.state = 0;
  bands->Draw(&band, 0);
  EXPECT_TRUE(Screenshot() == frame) << "the frame, pixel for pixel";

  // 37 of 80 steps: the bar is grey over 0.4625 of the width, white after.
  host_->app().SetProgressRange(80);
  host_->app().SetProgress(37);
  twShader* status = display->GetShader(3);
  ASSERT_NE(status, nullptr);
  status->Draw(nullptr, 0);
  const std::vector<unsigned long> bar = Screenshot();
  const int split = static_cast<int>(kWidth * 37 / 80.0), textEnd = 120;
  int grey = 0, white = 0, black = 0;
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const unsigned long p = bar[size_t(y) * kWidth + x];
      grey += p == 0xB2B2B2ul && x < split;  // 0.7f is a little below 178.5 / 255
      white += p == 0xFFFFFFul && x >= textEnd;
      black += p == 0;
    }
  EXPECT_GT(grey, split * 13 / 2);
  EXPECT_EQ(white, (kWidth - textEnd) * 13) << "white right of the bar and its text";
  EXPECT_GT(black, 20) << "the percentage";
  for (int y = 14; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      ASSERT_EQ(bar[size_t(y) * kWidth + x], frame[size_t(y) * kWidth + x]) << x << ", " << y << ": no redraw";
  EXPECT_TRUE(display->CloseDisplay(0));
}

// Before the window has shown a frame, and after a resize until it shows
// one of its new size, there is no picture to draw an overlay on: the band
// and the status bar draw nothing (the band's record stays as it was), and
// the window keeps what it shows.  Once a frame of the size is shown, they
// draw as usual.
TEST_F(X11DisplayTest, OverlaysWaitForAFrameOfTheWindowsSize)
{
  host_ = std::make_unique<DisplayHost>(DisplayHost::kProduct);
  ASSERT_TRUE(host_->started());
  ASSERT_TRUE(host_->Open(0, x_, id_));
  twDisplayMgrImpl* display = host_->display();
  display->ActivateContext(0, x_);
  twShader* bands = display->GetShader(12);
  twShader* status = display->GetShader(3);
  ASSERT_NE(bands, nullptr);
  ASSERT_NE(status, nullptr);
  host_->app().SetProgressRange(80);
  host_->app().SetProgress(37);
  twShaderDataBasicXOR band;
  band.kind = 0;
  band.lineWidth = 1.0;
  band.a = {20, 20};
  band.c = {100, 80};
  const auto drawNothing = [&](int width, int height) {
    const std::vector<unsigned long> shown = Screenshot(width, height);
    band.state = 1;
    bands->Draw(&band, 0);
    EXPECT_EQ(band.state, 1);
    EXPECT_EQ(band.b, twVec2d(0, 0)) << "no old place taken";
    status->Draw(nullptr, 0);
    EXPECT_TRUE(Screenshot(width, height) == shown) << "the window keeps what it shows";
  };
  {
    SCOPED_TRACE("before the first frame");
    drawNothing(kWidth, kHeight);
  }

  const int width = kWidth + 40, height = kHeight + 20;
  ASSERT_TRUE(display->Redraw(0));
  Resize(width, height);
  {
    SCOPED_TRACE("after a resize");
    drawNothing(width, height);
  }

  ASSERT_TRUE(display->Redraw(0));
  const std::vector<unsigned long> frame = Screenshot(width, height);
  bands->Draw(&band, 0);
  EXPECT_EQ(band.state, 2);
  const std::vector<unsigned long> shown = Screenshot(width, height);
  int changed = 0;
  for (size_t i = 0; i < frame.size(); ++i)
    if (frame[i] != shown[i]) {
      EXPECT_EQ(shown[i], frame[i] ^ 0xFFFFFFul) << "pixel " << i % width << ", " << i / width;
      ++changed;
    }
  EXPECT_GE(changed, 2 * (80 + 60) - 4) << "the whole outline";
  EXPECT_TRUE(display->CloseDisplay(0));
}

// An overlay lands on the window whatever context the drawing thread has
// current: none, or another view's (here an offscreen one), whose pixels
// it leaves alone.
TEST_F(X11DisplayTest, AnOverlayDrawsWithTheWindowsOwnContext)
{
  host_ = std::make_unique<DisplayHost>(DisplayHost::kProduct);
  ASSERT_TRUE(host_->started());
  ASSERT_TRUE(host_->Open(0, x_, id_));
  twDisplayMgrImpl* display = host_->display();
  display->ActivateContext(0, x_);
  ASSERT_TRUE(display->Redraw(0));
  const std::vector<unsigned long> frame = Screenshot();
  twShader* bands = display->GetShader(12);
  ASSERT_NE(bands, nullptr);
  twShaderDataBasicXOR band;
  band.kind = 0;
  band.lineWidth = 1.0;
  band.a = {20, 20};
  band.c = {100, 80};

  // A window view has no context current without the host's device.
  display->ActivateContext(0, nullptr);
  ASSERT_TRUE(twGLIsCurrent(nullptr));
  band.state = 1;
  bands->Draw(&band, 0);
  EXPECT_EQ(band.state, 2);
  const auto shown = InvertedPixels(frame, Screenshot());
  EXPECT_GE(shown.size(), 2u * (80 + 60) - 4) << "the whole outline";
  EXPECT_TRUE(OnOutline(shown, 20, 20, 100, 80));

  // An offscreen view with a frame of its own, its context current while
  // the window is the active view.
  ASSERT_TRUE(host_->Open(1, nullptr, 0, -2));
  display->ActivateContext(1, nullptr);
  ASSERT_TRUE(display->Redraw(1));
  const int w = display->GetViewInfo(1)->width, h = display->GetViewInfo(1)->height;
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  const auto offscreenPixels = [w, h] {
    std::vector<unsigned char> rgb(size_t(w) * h * 3);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_FRONT);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
  };
  const std::vector<unsigned char> offscreen = offscreenPixels();
  display->SetActiveView(0);
  band.state = 0;
  bands->Draw(&band, 0);
  EXPECT_TRUE(Screenshot() == frame) << "the band came off the window";
  display->ActivateContext(1, nullptr);
  EXPECT_TRUE(offscreenPixels() == offscreen) << "and never reached the offscreen view";
  EXPECT_TRUE(display->CloseDisplay(1));
  EXPECT_TRUE(display->CloseDisplay(0));
}

// The analytic shader draws on the window in the pass of a moving view: a
// plane lit white over its rectangle, a selected disk's red outline.  The
// view looks down -z at the origin, orthographic and 8 units wide: 20
// pixels a unit.
TEST_F(X11DisplayTest, TheAnalyticPrimitivesShowOnTheWindow)
{
  host_ = std::make_unique<DisplayHost>(DisplayHost::kProduct);
  ASSERT_TRUE(host_->started());
  ASSERT_TRUE(host_->Open(0, x_, id_));
  twAppImpl& app = host_->app();
  app.SetBooleanFlag(twViewFlag::kGridShown, false, false);
  app.SetLongFlag(0x20073, 0, false);
  app.SetVec3fFlag(0x60000, twVec3f(0.2f, 0.4f, 0.6f), false);
  twAnalyticSurfaceMgr* analytics = app.GetDataBaseMgr()->GetAnalyticSurfaceMgr();
  ASSERT_NE(analytics, nullptr);
  twPlane3d frame;
  frame.umin = -1.5, frame.umax = 1.0, frame.vmin = -0.5, frame.vmax = 1.0;
  frame.symmetricU = frame.symmetricV = false;
  analytics->GetPlane(1)->SetPlane3d(frame);
  twPlane3d disk;
  disk.umin = disk.vmin = -2.5;
  disk.umax = disk.vmax = 2.5;
  analytics->GetDisk(2)->SetPlane3d(disk);
  // Selected on its own: selecting through the manager would also open the
  // disk's information panel, which covers most of so small a window.
  analytics->GetDisk(2)->SetSelected(true, false);

  twDisplayMgrImpl* display = host_->display();
  twCamera* camera = display->GetCamera(0);
  ASSERT_NE(camera, nullptr);
  camera->SetViewType(1);
  camera->SetEye(0, 0, 10);
  camera->SetCenter(0, 0, 0);
  camera->SetUp(0, 1, 0);
  camera->SetFieldOfView(8.0f);
  camera->SetFitRequest(false);
  display->ActivateContext(0, x_);
  display->SetRedrawMode(0x10000002);
  ASSERT_TRUE(display->Redraw(0));

  // X counts rows from the top.
  const auto screen = [](double x, double y) { return std::array<int, 2>{int(80 + 20 * x), int(59 - 20 * y)}; };
  const auto [px, py] = screen(-0.25, 0.25);
  const std::array<int, 3> plane = ScreenPixel(px, py);
  EXPECT_GT(plane[0], 200);
  EXPECT_EQ(plane[0], plane[1]);
  EXPECT_EQ(plane[1], plane[2]) << "lit white";
  const auto [qx, qy] = screen(-1.25, -1.25);
  EXPECT_EQ(ScreenPixel(qx, qy), (std::array<int, 3>{51, 102, 153})) << "inside the disk, outside the plane";
  bool red = false;
  const auto [rx, ry] = screen(-2.5 / std::sqrt(2.0), -2.5 / std::sqrt(2.0));
  for (int dy = -2; dy <= 2 && !red; ++dy)
    for (int dx = -2; dx <= 2 && !red; ++dx)
      red = ScreenPixel(rx + dx, ry + dy) == std::array<int, 3>{255, 0, 0};
  EXPECT_TRUE(red) << "the selected disk's outline";
  EXPECT_TRUE(display->CloseDisplay(0));
}

}  // namespace
