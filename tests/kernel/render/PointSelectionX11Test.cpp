// Selection updates of a point cloud on a real X11 window under Xvfb (ctest
// starts it through xvfb-run): the selection update shader (0x20005), which
// tools call directly with no record, and the default point shader's
// update-only record each paint the points whose selection changed onto
// the shown picture, without a frame.  The window must show what an
// offscreen view of the same scene shows after the same paint, pixel for
// pixel: the changed points repainted, everything else as the frame left it.

#include "RenderHost.h"
#include "X11Window.h"
#include "twComplexObject.h"
#include "twDisplayMgr.h"
#include "twPointSet.h"
#include "twShader.h"
#include "twShaderDataContext.h"
#include "twShaderDataPointCloud.h"
#include "twViewFlags.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = RenderHost::kWidth, kHeight = RenderHost::kHeight;
constexpr int kWindowView = 0, kOffscreenView = 1;
constexpr int kSelectionUpdateShader = 0x20005;

class PointSelectionX11Test : public ::testing::Test {
protected:
  void SetUp() override
  {
    if (!X11Window::Connection())
      GTEST_SKIP() << "no X server (run under xvfb-run)";
    window_ = std::make_unique<X11Window>(kWidth, kHeight, 0, 0, 0xFF00FF);
    host_ = std::make_unique<RenderHost>(std::vector<std::string>{}, false);
    ASSERT_TRUE(host_->started());
    ASSERT_TRUE(host_->OpenWindowView(kWindowView, window_->device(), window_->id()));
    ASSERT_TRUE(host_->OpenView(kOffscreenView));
    // Ten points a row, unlit, white in the plain colour mode.
    std::vector<twVec3f> positions;
    for (int i = 0; i < 10; ++i)
      positions.push_back(RenderHost::PixelCentre(40 + 12 * i, 80));
    cloud_ = host_->AddCloud(0, positions);
    host_->app().SetLongFlag(twViewFlag::kMeshColourMode, 0, false);
    host_->app().SetFloatFlag(twViewFlag::kPointSize, 3.0f, false);
  }

  void TearDown() override
  {
    host_.reset();
    window_.reset();
  }

  // The window's picture as the X server holds it.
  Picture Shown() { return window_->Shown(kWidth, kHeight); }

  // What the offscreen view shows, read outside any frame.
  Picture Offscreen()
  {
    host_->display()->ActivateContext(kOffscreenView, nullptr);
    return RenderHost::Shown();
  }

  // The selection update shader as a tool calls it, in a view.
  void CallUpdateShader(int view)
  {
    twShader* shader = host_->display()->GetShader(kSelectionUpdateShader);
    ASSERT_NE(shader, nullptr);
    host_->display()->ActivateContext(view, view == kWindowView ? window_->device() : nullptr);
    shader->Draw(nullptr, 0);
  }

  uint32_t FramesShown(int view) { return host_->display()->GetViewInfo(view)->frameSerial; }

  static GLint DrawBuffer()
  {
    GLint buffer = 0;
    glGetIntegerv(GL_DRAW_BUFFER, &buffer);
    return buffer;
  }

  // Points 2 and 3 selected, no change pending: what the frame shows.
  void Select(const std::vector<int>& selected)
  {
    cloud_->ClearElementSelection();
    for (const int i : selected)
      cloud_->SelectElement(i, false);
    cloud_->ClearSelectionChanges();
  }
  // The change the paints show: point 2 released, points 5 and 6 taken.
  void Change()
  {
    cloud_->DeselectElement(2);
    cloud_->SelectElement(5, false);
    cloud_->SelectElement(6, false);
  }

  Pixel At(const Picture& picture, int point) { return picture.At(40 + 12 * point, 80); }

  std::unique_ptr<X11Window> window_;
  std::unique_ptr<RenderHost> host_;
  twPointSet* cloud_ = nullptr;
};

TEST_F(PointSelectionX11Test, SelectionChangesArePaintedOntoTheShownPictureWithoutAFrame)
{
  const Pixel white{255, 255, 255}, red{255, 0, 0}, grey{102, 102, 102};
  struct Row {
    const char* name;
    // Paints the pending change in a view; true when the paint forgets it.
    std::function<void(int view)> paint;
    bool forgets;
    Pixel released;
  };
  twShaderDataPointCloud update;
  update.updateSelectionOnly = 1;
  const std::vector<Row> rows = {
      {"selection update shader", [&](int view) { CallUpdateShader(view); }, true, grey},
      {"default shader's update record", [&](int view) { host_->Records(view, {&update}, false); }, false, white},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Select({2, 3});
    twShaderDataPointCloud shade;
    const Picture offscreenFrame = host_->Frame(kOffscreenView, shade);
    host_->Frame(kWindowView, shade);
    const Picture frame = Shown();
    ASSERT_EQ(frame.Differences(offscreenFrame), 0) << "the frame itself";
    ASSERT_EQ(At(frame, 2), red);
    ASSERT_EQ(At(frame, 5), white);
    const uint32_t framesShown = FramesShown(kWindowView);

    Change();
    row.paint(kOffscreenView);
    const Picture expected = Offscreen();
    if (row.forgets) {
      // The paint forgot the change: the same change again for the window.
      Select({2, 3});
      Change();
    }
    row.paint(kWindowView);
    const Picture shown = Shown();
    frame.Keep(std::string("x11 points ") + row.name + " before");
    shown.Keep(std::string("x11 points ") + row.name);

    EXPECT_EQ(At(expected, 2), row.released);
    EXPECT_EQ(At(expected, 5), red);
    EXPECT_EQ(At(expected, 6), red);
    EXPECT_EQ(At(expected, 3), red) << "unchanged";
    EXPECT_EQ(At(expected, 4), white) << "unchanged";
    EXPECT_GT(expected.Differences(frame), 8) << "the paint shows";
    EXPECT_EQ(shown.Differences(expected), 0) << "the window shows the paint on the frame";
    EXPECT_EQ(FramesShown(kWindowView), framesShown) << "no frame came in between";
    EXPECT_EQ(DrawBuffer(), GL_BACK);

    if (row.forgets) {
      // Nothing is left to paint: a second call changes nothing shown.
      CallUpdateShader(kWindowView);
      EXPECT_EQ(Shown().Differences(shown), 0) << "a second call paints nothing";
      // A release alone is forgotten too: painted grey once, not again
      // onto the next frame.
      cloud_->DeselectElement(3);
      CallUpdateShader(kWindowView);
      EXPECT_EQ(At(Shown(), 3), grey);
      host_->Frame(kWindowView, shade);
      const Picture next = Shown();
      ASSERT_EQ(At(next, 3), white);
      CallUpdateShader(kWindowView);
      EXPECT_EQ(Shown().Differences(next), 0) << "the release is not painted again";
    }
    cloud_->ClearSelectionChanges();
  }
}

}  // namespace
