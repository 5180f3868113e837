// The display path on a real X11 window, as the desktop program drives it:
// run under Xvfb (ctest starts it through xvfb-run).  The host passes its
// Display* and the window id; the frame is swapped to the window and read
// back from the X server as a screen shot.

#include "DisplayHost.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>

// Xlib's macros (None, Bool, Status) clash with the test framework's names:
// Xlib comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr int kWidth = 160, kHeight = 120;

class X11DisplayTest : public ::testing::Test {
protected:
  // One X connection for the program, as a desktop program keeps one for
  // its life: the kernel initialises its GL display for the connection once
  // and keeps it, so the connection is never closed under it.
  static Display* Connection()
  {
    static Display* x = XOpenDisplay(nullptr);
    return x;
  }

  void SetUp() override
  {
    x_ = Connection();
    if (!x_)
      GTEST_SKIP() << "no X server (run under xvfb-run)";
    window_ = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, kWidth, kHeight, 0, 0, 0);
    XSelectInput(x_, window_, StructureNotifyMask);
    XMapWindow(x_, window_);
    // Drawing before the window is mapped would be lost.
    for (XEvent event;;) {
      XNextEvent(x_, &event);
      if (event.type == MapNotify)
        break;
    }
    host_ = std::make_unique<DisplayHost>();
  }

  void TearDown() override
  {
    host_.reset();
    if (x_)
      XDestroyWindow(x_, window_);
  }

  // The window's pixel as the X server holds it.
  std::array<int, 3> ScreenPixel(int x, int y)
  {
    XSync(x_, False);
    XImage* image = XGetImage(x_, window_, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
      return {-1, -1, -1};
    const unsigned long pixel = XGetPixel(image, 0, 0);
    std::array<int, 3> rgb = {static_cast<int>((pixel & image->red_mask) >> 16),
                              static_cast<int>((pixel & image->green_mask) >> 8),
                              static_cast<int>(pixel & image->blue_mask)};
    XDestroyImage(image);
    return rgb;
  }

  Display* x_ = nullptr;
  Window window_ = 0;
  std::unique_ptr<DisplayHost> host_;
};

TEST_F(X11DisplayTest, AFrameSwappedToTheWindowShowsInAScreenShot)
{
  ASSERT_TRUE(host_->started());
  ASSERT_TRUE(host_->Open(0, x_, window_));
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
  ASSERT_TRUE(host_->Open(0, x_, window_));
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

}  // namespace
