// A drawing functor on real X11 windows, as the desktop program shows it:
// two views open at once, each with its own context and its own kept
// drawings, each window's picture read back from the X server.  Run under
// Xvfb (ctest starts it through xvfb-run).

#include "RenderHost.h"
#include "RenderScenes.h"
#include "X11Window.h"
#include "twRenderCache.h"
#include "twViewFlags.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = RenderHost::kWidth, kHeight = RenderHost::kHeight;

class RenderX11Test : public ::testing::Test {
protected:
  void SetUp() override
  {
    if (!X11Window::Connection())
      GTEST_SKIP() << "no X server (run under xvfb-run)";
    // Side by side: a covered window keeps no picture to read back.
    for (int k = 0; k < 2; ++k)
      windows_[k] = std::make_unique<X11Window>(kWidth, kHeight, k * (kWidth + 10), 0);
  }

  void TearDown() override
  {
    host_.reset();
    for (auto& window : windows_)
      window.reset();
  }

  // The window's picture as the X server holds it.
  Picture Screenshot(int view) { return windows_[view]->Shown(kWidth, kHeight); }

  std::unique_ptr<X11Window> windows_[2];
  std::unique_ptr<RenderHost> host_;
};

TEST_F(RenderX11Test, TwoWindowsKeepTheirOwnDrawingsAndShowTheDirectPicture)
{
  host_ = std::make_unique<RenderHost>();
  ASSERT_TRUE(host_->started());
  for (int view = 0; view < 2; ++view)
    ASSERT_TRUE(host_->OpenWindowView(view, windows_[view]->device(), windows_[view]->id()));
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
  Picture direct[2];
  for (int view = 0; view < 2; ++view) {
    host_->Frame(view, record);
    direct[view] = Screenshot(view);
  }
  EXPECT_GT(direct[0].Differences(direct[1]), 0);

  cache->SetMode(twRenderCache::Mode::Cached);
  cache->SetVerification(true);
  cache->Clear();
  cache->ResetCounters();
  for (int pass = 0; pass < 2; ++pass)
    for (int view = 0; view < 2; ++view) {
      SCOPED_TRACE("view " + std::to_string(view) + ", frame " + std::to_string(pass));
      host_->Frame(view, record);
      EXPECT_EQ(Screenshot(view).Differences(direct[view]), 0);
    }
  const auto counters = cache->GetCounters();
  EXPECT_EQ(counters.builds, 2u) << "one drawing per view's context";
  EXPECT_EQ(counters.hits, 2u);
  EXPECT_EQ(counters.mismatches, 0u);
  EXPECT_EQ(cache->EntryCount(), 2u);

  // A lit face shows its vertex colours: next to the first vertex, its
  // green 230.
  const auto corner = host_->PixelOf(0, {RenderScenes::kCorner + 0.03, RenderScenes::kCorner + 0.03, 0});
  EXPECT_NEAR(direct[0].At(corner[0], corner[1])[1], 230, 4) << corner[0] << ", " << corner[1];
  direct[0].Keep("x11 view 0");

  // Closing the second window's view lets its drawing go at the next
  // frame of the first.
  ASSERT_TRUE(host_->CloseView(1));
  host_->Frame(0, record);
  EXPECT_EQ(Screenshot(0).Differences(direct[0]), 0);
  EXPECT_EQ(cache->EntryCount(), 1u);
  cache->SetVerification(false);
}

}  // namespace
