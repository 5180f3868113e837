// The default mesh shader's drawing onto the shown picture (selection
// updates, selection boxes, holes) on a real X11 window under Xvfb (ctest
// starts it through xvfb-run).  A window has no front buffer to draw into:
// the overlay is drawn over the kept copy of the last frame and swapped, and
// that swap must be the only one, or the window would show a back buffer of
// no frame.  The window must end up showing what an offscreen view of the
// same scene shows after the same record, pixel for pixel.

#include "RenderHost.h"
#include "RenderScenes.h"
#include "X11Window.h"
#include "twDisplayMgr.h"
#include "twObjectMgrAdaptor.h"
#include "twShaderDataContext.h"
#include "twShaderDataTriMeshVisible.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twViewFlags.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace twViewFlag;

constexpr int kWidth = RenderHost::kWidth, kHeight = RenderHost::kHeight;
constexpr int kWindowView = 0, kOffscreenView = 1;

class DefaultMeshShaderX11Test : public ::testing::Test {
protected:
  void SetUp() override
  {
    if (!X11Window::Connection())
      GTEST_SKIP() << "no X server (run under xvfb-run)";
    window_ = std::make_unique<X11Window>(kWidth, kHeight, 0, 0, 0xFF00FF);
    host_ = std::make_unique<RenderHost>();
    ASSERT_TRUE(host_->started());
    ASSERT_TRUE(host_->OpenWindowView(kWindowView, window_->device(), window_->id()));
    ASSERT_TRUE(host_->OpenView(kOffscreenView));
    RenderScenes::Grid(*host_);
  }

  void TearDown() override
  {
    host_.reset();
    window_.reset();
  }

  // The window's picture as the X server holds it.
  Picture Shown() { return window_->Shown(kWidth, kHeight); }

  uint32_t FramesShown(int view) { return host_->display()->GetViewInfo(view)->frameSerial; }

  std::unique_ptr<X11Window> window_;
  std::unique_ptr<RenderHost> host_;
};

TEST_F(DefaultMeshShaderX11Test, FrontBufferPassesLandOnTheShownPictureWithoutAFrame)
{
  twAppImpl& app = host_->app();
  twSurfaceMgr* meshes = host_->meshes();
  twTriSet* faces = RenderScenes::Mesh(*host_)->GetTriSet();
  auto* adaptor = dynamic_cast<twObjectMgrAdaptor*>(meshes);
  ASSERT_NE(adaptor, nullptr);
  const auto selectFace = [&] { faces->SelectElement(5, false); };

  // Each change is made after the frame, so that only the record shows it.
  struct Row {
    const char* name;
    int style;
    bool countsDown;
    std::function<void()> change;
  };
  const std::vector<Row> rows = {
      {"selection boxes", 2, false,
       [&] {
         meshes->SelectObject(0, false);
         adaptor->SelectedList().clear();
       }},
      {"face selection update", 3, true, selectFace},
      {"holes", 4, false, [&] { app.SetBooleanFlag(kMeshHolesShown, true, false); }},
      {"wire selection update", 5, true, [&] { app.SetBooleanFlag(kMeshWire, true, false); }},
      {"selection change", 7, true, selectFace},
      {"selection change writing depth", 8, true, selectFace},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    meshes->ClearSelection();
    faces->ClearElementSelection();
    faces->ClearSelectionChanges();
    app.SetBooleanFlag(kMeshHolesShown, false, false);
    app.SetBooleanFlag(kMeshWire, false, false);
    // A mode whose selection changes show in the selection colour.
    app.SetLongFlag(kMeshColourMode, 5, false);

    twShaderDataTriMeshVisible shade;
    const Picture offscreenFrame = host_->Frame(kOffscreenView, shade);
    host_->Frame(kWindowView, shade);
    const Picture frame = Shown();
    frame.Keep(std::string("x11 ") + row.name + " before");
    ASSERT_EQ(frame.Differences(offscreenFrame), 0) << "the frame itself";
    const uint32_t framesShown = FramesShown(kWindowView);

    row.change();
    twShaderDataTriMeshVisible overlay;
    overlay.renderStyle = row.style;
    // One change shown in two views: the selection updates count down, and
    // the second forgets the change.
    overlay.param = 2;
    const Picture expected = host_->Records(kOffscreenView, {&overlay}, false);
    host_->Records(kWindowView, {&overlay}, false);
    const Picture shown = Shown();
    shown.Keep(std::string("x11 ") + row.name);

    EXPECT_GT(expected.Differences(frame), 20) << "the record draws something";
    // A swap of the shader's own, or a frame's, would show a back buffer
    // that holds no overlay.
    EXPECT_EQ(shown.Differences(expected), 0) << "the window shows the overlay on the frame";
    EXPECT_EQ(FramesShown(kWindowView), framesShown) << "no frame came in between";
    EXPECT_EQ(overlay.param, row.countsDown ? 0 : 2);
    GLint drawBuffer = 0;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    EXPECT_EQ(drawBuffer, GL_BACK);
  }
}

}  // namespace
