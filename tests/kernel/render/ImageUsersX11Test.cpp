// The kernel's users of images on a real X11 window under Xvfb (ctest
// starts it through xvfb-run): a textured mesh and the thumbnail as the X
// server shows them, and the shown picture read back through the
// front-buffer path, and by the screen-capture task's operation 0, equal
// to the server's screenshot of the window.

#include "RenderHost.h"
#include "RenderScenes.h"
#include "X11Window.h"
#include "tw2DImageMgr.h"
#include "twAppearance.h"
#include "twDataBaseMgr.h"
#include "twFrontBuffer.h"
#include "twImage.h"
#include "twPointSet.h"
#include "twShaderDataTriMeshVisible.h"
#include "twTaskDataEditRGBImage.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twViewFlags.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace twViewFlag;

constexpr int kWidth = RenderHost::kWidth, kHeight = RenderHost::kHeight;
constexpr int kThumbnailFlag = 0x20074;

// Each channel may be off by up to 3, so 252 still matches 255 and 251 does not. Only the quarter
// colours are compared this way; both read-backs must equal the screenshot exactly.
bool Close(const Pixel& a, const Pixel& b)
{
  for (int c = 0; c < 3; ++c)
    if (std::abs(a[c] - b[c]) > 3)
      return false;
  return true;
}

class ImageUsersX11Test : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The skip returns from SetUp with both pointers still null. TearDown runs all the same, and
    // its resets then do nothing.
    if (!X11Window::Connection())
      GTEST_SKIP() << "no X server (run under xvfb-run)";
    // The window has to exist before the host's view, which is opened on its device and id.
    window_ = std::make_unique<X11Window>(kWidth, kHeight, 0, 0, 0xFF00FF);
    host_ = std::make_unique<RenderHost>(std::vector<std::string>{TW_IMAGE_PLUGIN}, false);
    ASSERT_TRUE(host_->started());
    ASSERT_TRUE(host_->OpenWindowView(0, window_->device(), window_->id()));
    images_ = host_->app().GetDataBaseMgr()->Get2DImageMgr();
    ASSERT_NE(images_, nullptr);
    RenderScenes::Grid(*host_);
  }
  void TearDown() override
  {
    // The host goes first because its view 0 was opened on the window; images_ came from the host
    // and must not be used after this.
    host_.reset();
    window_.reset();
  }

  std::unique_ptr<X11Window> window_;
  std::unique_ptr<RenderHost> host_;
  tw2DImageMgr* images_ = nullptr;
};

TEST_F(ImageUsersX11Test, ATexturedMeshAndTheThumbnailShowOnTheWindowAsReadBack)
{
  // Red, green below; blue, white above, over the grid's unit square.
  const int id = images_->CreateImage(4, 2, 2);
  twImage* image = images_->GetImage(id);
  ASSERT_NE(image, nullptr);
  image->SetPixelRGBA(0, 0, 255, 0, 0, 255);
  image->SetPixelRGBA(1, 0, 0, 255, 0, 255);
  image->SetPixelRGBA(0, 1, 0, 0, 255, 255);
  image->SetPixelRGBA(1, 1, 255, 255, 255, 255);
  twTriMesh* mesh = RenderScenes::Mesh(*host_);
  mesh->GetAppearance()->SetTextureId(0, id);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->CreateAttribute(352);
  // Maps the grid's square onto 0 to 1 in both directions. With the grid over [-1.6, 1.6], a
  // vertex at x = -0.8 gets 0.8 / 3.2 = 0.25, the middle of the left one of the two texel columns.
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    const twVec3f p = *vertices->GetPoint(v);
    vertices->SetValueVec2f(352, v,
                            twVec2f((p.x - RenderScenes::kCorner) / RenderScenes::kSize,
                                    (p.y - RenderScenes::kCorner) / RenderScenes::kSize));
  }
  host_->app().SetLongFlag(kMeshColourMode, 2, false);
  host_->app().SetLongFlag(kMeshColourSubMode, 4, false);
  host_->app().SetLongFlag(kUVLayerA, 0, false);
  // A 6 x 4 thumbnail of one colour.
  const int thumb = images_->CreateImage(4, 6, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      images_->GetImage(thumb)->SetPixelRGBA(x, y, 10, 200, 30, 255);
  host_->app().SetLongFlag(kThumbnailFlag, thumb, false);

  twShaderDataTriMeshVisible record;
  host_->Frame(0, record);
  const Picture shown = window_->Shown(kWidth, kHeight);
  // Three bytes per pixel. This is an ASSERT so that a missing or short screenshot ends the test
  // before any pixel is looked up.
  ASSERT_EQ(shown.rgb.size(), size_t(kWidth) * kHeight * 3);
  host_->Keep(shown);
  // Each point is the middle of one quarter of the grid, and so of one texel, well away from the
  // borders between colours. The colours below follow the same order: lower left, lower right,
  // upper left, upper right.
  const std::vector<std::array<double, 2>> quarters = {{-0.8, -0.8}, {0.8, -0.8}, {-0.8, 0.8}, {0.8, 0.8}};
  const std::vector<Pixel> colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  for (size_t k = 0; k < quarters.size(); ++k) {
    const auto p = host_->PixelOf(0, {quarters[k][0], quarters[k][1], 0});
    EXPECT_TRUE(Close(shown.At(p[0], p[1]), colours[k])) << "quarter " << k;
  }
  // The bounds are inclusive: drawn from (kWidth - 6 - 5, 6), the six columns end at kWidth - 6
  // and the four rows at 9.
  EXPECT_EQ(shown.Count({10, 200, 30}, kWidth - 11, 6, kWidth - 6, 9), 6 * 4);

  // What the front-buffer path reads is the server's screenshot.
  std::vector<unsigned char> rgba(size_t(kWidth) * kHeight * 4);
  ASSERT_TRUE(twFrontBuffer::ReadShownPicture(host_->display(), rgba.data()));
  int differing = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Rows follow each other without padding, four bytes per pixel; the fourth byte is not
      // compared.
      const unsigned char* q = &rgba[(size_t(y) * kWidth + x) * 4];
      differing += Pixel{q[0], q[1], q[2]} != shown.At(x, y);
    }
  EXPECT_EQ(differing, 0);

  // Capture 0 of the colour-image task takes what the window shows too.
  twTaskMgr* tasks = host_->app().GetTaskMgr();
  auto* capture = static_cast<twTaskDataEditRGBImage*>(tasks->CreateTaskData(twTaskDataEditRGBImage::kTaskId));
  ASSERT_NE(capture, nullptr);
  // This reference is held until the image id has been read from the record after the run.
  capture->AddRef();
  capture->opCode = 0;
  // The run is expected to replace -1 with the id of the captured image.
  capture->imageId = -1;
  EXPECT_TRUE(tasks->RunTask(twTaskDataEditRGBImage::kTaskId, capture));
  twImage* captured = images_->GetImage(capture->imageId);
  // Released ahead of the ASSERTs, since a failing one leaves the test at once and would skip it.
  capture->Release();
  ASSERT_NE(captured, nullptr);
  ASSERT_EQ(captured->GetWidth(), kWidth);
  ASSERT_EQ(captured->GetHeight(), kHeight);
  differing = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint32_t c = 0;
      captured->GetPixelRGBA(&c, x, y, false);
      // Red is in the low byte, then green, then blue: 0xFF1EC80A unpacks to 10, 200, 30, the
      // thumbnail's colour.
      differing += Pixel{static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8),
                         static_cast<unsigned char>(c >> 16)} != shown.At(x, y);
    }
  EXPECT_EQ(differing, 0);
}

}  // namespace
