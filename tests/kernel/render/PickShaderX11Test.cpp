// The mesh picking shader on a real X11 window under Xvfb (ctest starts it
// through xvfb-run): the index picture of a view half covered by another
// window must be the one of the uncovered view, byte for byte, drawn into
// the framebuffer object as into the window's back buffer.

#include "RenderHost.h"
#include "RenderScenes.h"
#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twImage.h"
#include "twShaderDataTriMeshIndex.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

// Xlib's macros clash with the test framework's names: Xlib comes last.
#include <X11/Xlib.h>

namespace {

constexpr int kWidth = RenderHost::kWidth, kHeight = RenderHost::kHeight;

struct PickSettings {
  bool backBuffer = false;
  uint32_t numberOffset = 0;
};

class PickShaderX11Test : public ::testing::Test {
protected:
  void SetUp() override
  {
    x_ = XOpenDisplay(nullptr);
    if (!x_)
      GTEST_SKIP() << "no X server (run under xvfb-run)";
    view_ = MapWindow(0, 0);
    host_ = std::make_unique<RenderHost>(std::vector<std::string>{TW_IMAGE_PLUGIN}, false);
    ASSERT_TRUE(host_->started());
    ASSERT_TRUE(host_->OpenWindowView(0, x_, view_));
    auto get = reinterpret_cast<PickSettings* (*)()>(dlsym(host_->kernelModule(), "GetPickShaderSettings"));
    ASSERT_NE(get, nullptr);
    settings_ = get();
    images_ = host_->app().GetDataBaseMgr()->Get2DImageMgr();
    ASSERT_NE(images_, nullptr);
  }

  void TearDown() override
  {
    if (settings_)
      *settings_ = {};
    host_.reset();
    if (!x_)
      return;
    for (Window window : {view_, cover_})
      if (window)
        XDestroyWindow(x_, window);
    // The kernel's GL display for this connection lives as long as the
    // process: the connection stays open.
  }

  Window MapWindow(int x, int y)
  {
    Window window = XCreateSimpleWindow(x_, DefaultRootWindow(x_), x, y, kWidth, kHeight, 0, 0, 0xFF00FF);
    XSelectInput(x_, window, StructureNotifyMask);
    XMapRaised(x_, window);
    for (XEvent event;;) {
      XNextEvent(x_, &event);
      if (event.type == MapNotify && event.xmap.window == window)
        break;
    }
    XSync(x_, False);
    return window;
  }

  std::vector<int32_t> Pick(bool backBuffer)
  {
    settings_->backBuffer = backBuffer;
    images_->InvalidateMeshTextures(8);
    host_->Frame(0, record_);
    std::vector<int32_t> values;
    twImage* image = images_->GetMeshImage(0, 1);
    if (!images_->HasMeshImage(0, 1) || !image || !image->GetPixels())
      return values;
    values.resize(size_t(image->GetWidth()) * image->GetHeight());
    std::memcpy(values.data(), image->GetPixels(), values.size() * 4);
    return values;
  }

  Display* x_ = nullptr;
  Window view_ = 0, cover_ = 0;
  std::unique_ptr<RenderHost> host_;
  PickSettings* settings_ = nullptr;
  tw2DImageMgr* images_ = nullptr;
  twShaderDataTriMeshIndex record_;
};

TEST_F(PickShaderX11Test, ACoveredViewGetsThePictureOfTheUncoveredOne)
{
  RenderScenes::Grid(*host_);
  const std::vector<int32_t> open = Pick(false);
  ASSERT_EQ(open.size(), size_t(kWidth) * kHeight);
  // The grid's 32 faces, on the right half too.
  EXPECT_EQ(std::set<int32_t>(open.begin(), open.end()).size(), 33u);
  EXPECT_EQ(Pick(true), open) << "back buffer, uncovered";

  // Another window over the view's right half.
  cover_ = MapWindow(kWidth / 2, 0);
  EXPECT_EQ(Pick(false), open) << "framebuffer object, covered";
  EXPECT_EQ(Pick(true), open) << "back buffer, covered";
}

}  // namespace
