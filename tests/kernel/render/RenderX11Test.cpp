// A drawing functor on real X11 windows, as the desktop program shows it:
// two views open at once, each with its own context and its own kept
// drawings, each window's picture read back from the X server.  Run under
// Xvfb (ctest starts it through xvfb-run).

#include "RenderHost.h"
#include "RenderScenes.h"
#include "twRenderCache.h"
#include "twViewFlags.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// Xlib's macros (None, Bool, Status) clash with the test framework's names:
// Xlib comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr int kWidth = RenderHost::kWidth, kHeight = RenderHost::kHeight;

class RenderX11Test : public ::testing::Test {
protected:
  void SetUp() override
  {
    x_ = XOpenDisplay(nullptr);
    if (!x_)
      GTEST_SKIP() << "no X server (run under xvfb-run)";
    // Side by side: a covered window keeps no picture to read back.
    for (int k = 0; k < 2; ++k) {
      Window& window = windows_[k];
      window = XCreateSimpleWindow(x_, DefaultRootWindow(x_), k * (kWidth + 10), 0, kWidth, kHeight, 0, 0, 0);
      XSelectInput(x_, window, StructureNotifyMask);
      XMapWindow(x_, window);
      // Drawing before the window is mapped would be lost.
      for (XEvent event;;) {
        XNextEvent(x_, &event);
        if (event.type == MapNotify && event.xmap.window == window)
          break;
      }
    }
  }

  void TearDown() override
  {
    host_.reset();
    if (!x_)
      return;
    for (Window window : windows_)
      XDestroyWindow(x_, window);
    // The kernel's GL display for this connection lives as long as the
    // process: the connection stays open.
  }

  // The window's picture as the X server holds it, rows from the bottom.
  std::vector<unsigned long> Screenshot(int view)
  {
    XSync(x_, False);
    std::vector<unsigned long> pixels(size_t(kWidth) * kHeight, ~0ul);
    XImage* image = XGetImage(x_, windows_[view], 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    if (!image)
      return pixels;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        pixels[size_t(y) * kWidth + x] = XGetPixel(image, x, kHeight - 1 - y) & 0xFFFFFF;
    XDestroyImage(image);
    return pixels;
  }

  Display* x_ = nullptr;
  Window windows_[2] = {0, 0};
  std::unique_ptr<RenderHost> host_;
};

TEST_F(RenderX11Test, TwoWindowsKeepTheirOwnDrawingsAndShowTheDirectPicture)
{
  host_ = std::make_unique<RenderHost>();
  ASSERT_TRUE(host_->started());
  ASSERT_TRUE(host_->OpenWindowView(0, x_, windows_[0]));
  ASSERT_TRUE(host_->OpenWindowView(1, x_, windows_[1]));
  twRenderCache* cache = host_->cache();
  ASSERT_NE(cache, nullptr);
  host_->app().SetLongFlag(twViewFlag::kMeshColourMode, 1, false);
  RenderScenes::Grid(*host_);
  RenderScenes::VertexColours(*host_);
  RenderScenes::SelectAndLock(*host_);
  // The second view looks from elsewhere.
  host_->Aim(1, {0.5, -0.4, 0});

  RenderProbeRecord record;
  record.SetFunctor("theDrawFilledFaceFunc");
  record.ints[1] = GL_FRONT;
  record.flags[0] = record.flags[1] = record.flags[2] = true;

  cache->SetMode(twRenderCache::Mode::Direct);
  std::vector<unsigned long> direct[2];
  for (int view = 0; view < 2; ++view) {
    host_->Frame(view, record);
    direct[view] = Screenshot(view);
  }
  EXPECT_NE(direct[0], direct[1]);

  cache->SetMode(twRenderCache::Mode::Cached);
  cache->SetVerification(true);
  cache->Clear();
  cache->ResetCounters();
  for (int pass = 0; pass < 2; ++pass)
    for (int view = 0; view < 2; ++view) {
      SCOPED_TRACE("view " + std::to_string(view) + ", frame " + std::to_string(pass));
      host_->Frame(view, record);
      EXPECT_EQ(Screenshot(view), direct[view]);
    }
  const auto counters = cache->GetCounters();
  EXPECT_EQ(counters.builds, 2u) << "one drawing per view's context";
  EXPECT_EQ(counters.hits, 2u);
  EXPECT_EQ(counters.mismatches, 0u);
  EXPECT_EQ(cache->EntryCount(), 2u);

  // A lit face shows its vertex colours: next to the first vertex, its
  // green 230.
  const auto corner = host_->PixelOf(0, {RenderScenes::kCorner + 0.03, RenderScenes::kCorner + 0.03, 0});
  const unsigned long pixel = direct[0][size_t(corner[1]) * kWidth + corner[0]];
  EXPECT_NEAR(int((pixel >> 8) & 0xFF), 230, 4) << corner[0] << ", " << corner[1];
  if (const char* folder = std::getenv("TW_RENDER_TEST_PICTURES")) {
    Picture shown{kWidth, kHeight, {}};
    for (unsigned long p : direct[0])
      shown.rgb.insert(shown.rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    shown.WritePPM(std::string(folder) + "/x11 view 0.ppm");
  }

  // Closing the second window's view lets its drawing go at the next
  // frame of the first.
  ASSERT_TRUE(host_->CloseView(1));
  host_->Frame(0, record);
  EXPECT_EQ(Screenshot(0), direct[0]);
  EXPECT_EQ(cache->EntryCount(), 1u);
  cache->SetVerification(false);
}

}  // namespace
