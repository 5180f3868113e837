// The kernel's users of images in real frames of the real twBasic, twKernel
// and twImageMgr modules: a mesh textured through its appearance and
// through the built-in texture, the frame swap's overlays (thumbnail,
// monitor image, colour legend), a view's image layer captured by one
// frame and drawn back by the next (as pixels and as a textured quad), the
// textures of a view that closed and opened again, and what a view shows
// read back through the front-buffer path.  The scene is the render
// tests' grid facing the camera (4 x 4 squares over [-1.6, 1.6]^2, 40
// pixels per unit), lit white head-on, so a texel shows as it is.

#include "RenderHost.h"
#include "RenderScenes.h"
#include "tw2DImageMgr.h"
#include "twAppearance.h"
#include "twDataBaseMgr.h"
#include "twFrontBuffer.h"
#include "twImage.h"
#include "twPointSet.h"
#include "twShaderDataFrameSetup.h"
#include "twShaderDataFrameSwap.h"
#include "twShaderDataTriMeshVisible.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twViewFlags.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using namespace twViewFlag;

constexpr int kWidth = RenderHost::kWidth, kHeight = RenderHost::kHeight;
constexpr int kThumbnailFlag = 0x20074;
constexpr int kMonitorShownFlag = 0x1015C, kMonitorViewFlag = 0x20000, kMonitorPixelsFlag = 0x10172;
constexpr int kLegendFlag = 0x19009;
constexpr int kLegendMinFlag = 0x4B00A, kLegendMaxFlag = 0x4B00B, kLegendMeanFlag = 0x4B00C, kLegendStdFlag = 0x4B00D;
constexpr int kLayerAsQuadFlag = 0x10004;
constexpr Pixel kRed = {255, 0, 0}, kGreen = {0, 255, 0}, kBlue = {0, 0, 255}, kWhite = {255, 255, 255};
constexpr Pixel kBlack = {0, 0, 0};

bool Close(const Pixel& a, const Pixel& b, int tolerance = 3)
{
  for (int c = 0; c < 3; ++c)
    if (std::abs(a[c] - b[c]) > tolerance)
      return false;
  return true;
}

class ImageUsersFrameTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.started());
    ASSERT_TRUE(host.OpenView(0));
    images = host.app().GetDataBaseMgr()->Get2DImageMgr();
    ASSERT_NE(images, nullptr);
    RenderScenes::Grid(host);
  }

  // A 2 x 2 picture: red, green on the bottom row, blue, white above.
  int Quadrants()
  {
    const int id = images->CreateImage(4, 2, 2);
    twImage* image = images->GetImage(id);
    if (!image)
      return -1;
    image->SetPixelRGBA(0, 0, 255, 0, 0, 255);
    image->SetPixelRGBA(1, 0, 0, 255, 0, 255);
    image->SetPixelRGBA(0, 1, 0, 0, 255, 255);
    image->SetPixelRGBA(1, 1, 255, 255, 255, 255);
    return id;
  }
  // A solid picture of the size and colour.
  int Solid(int width, int height, const Pixel& colour)
  {
    const int id = images->CreateImage(4, width, height);
    if (twImage* image = images->GetImage(id))
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          image->SetPixelRGBA(x, y, colour[0], colour[1], colour[2], 255);
    return id;
  }

  // The grid's vertices mapped onto the unit square (UV layer A 0) and the
  // image as the appearance's texture, drawn in colour mode 2 from the
  // vertex layer.
  void Texture(int imageId)
  {
    twTriMesh* mesh = RenderScenes::Mesh(host);
    mesh->GetAppearance()->SetTextureId(0, imageId);
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    vertices->CreateAttribute(352);
    for (int v = 0; v < vertices->GetNumElements(); ++v) {
      const twVec3f p = *vertices->GetPoint(v);
      vertices->SetValueVec2f(352, v,
                              twVec2f((p.x - RenderScenes::kCorner) / RenderScenes::kSize,
                                      (p.y - RenderScenes::kCorner) / RenderScenes::kSize));
    }
    host.app().SetLongFlag(kMeshColourMode, 2, false);
    host.app().SetLongFlag(kMeshColourSubMode, 4, false);
    host.app().SetLongFlag(kUVLayerA, 0, false);
  }

  Picture Frame(int view = 0)
  {
    twShaderDataTriMeshVisible record;
    Picture picture = host.Frame(view, record);
    host.Keep(picture);
    return picture;
  }
  Pixel At(const Picture& picture, double x, double y, int view = 0)
  {
    const auto p = host.PixelOf(view, {x, y, 0});
    return picture.At(p[0], p[1]);
  }
  // The colours at the middle of the four quadrants of the grid: lower
  // left, lower right, upper left, upper right.
  std::vector<Pixel> Quarters(const Picture& picture, int view = 0)
  {
    return {At(picture, -0.8, -0.8, view), At(picture, 0.8, -0.8, view), At(picture, -0.8, 0.8, view),
            At(picture, 0.8, 0.8, view)};
  }
  static void ExpectQuarters(const std::vector<Pixel>& seen, const std::vector<Pixel>& expected)
  {
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t k = 0; k < seen.size(); ++k)
      EXPECT_TRUE(Close(seen[k], expected[k]))
          << "quarter " << k << ": " << seen[k][0] << "," << seen[k][1] << "," << seen[k][2];
  }

  RenderHost host{{TW_IMAGE_PLUGIN}, false};
  tw2DImageMgr* images = nullptr;
};

TEST_F(ImageUsersFrameTest, AMeshShowsItsTextureAndAnEditedImageAnew)
{
  const int id = Quadrants();
  ASSERT_NE(id, -1);
  Texture(id);
  ExpectQuarters(Quarters(Frame()), {kRed, kGreen, kBlue, kWhite});
  // Turned half round: the manager's edit releases the old texture, so the
  // next frame shows the new words.
  images->RotateImage(id, 180.0);
  ExpectQuarters(Quarters(Frame()), {kWhite, kBlue, kGreen, kRed});
  // Without a texture the grid is lit white.
  RenderScenes::Mesh(host)->GetAppearance()->SetTextureId(0, -1);
  images->DeleteObject(id, false);
  ExpectQuarters(Quarters(Frame()), {kWhite, kWhite, kWhite, kWhite});
}

TEST_F(ImageUsersFrameTest, TheBuiltInCheckerboardReplacesTheTexture)
{
  const int id = Solid(2, 2, kGreen);
  Texture(id);
  host.app().SetBooleanFlag(kBuiltInTextureShown, true, false);
  host.app().SetLongFlag(kBuiltInTexture, 0, false);
  const Picture picture = Frame();
  // 128 texels over the grid's 128 pixels: squares of 8 pixels, black and
  // white in equal parts, no green.
  const auto lowerLeft = host.PixelOf(0, {RenderScenes::kCorner, RenderScenes::kCorner, 0});
  const auto upperRight = host.PixelOf(0, {-RenderScenes::kCorner, -RenderScenes::kCorner, 0});
  const int area = (upperRight[0] - lowerLeft[0]) * (upperRight[1] - lowerLeft[1]);
  const int white = picture.Count(kWhite, lowerLeft[0], lowerLeft[1], upperRight[0] - 1, upperRight[1] - 1);
  const int black = picture.Count(kBlack, lowerLeft[0], lowerLeft[1], upperRight[0] - 1, upperRight[1] - 1);
  EXPECT_GT(white, area * 2 / 5);
  EXPECT_GT(black, area * 2 / 5);
  EXPECT_EQ(picture.Count(kGreen), 0);
  host.app().SetBooleanFlag(kBuiltInTextureShown, false, false);
  ExpectQuarters(Quarters(Frame()), {kGreen, kGreen, kGreen, kGreen});
}

TEST_F(ImageUsersFrameTest, TheThumbnailSitsInTheLowerRightCorner)
{
  const Pixel colour = {10, 200, 30};
  const int id = Solid(12, 9, colour);
  ASSERT_NE(id, -1);
  host.app().SetLongFlag(kThumbnailFlag, id, false);
  const Picture picture = Frame();
  // Drawn from (width - 12 - 5, 6), 12 x 9 pixels.
  EXPECT_EQ(picture.Count(colour, kWidth - 17, 6, kWidth - 6, 14), 12 * 9);
  EXPECT_EQ(picture.Count(colour), 12 * 9);
  host.app().SetLongFlag(kThumbnailFlag, -1, false);
  EXPECT_EQ(Frame().Count(colour), 0);
}

TEST_F(ImageUsersFrameTest, AMonitorImageIsShownCentredInItsView)
{
  // The monitor picture is 320 x 240: the view is made larger to hold it.
  const int width = 400, height = 300;
  host.display()->OnResize(0, width, height);
  twImage* monitor = images->GetMonitorImage(1);
  ASSERT_NE(monitor, nullptr);
  ASSERT_EQ(monitor->GetWidth(), 320);
  ASSERT_EQ(monitor->GetHeight(), 240);
  const Pixel colour = {30, 60, 220};
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x)
      monitor->SetPixelRGBA(x, y, colour[0], colour[1], colour[2], 255);
  host.app().SetBooleanFlag(kMonitorShownFlag + 1, true, false);
  host.app().SetLongFlag(kMonitorViewFlag + 1, 0, false);
  host.app().SetBooleanFlag(kMonitorPixelsFlag + 1, true, false);
  twShaderDataTriMeshVisible record;
  host.Frame(0, record);
  Picture picture = Picture::Read(width, height);
  host.Keep(picture);
  // From (x0 + 1, y0 + 1) with x0 = 40, y0 = 30.
  EXPECT_EQ(picture.Count(colour, 41, 31, 41 + 319, 31 + 239), 320 * 240);
  // Another view's monitor is not shown here.
  host.app().SetLongFlag(kMonitorViewFlag + 1, 3, false);
  host.Frame(0, record);
  EXPECT_EQ(Picture::Read(width, height).Count(colour), 0);
}

TEST_F(ImageUsersFrameTest, TheLegendBarShowsTheColourTable)
{
  twImage* table = images->GetBuiltInTexture(6);
  ASSERT_NE(table, nullptr) << "the kernel's colour table (Texture folder) is missing";
  host.app().SetBooleanFlag(kLegendFlag, true, false);
  host.app().SetFloatFlag(kLegendMinFlag, 0.0f, false);
  host.app().SetFloatFlag(kLegendMaxFlag, 1.0f, false);
  host.app().SetFloatFlag(kLegendMeanFlag, 0.5f, false);
  host.app().SetFloatFlag(kLegendStdFlag, 0.1f, false);
  const Picture picture = Frame();
  // The bar runs from x = width - 140 to width - 120 and y = 30 to height -
  // 30; its bottom shows the table's first entry, its top its last.
  // Nearest texels along the bar: pixel row y shows entry
  // (y - 30 + 0.5) / (height - 60) of the table.
  const int x = kWidth - 130;
  auto entry = [&](int y) {
    const double s = (y - 30 + 0.5) / (kHeight - 60);
    uint32_t word = 0;
    table->GetPixelRGBA(&word, static_cast<int>(s * table->GetWidth()), 0, false);
    return Pixel{int(word & 0xFF), int(word >> 8 & 0xFF), int(word >> 16 & 0xFF)};
  };
  const Pixel bottom = picture.At(x, 32), top = picture.At(x, kHeight - 32);
  EXPECT_TRUE(Close(bottom, entry(32), 24)) << bottom[0] << "," << bottom[1] << "," << bottom[2];
  EXPECT_TRUE(Close(top, entry(kHeight - 32), 24)) << top[0] << "," << top[1] << "," << top[2];
  EXPECT_NE(bottom, top);
}

TEST_F(ImageUsersFrameTest, AViewLayerIsCapturedByOneFrameAndDrawnByTheNext)
{
  const int id = Quadrants();
  Texture(id);
  constexpr int kLayer = 5;
  auto* setup = dynamic_cast<twShaderDataFrameSetup*>(host.FrameRecord(1));
  auto* swap = dynamic_cast<twShaderDataFrameSwap*>(host.FrameRecord(8));
  ASSERT_NE(setup, nullptr);
  ASSERT_NE(swap, nullptr);
  swap->useImage = true;
  swap->imageLayer = kLayer;
  const Picture drawn = Frame();
  swap->useImage = false;
  ASSERT_TRUE(images->HasViewImage(0, kLayer));
  // A pass of the frame's records alone (clear first, then the set-up,
  // which draws the layer, then the swap): the mesh is not drawn again.
  auto framesOnly = [&]() {
    twPassList pass = {host.FrameRecord(9), setup, host.FrameRecord(8)};
    const int passId = host.display()->NewPassId();
    host.display()->SetPassList(passId, &pass);
    host.display()->SetRedrawMode(passId);
    EXPECT_TRUE(host.display()->Redraw(0));
    const Picture picture = Picture::Read(kWidth, kHeight);
    host.display()->SetPassList(passId, nullptr);
    host.Keep(picture);
    return picture;
  };
  ExpectQuarters(Quarters(framesOnly()), {kBlack, kBlack, kBlack, kBlack});
  setup->useImage = true;
  setup->imageLayer = kLayer;
  for (const bool quad : {false, true}) {
    SCOPED_TRACE(quad ? "as a textured quad" : "as pixels");
    host.app().SetBooleanFlag(kLayerAsQuadFlag, quad, false);
    const Picture restored = framesOnly();
    ExpectQuarters(Quarters(restored), Quarters(drawn));
    if (!quad)
      EXPECT_EQ(restored.Differences(drawn), 0);
  }
  setup->useImage = false;
  host.app().SetBooleanFlag(kLayerAsQuadFlag, false, false);
}

TEST_F(ImageUsersFrameTest, AReopenedViewRebuildsItsTexturesAndTheOtherKeepsItsOwn)
{
  ASSERT_TRUE(host.OpenView(1));
  const int id = Quadrants();
  Texture(id);
  ExpectQuarters(Quarters(Frame(0), 0), {kRed, kGreen, kBlue, kWhite});
  ExpectQuarters(Quarters(Frame(1), 1), {kRed, kGreen, kBlue, kWhite});
  ASSERT_TRUE(host.CloseView(1));
  ASSERT_TRUE(host.OpenView(1));
  ExpectQuarters(Quarters(Frame(1), 1), {kRed, kGreen, kBlue, kWhite});
  ExpectQuarters(Quarters(Frame(0), 0), {kRed, kGreen, kBlue, kWhite});
}

TEST_F(ImageUsersFrameTest, TheShownPictureIsReadBackAsTheFrameLeftIt)
{
  const int id = Quadrants();
  Texture(id);
  const Picture drawn = Frame();
  std::vector<unsigned char> rgba(size_t(kWidth) * kHeight * 4, 7);
  host.display()->SetActiveView(0);
  ASSERT_TRUE(twFrontBuffer::ReadShownPicture(host.display(), rgba.data()));
  int differing = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const unsigned char* p = &rgba[(size_t(y) * kWidth + x) * 4];
      differing += Pixel{p[0], p[1], p[2]} != drawn.At(x, y);
    }
  EXPECT_EQ(differing, 0);
}

}  // namespace
