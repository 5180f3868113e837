// What a host of the product meets: the kernel started through the C
// interface on the program's own folder (build/bin, every real module),
// one offscreen view, the camera task and the frame passes of twBasic.
// Each test runs in a process of its own (ctest), so each starts a fresh
// kernel.

#include "ApiHost.h"
#include "twApi.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDisplayMgr.h"
#include "twShaderDataFrameSetup.h"
#include "twTaskDataCameraOp.h"
#include "twVec3.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 320, kHeight = 240;

using Rgb = std::array<int, 3>;

Rgb Bytes(const twVec3f& colour)
{
  const auto byte = [](float c) { return static_cast<int>(std::lround(c * 255.0f)); };
  return {byte(colour.x), byte(colour.y), byte(colour.z)};
}

Rgb ReadPixel(int x, int y)
{
  unsigned char rgb[3] = {0, 0, 0};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  return {rgb[0], rgb[1], rgb[2]};
}

// Within `tolerance` per channel: a gradient's edge rows sit half a pixel
// inside the interpolated colours.
::testing::AssertionResult Near(const Rgb& actual, const Rgb& expected, int tolerance)
{
  for (int c = 0; c < 3; ++c)
    if (std::abs(actual[c] - expected[c]) > tolerance)
      return ::testing::AssertionFailure() << "(" << actual[0] << ", " << actual[1] << ", " << actual[2]
                                           << ") is not (" << expected[0] << ", " << expected[1] << ", "
                                           << expected[2] << ")";
  return ::testing::AssertionSuccess();
}

// With TW_SCREENSHOT_DIR set, the view as it stands is written there as a
// PPM picture, for a person to look at.
void SaveFrame(const std::string& name)
{
  const char* folder = std::getenv("TW_SCREENSHOT_DIR");
  if (!folder)
    return;
  std::vector<unsigned char> rgb(kWidth * kHeight * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  std::ofstream out(fs::path(folder) / (name + ".ppm"), std::ios::binary);
  out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
  for (int y = kHeight - 1; y >= 0; --y)
    out.write(reinterpret_cast<const char*>(&rgb[static_cast<size_t>(y) * kWidth * 3]), kWidth * 3);
}

// A binary STL of an axis-aligned block: twelve facets.
void WriteBlock(const fs::path& path, const twVec3f& lo, const twVec3f& hi)
{
  const twVec3f c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z},
                        {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}};
  const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                            {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  std::ofstream out(path, std::ios::binary);
  const std::string header(80, ' ');
  out.write(header.data(), 80);
  const uint32_t count = 12;
  out.write(reinterpret_cast<const char*>(&count), 4);
  for (const auto& face : faces) {
    const twVec3f n = (c[face[1]] - c[face[0]]).Cross(c[face[2]] - c[face[0]]).Normalized();
    out.write(reinterpret_cast<const char*>(&n), 12);
    for (int k = 0; k < 3; ++k)
      out.write(reinterpret_cast<const char*>(&c[face[k]]), 12);
    const uint16_t attribute = 0;
    out.write(reinterpret_cast<const char*>(&attribute), 2);
  }
}

class ViewingTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    const std::string bin = TW_TEST_BIN_DIR;
    twApi_SetUnicodePluginPath(fs::path(bin).wstring().c_str());
    testing::internal::CaptureStdout();
    ASSERT_EQ(twApi_Initialize(999), 1);
    ASSERT_EQ(twApi_OpenDisplay(0, nullptr, 0, -2), 1);
    ASSERT_EQ(twApi_OnResize(0, kWidth, kHeight), 1);
    testing::internal::GetCapturedStdout();
    app_ = twApi_GetApp(999);
    ASSERT_NE(app_, nullptr);
    camera_ = app_->GetDisplayMgr()->GetCamera(0);
    ASSERT_NE(camera_, nullptr);
  }

  void TearDown() override
  {
    twApi_CloseDisplay(0);
    if (!scratch_.empty())
      fs::remove_all(scratch_);
  }

  void Redraw()
  {
    ASSERT_EQ(twApi_ActivateContext(0, nullptr), 1);
    ASSERT_EQ(twApi_OnRedraw(0), 1);
  }

  // Runs the camera task on its default record, as the navigation tools do.
  bool CameraOp(int operation, int viewType = 0)
  {
    auto* record = dynamic_cast<twTaskDataCameraOp*>(twApi_GetDefaultTaskData(0));
    if (!record)
      return false;
    record->opCode = operation;
    record->viewType = viewType;
    return twApi_OnTaskRequest(0, record, 1) == 1;
  }

  bool ImportBlock(const twVec3f& lo, const twVec3f& hi)
  {
    char pattern[] = "/tmp/twViewingXXXXXX";
    if (!mkdtemp(pattern))
      return false;
    scratch_ = pattern;
    const fs::path file = scratch_ / "block.stl";
    WriteBlock(file, lo, hi);
    return ApiHost::Import(file);
  }

  twApp* app_ = nullptr;
  twCamera* camera_ = nullptr;
  fs::path scratch_;
};

TEST_F(ViewingTest, TheEmptySceneShowsTheGradientOrTheFlatBackgroundOfTheFlags)
{
  // The floor grid would cross the background: the picking record leaves
  // the depth cleared, so the grid shows in front of it.
  twApi_SetBooleanFlag(0x1014B, 0);
  Redraw();
  SaveFrame("empty-gradient");
  const Rgb bottom = Bytes(app_->GetVec3fFlag(0x60001)), top = Bytes(app_->GetVec3fFlag(0x60002));
  for (const int x : {0, kWidth / 2, kWidth - 1}) {
    EXPECT_TRUE(Near(ReadPixel(x, 0), bottom, 1)) << "bottom row, x " << x;
    EXPECT_TRUE(Near(ReadPixel(x, kHeight - 1), top, 1)) << "top row, x " << x;
  }
  // Half way up, half way between.
  Rgb middle;
  for (int c = 0; c < 3; ++c)
    middle[c] = (bottom[c] + top[c]) / 2;
  EXPECT_TRUE(Near(ReadPixel(kWidth / 2, kHeight / 2), middle, 2));

  twApi_SetLongFlag(0x20073, 0);
  Redraw();
  const Rgb flat = Bytes(app_->GetVec3fFlag(0x60000));
  for (const auto& [x, y] : {std::pair{0, 0}, {kWidth / 2, kHeight / 2}, {kWidth - 1, kHeight - 1}})
    EXPECT_TRUE(Near(ReadPixel(x, y), flat, 0)) << x << ", " << y;
}

TEST_F(ViewingTest, TheRightPanelShowsItsLinesByTheirIndex)
{
  twApi_SetLongFlag(0x20073, 0);
  // The bare background around the panel, without the floor grid.
  twApi_SetBooleanFlag(0x1014B, 0);
  twApi_SetBooleanFlag(0x10159, 1);
  twApi_SetStringFlag(0x51000, L"Scan 1");
  twApi_SetStringFlag(0x51002, L"Scan 3");
  Redraw();
  SaveFrame("right-panel");
  const Rgb flat = Bytes(app_->GetVec3fFlag(0x60000));
  // White text pixels in a band of rows: the glyphs stand on the line's
  // base row and reach about ten rows up.
  const auto whiteIn = [](int baseRow) {
    int white = 0;
    for (int y = baseRow; y < baseRow + 10; ++y)
      for (int x = kWidth - 200; x < kWidth - 100; ++x)
        white += ReadPixel(x, y) == Rgb{255, 255, 255};
    return white;
  };
  EXPECT_GT(whiteIn(kHeight - 25), 10) << "line 0";
  EXPECT_EQ(whiteIn(kHeight - 40), 0) << "line 1 is a gap";
  EXPECT_GT(whiteIn(kHeight - 55), 10) << "line 2";
  // The black box is sized for the two lines that are set.
  EXPECT_EQ(ReadPixel(kWidth - 100, kHeight - 20), (Rgb{0, 0, 0}));
  EXPECT_EQ(ReadPixel(kWidth - 100, kHeight - 41), (Rgb{0, 0, 0}));
  EXPECT_EQ(ReadPixel(kWidth - 100, kHeight - 47), flat) << "below the box";
  EXPECT_EQ(ReadPixel(kWidth - 300, kHeight - 20), flat) << "left of the box";
}

TEST_F(ViewingTest, FittingAnImportedBlockFramesItInEveryViewType)
{
  const twVec3f lo(5, 5, 5), hi(15, 9, 7);
  ASSERT_TRUE(ImportBlock(lo, hi));
  ASSERT_TRUE(CameraOp(16));
  Redraw();
  SaveFrame("fit-perspective");
  EXPECT_FALSE(camera_->IsFitRequested());

  // Perspective: the box centre in the middle of the view and its outline
  // about the view's height.
  const twVec3d centre((lo.x + hi.x) / 2.0, (lo.y + hi.y) / 2.0, (lo.z + hi.z) / 2.0);
  const twVec3d middle = ApiHost::Project(centre);
  EXPECT_NEAR(middle.x, kWidth / 2.0, 1.0);
  EXPECT_NEAR(middle.y, kHeight / 2.0, 1.0);
  const auto corners = [&] {
    std::array<twVec3d, 8> windowCorners;
    for (int i = 0; i < 8; ++i)
      windowCorners[i] = ApiHost::Project({(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
    return windowCorners;
  };
  double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
  for (const twVec3d& w : corners()) {
    xmin = std::min(xmin, w.x), xmax = std::max(xmax, w.x);
    ymin = std::min(ymin, w.y), ymax = std::max(ymax, w.y);
  }
  const double extent = std::max((xmax - xmin) / kWidth, (ymax - ymin) / kHeight);
  EXPECT_GE(extent, 0.7);
  EXPECT_LE(extent, 1.3);

  // Orthographic, top, front and left: every corner inside the viewport.
  for (const int type : {1, 2, 4, 6}) {
    SCOPED_TRACE("view type " + std::to_string(type));
    ASSERT_TRUE(CameraOp(26, type));
    EXPECT_TRUE(camera_->IsFitRequested());
    Redraw();
    SaveFrame("fit-type-" + std::to_string(type));
    EXPECT_EQ(camera_->GetViewType(), type);
    for (const twVec3d& w : corners()) {
      EXPECT_GE(w.x, 0.0);
      EXPECT_LE(w.x, kWidth);
      EXPECT_GE(w.y, 0.0);
      EXPECT_LE(w.y, kHeight);
      EXPECT_GE(w.z, 0.0) << "inside the depth range";
      EXPECT_LE(w.z, 1.0) << "inside the depth range";
    }
  }
}

// The camera's pick ray through the window position of a scene point runs
// through the point, in every kind of frame.
TEST_F(ViewingTest, TheRayThroughAPointsPixelMeetsThePoint)
{
  ASSERT_TRUE(ImportBlock({-2, -1, -3}, {2, 1, 3}));
  ASSERT_TRUE(CameraOp(16));
  const twVec3d points[] = {{0, 0, 0}, {1.5, -0.5, 2.0}, {-2, 1, -3}};
  const auto check = [&](const char* frame) {
    Redraw();
    for (const twVec3d& p : points) {
      const twVec3d w = ApiHost::Project(p);
      const twLine3d ray = camera_->Unproject(static_cast<float>(w.x), static_cast<float>(w.y));
      const twVec3d foot = ray.origin + ray.direction * (p - ray.origin).Dot(ray.direction);
      // Window positions pass through floats: a thousandth of the scene.
      EXPECT_LT((foot - p).Length(), 1e-3) << frame << " at " << p.x << ", " << p.y << ", " << p.z;
    }
  };
  check("perspective");
  ASSERT_TRUE(CameraOp(26, 1));
  check("orthographic");
  ASSERT_TRUE(CameraOp(26, 4));
  check("front");

  // A frame with a viewport of its own: the ray follows that viewport.
  twDisplayMgr* display = app_->GetDisplayMgr();
  twShaderDataFrameSetup* setup = nullptr;
  for (twShaderData* record : *display->GetPassList(display->GetRedrawMode()))
    if (auto* found = dynamic_cast<twShaderDataFrameSetup*>(record))
      setup = found;
  ASSERT_NE(setup, nullptr);
  setup->ownViewport = true;
  setup->viewportX = 40;
  setup->viewportY = 30;
  setup->viewportWidth = 160;
  setup->viewportHeight = 100;
  ASSERT_TRUE(CameraOp(26, 0));
  check("own viewport");
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 40);
  EXPECT_EQ(viewport[2], 160);
  setup->ownViewport = false;
  Redraw();
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 0) << "the next ordinary frame gives the whole view back";
  EXPECT_EQ(viewport[2], kWidth);
}

}  // namespace
