// The mesh picking shader on a real X11 window under Xvfb (ctest starts it
// through xvfb-run): the index picture of a view half covered by another
// window must be the one of the uncovered view, byte for byte, drawn into
// the framebuffer object as into the window's back buffer.

#include "IndexPicture.h"
#include "RenderHost.h"
#include "RenderScenes.h"
#include "X11Window.h"
#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twShaderDataTriMeshIndex.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

constexpr int kWidth = RenderHost::kWidth, kHeight = RenderHost::kHeight;

class PickShaderX11Test : public ::testing::Test {
protected:
  void SetUp() override
  {
    if (!X11Window::Connection())
      GTEST_SKIP() << "no X server (run under xvfb-run)";
    view_ = std::make_unique<X11Window>(kWidth, kHeight, 0, 0, 0xFF00FF);
    host_ = std::make_unique<RenderHost>(std::vector<std::string>{TW_IMAGE_PLUGIN}, false);
    ASSERT_TRUE(host_->started());
    ASSERT_TRUE(host_->OpenWindowView(0, view_->device(), view_->id()));
    settings_ = host_->pickSettings();
    ASSERT_NE(settings_, nullptr);
    images_ = host_->app().GetDataBaseMgr()->Get2DImageMgr();
    ASSERT_NE(images_, nullptr);
  }

  void TearDown() override
  {
    host_.reset();
    cover_.reset();
    view_.reset();
  }

  std::vector<int32_t> Pick(bool backBuffer)
  {
    settings_->backBuffer = backBuffer;
    images_->InvalidateMeshTextures(8);
    host_->Frame(0, record_);
    const IndexPicture picture = IndexPicture::Read(images_, 0, 1);
    return picture.valid ? picture.values : std::vector<int32_t>{};
  }

  std::unique_ptr<X11Window> view_, cover_;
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
  cover_ = std::make_unique<X11Window>(kWidth, kHeight, kWidth / 2, 0, 0xFF00FF);
  EXPECT_EQ(Pick(false), open) << "framebuffer object, covered";
  EXPECT_EQ(Pick(true), open) << "back buffer, covered";
}

}  // namespace
