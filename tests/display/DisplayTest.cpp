// The display path as a host drives it, headless: the real kernel with the
// twBasic module (contexts) and a test module (stub cameras, test shaders)
// copied into a scratch plug-in root; views are offscreen.  Each test runs
// in a process of its own.

#include "DisplayHost.h"
#include "TestView.h"
#include "twAppImpl.h"
#include "twCamera.h"
#include "twDisplayMgrImpl.h"
#include "twGLContext.h"
#include "twImage.h"
#include "twNeutralImage.h"
#include "twShaderAdaptor.h"
#include "twShaderData.h"
#include "twShaderDataClearColor.h"
#include "twShaderDataContext.h"
#include "twShaderDataFrameSetup.h"
#include "twShaderDataTriMeshVisible.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <future>
#include <thread>
#include <vector>

namespace {

using test_view::kBackground;
using test_view::kGreen;

// The back buffer, where a frame lands before its swap.
Pixel ReadBackPixel(int x, int y)
{
  unsigned char rgba[4] = {0, 0, 0, 0};
  glReadBuffer(GL_BACK);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return {rgba[0], rgba[1], rgba[2]};
}

class TestImage : public twNeutralImage {
public:
  TestImage(int width, int height, int channels)
      : width_(width), height_(height), channels_(channels), pixels_(width * height * channels, 200)
  {
  }
  unsigned char* GetPixels() override { return pixels_.data(); }
  void SetMask(int) override {}
  int GetMask() override { return -1; }
  int GetWidth() override { return width_; }
  int GetHeight() override { return height_; }
  int GetChannels() override { return channels_; }

private:
  int width_, height_, channels_;
  std::vector<unsigned char> pixels_;
};

class DisplayTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    host_ = std::make_unique<DisplayHost>();
    app_ = &host_->app();
    display_ = host_->display();
  }
  void TearDown() override { host_.reset(); }

  bool Open(int view) { return host_->Open(view, nullptr, 0); }
  std::string Journal() { return host_->Journal(); }

  std::unique_ptr<DisplayHost> host_;
  twAppImpl* app_ = nullptr;
  twDisplayMgrImpl* display_ = nullptr;
};

TEST_F(DisplayTest, AnOffscreenViewDrawsTheBackgroundAndTheTriangle)
{
  ASSERT_TRUE(host_->started());
  ASSERT_NE(display_, nullptr);
  EXPECT_NE(host_->startOutput().find("Get Camera: " + host_->root() + "/Plugins/twBasic.so\n"), std::string::npos);
  EXPECT_EQ(display_->GetRedrawMode(), -1);
  ASSERT_TRUE(Open(0));
  for (const char* line : {"OpenGL Render\n", "Build Date  ", "Verder name ", "Version ", "Driver Name ", "Extensions "})
    EXPECT_NE(host_->openOutput().find(line), std::string::npos) << line << " missing in\n" << host_->openOutput();
  EXPECT_EQ(display_->GetRedrawMode(), 0x10000004);
  EXPECT_EQ(display_->GetActiveView(), 0);
  EXPECT_TRUE(display_->HasPendingWork());
  const twShaderDataContext* view = display_->GetViewInfo(0);
  ASSERT_NE(view->renderContext, nullptr);
  EXPECT_EQ(view->width, 640);
  EXPECT_EQ(view->height, 480);
  EXPECT_TRUE(display_->IsViewVisible(0));
  // The context made the view its size already: the camera is not told.
  EXPECT_EQ(Journal(), "");
  twCamera* camera = display_->GetCamera(0);
  camera->SetViewportReset(false);

  EXPECT_TRUE(display_->Redraw(0));
  // Only the registered shaders of the pass draw, in the pass's order.
  EXPECT_EQ(Journal(), "9:51,102,153 mesh swap ");
  EXPECT_EQ(ReadBackPixel(2, 2), kBackground);
  EXPECT_EQ(ReadBackPixel(320, 240), kGreen);

  // The host's size reaches the offscreen surface.
  // The resize suspends and resumes the idle tool, which takes its own pass
  // back: the pass of the whole scene, with its three mesh records.
  EXPECT_TRUE(display_->OnResize(0, 200, 100));
  EXPECT_TRUE(camera->IsViewportReset()) << "the camera is told of the new size";
  EXPECT_EQ(display_->GetRedrawMode(), 0x10000);
  EXPECT_TRUE(display_->Redraw(0));
  EXPECT_EQ(Journal(), "9:51,102,153 mesh mesh mesh swap ");
  EXPECT_EQ(ReadBackPixel(199, 99), kBackground);
  EXPECT_EQ(ReadBackPixel(100, 50), kGreen);
}

TEST_F(DisplayTest, DisabledRecordsUnknownShadersAndLightDrawingAreSkipped)
{
  ASSERT_TRUE(Open(1));
  Journal();
  twShaderData* mesh = nullptr;
  for (twShaderData* record : *display_->GetPassList(0x10000004))
    if (record->shaderId == 0x30001)
      mesh = record;
  ASSERT_NE(mesh, nullptr);

  mesh->enabled = false;
  display_->Redraw(0);
  EXPECT_EQ(Journal(), "9:51,102,153 swap ");
  EXPECT_EQ(ReadBackPixel(320, 240), kBackground);
  mesh->enabled = true;

  // Light drawing in view 1 leaves out what is not needed for it; the
  // clear and the swap are.
  app_->SetBooleanFlag(0x1015D, true, false);
  display_->Redraw(0);
  EXPECT_EQ(Journal(), "9:51,102,153 swap ");
  app_->SetBooleanFlag(0x1015D, false, false);

  // A throwing shader costs only its own step.
  display_->SetRedrawMode(0x10000002);
  display_->Redraw(0);
  EXPECT_EQ(Journal(), "9:51,102,153 throw swap ");
}

TEST_F(DisplayTest, QueuedRedrawsAreServedOnePerTimerCall)
{
  ASSERT_TRUE(Open(0));
  ASSERT_TRUE(Open(1));
  display_->ActivateContext(0, nullptr);
  ASSERT_TRUE(display_->Redraw(0));
  Journal();

  EXPECT_FALSE(display_->HasPendingRedraw(0));
  EXPECT_TRUE(display_->Redraw(-2));
  EXPECT_TRUE(display_->Redraw(-2));
  EXPECT_EQ(Journal(), "") << "-2 only queues";
  EXPECT_TRUE(display_->HasPendingRedraw(0));

  display_->OnTimer(0);
  EXPECT_EQ(Journal(), "9:51,102,153 mesh swap ");
  display_->OnTimer(0);
  EXPECT_EQ(Journal(), "9:51,102,153 mesh swap ");
  EXPECT_FALSE(display_->HasPendingRedraw(0));
  display_->OnTimer(0);
  EXPECT_EQ(Journal(), "") << "nothing left to draw";

  // -1 draws the active view at once and queues the other visible views.
  EXPECT_TRUE(display_->Redraw(-1));
  EXPECT_EQ(Journal(), "9:51,102,153 mesh swap ");
  EXPECT_FALSE(display_->HasPendingRedraw(0));
  display_->ActivateContext(1, nullptr);
  display_->OnTimer(1);
  EXPECT_EQ(Journal(), "9:51,102,153 mesh swap ");
  display_->ActivateContext(0, nullptr);

  // -5 refits every camera and marks the served view's camera changed.
  for (int view = 0; view < 4; ++view)
    display_->GetCamera(view)->SetFitRequest(false);
  EXPECT_TRUE(display_->Redraw(-5));
  for (int view = 0; view < 4; ++view)
    EXPECT_TRUE(display_->GetCamera(view)->IsFitRequested()) << view;
  twCamera* camera = display_->GetCamera(0);
  camera->SetChanged(false);
  display_->OnTimer(0);
  EXPECT_TRUE(camera->IsChanged());
  EXPECT_EQ(Journal(), "9:51,102,153 mesh swap ");
  // Resuming the idle tool after that draw took its own pass back (the
  // whole scene, three mesh records) and queued a redraw of it.
  EXPECT_EQ(display_->GetRedrawMode(), 0x10000);
  display_->OnTimer(0);
  EXPECT_EQ(Journal(), "9:51,102,153 mesh mesh mesh swap ");

  // A lock held by another thread makes the timer skip; the request waits.
  display_->ResetRedraw(0);
  std::promise<void> locked, done;
  std::thread holder([&] {
    app_->LockBlock();
    locked.set_value();
    done.get_future().wait();
    app_->Unlock();
  });
  locked.get_future().wait();
  display_->OnTimer(0);
  EXPECT_EQ(Journal(), "");
  EXPECT_TRUE(display_->HasPendingRedraw(0));
  done.set_value();
  holder.join();
  display_->OnTimer(0);
  EXPECT_EQ(Journal(), "9:51,102,153 mesh mesh mesh swap ");
  EXPECT_FALSE(display_->HasPendingRedraw(0));
}

TEST_F(DisplayTest, TheStatusTextAndTheEmptyScenePass)
{
  ASSERT_TRUE(Open(0));
  Journal();
  // The status text follows every frame while its flag is set.
  app_->SetBooleanFlag(0x1014C, true, false);
  display_->Redraw(0);
  EXPECT_EQ(Journal(), "9:51,102,153 mesh swap status ");
  // With nothing to draw the timer still refreshes the status text.
  display_->OnTimer(0);
  EXPECT_EQ(Journal(), "status ");
  app_->SetBooleanFlag(0x1014C, false, false);

  // Pass -1 is drawn as a copy of the empty-scene pass.
  display_->SetRedrawMode(-1);
  display_->Redraw(0);
  EXPECT_EQ(Journal(), "9:51,102,153 swap ");
  EXPECT_EQ(display_->GetPassList(-1)->size(), display_->GetPassList(0x10000001)->size());
}

TEST_F(DisplayTest, ClosingOneViewLeavesTheOtherDrawing)
{
  ASSERT_TRUE(Open(0));
  ASSERT_TRUE(Open(1));
  EXPECT_TRUE(display_->CloseDisplay(0));
  EXPECT_EQ(display_->GetActiveView(), -1);
  EXPECT_EQ(display_->GetViewInfo(0)->renderContext, nullptr);
  EXPECT_EQ(display_->GetViewInfo(0)->width, -1);
  EXPECT_FALSE(display_->IsViewVisible(0));

  display_->ActivateContext(1, nullptr);
  EXPECT_EQ(display_->GetActiveView(), 1);
  Journal();
  EXPECT_TRUE(display_->Redraw(0));
  EXPECT_EQ(Journal(), "9:51,102,153 mesh swap ");
  EXPECT_EQ(ReadBackPixel(320, 240), kGreen);
}

TEST_F(DisplayTest, PrintingRestoresTheBackgroundFlagsAndTheViewSize)
{
  EXPECT_FALSE(display_->PrintDisplay(0, 1, 2, 300, 200)) << "no active view";
  ASSERT_TRUE(Open(0));
  app_->SetBooleanFlag(0x1011F, true, false);
  app_->SetLongFlag(0x20073, 1, false);
  Journal();

  for (const bool setupFails : {false, true}) {
    host_->SetFrameSetupThrows(setupFails);
    testing::internal::CaptureStdout();
    EXPECT_EQ(display_->PrintDisplay(0, 1, 2, 300, 200), !setupFails);
    const std::string out = testing::internal::GetCapturedStdout();
    if (setupFails) {
      EXPECT_EQ(out, "Frame Setup Draw() for printer setup failed\n");
      EXPECT_EQ(Journal(), "print:300x200,1,2,view 300x200 ");
    } else {
      // White paper; the print pass has no swap, and a throwing shader does
      // not end it early.
      EXPECT_EQ(Journal(), "print:300x200,1,2,view 300x200 9:255,255,255 throw ");
    }
    EXPECT_TRUE(app_->GetBooleanFlag(0x1011F));
    EXPECT_EQ(app_->GetLongFlag(0x20073), 1);
    const twVec3f background = app_->GetVec3fFlag(0x60000);
    EXPECT_FLOAT_EQ(background.x, 0.2f);
    EXPECT_FLOAT_EQ(background.z, 0.6f);
    EXPECT_EQ(display_->GetActiveViewWidth(), 640);
    EXPECT_EQ(display_->GetActiveViewHeight(), 480);
  }
}

TEST_F(DisplayTest, TexturesForThreeAndFourChannelsAndTheirDeferredDeletion)
{
  ASSERT_TRUE(Open(0));
  const struct {
    int channels;
    bool tiled;
    GLenum target;
    GLint format;
  } cases[] = {
      {3, true, GL_TEXTURE_2D, GL_RGB},
      {4, true, GL_TEXTURE_2D, GL_RGBA},
      {3, false, 0x84F5, GL_RGB8},
      {4, false, 0x84F5, GL_RGBA8},
  };
  for (const auto& c : cases) {
    TestImage image(3, 2, c.channels);
    const uint32_t name = display_->CreateTexture(&image, 0, c.tiled);
    ASSERT_TRUE(display_->IsTexture(name, 0));
    GLint width = 0, format = 0;
    glBindTexture(c.target, name);
    glGetTexLevelParameteriv(c.target, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(c.target, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    // Mipmaps are built from a power-of-two copy.
    EXPECT_EQ(width, c.tiled ? 4 : 3) << c.channels << " " << c.tiled;
    if (!c.tiled) {
      EXPECT_EQ(format, c.format);
    }

    EXPECT_TRUE(display_->DeleteTexture(0, name));
    EXPECT_TRUE(display_->IsTexture(name, 0)) << "deletion waits for the timer";
    display_->OnTimer(0);
    EXPECT_FALSE(display_->IsTexture(name, 0));
  }
}

TEST_F(DisplayTest, CamerasBeyondFourAreLeftOutAndTheRestGetTheStandardViews)
{
  // The test module's five stub cameras count their resets.
  host_ = std::make_unique<DisplayHost>(DisplayHost::kStubCameras);
  display_ = host_->display();
  EXPECT_NE(host_->startOutput().find("Get Camera: " + host_->root() + "/Plugins/twAStubDisplay.so\n"),
            std::string::npos);
  EXPECT_EQ(display_->GetNumViews(), 4);
  const int types[] = {0, 2, 6, 4};
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(display_->GetCamera(i), nullptr);
    EXPECT_EQ(display_->GetCamera(i)->GetBaseViewType(), types[i]);
    EXPECT_EQ(host_->CameraResets(i), 2);
  }
  EXPECT_EQ(display_->GetCamera(4), nullptr);
  EXPECT_EQ(host_->CameraResets(4), 0);

  // Saved states come back per camera and go with DeleteState or Clear.
  EXPECT_EQ(display_->SaveState(7), 7);
  display_->GetCamera(1)->SetViewType(5);
  display_->SetState(7);
  EXPECT_EQ(display_->GetCamera(1)->GetViewType(), 2);
  display_->GetCamera(1)->SetViewType(5);
  display_->DeleteState(7);
  display_->SetState(7);
  EXPECT_EQ(display_->GetCamera(1)->GetViewType(), 5);

  display_->GetCamera(2)->SetFitRequest(false);
  display_->InvalidateCameras(2);
  EXPECT_TRUE(display_->GetCamera(2)->IsFitRequested());
  display_->InvalidateCameras(9);  // out of range: nothing
}

TEST_F(DisplayTest, WithoutAnActiveViewEverythingAnswersNeutrally)
{
  EXPECT_EQ(display_->GetActiveView(), -1);
  EXPECT_EQ(display_->GetActiveViewWidth(), 0);
  EXPECT_EQ(display_->GetActiveViewHeight(), 0);
  EXPECT_EQ(display_->GetActiveViewInfo(), nullptr);
  EXPECT_EQ(display_->GetActiveCamera(), nullptr);
  EXPECT_FALSE(display_->IsViewVisible(-1));
  EXPECT_FALSE(display_->Redraw(0));
  EXPECT_FALSE(display_->Redraw(-2));
  display_->OnTimer(-1);
  display_->OnTimer(0);
  display_->ActivateContext(0, nullptr);
  EXPECT_FALSE(display_->OpenDisplay(nullptr, 0, 7, -3));
  EXPECT_FALSE(display_->OpenDisplay(nullptr, 0, -1, -3));
  EXPECT_EQ(display_->GetViewInfo(4), nullptr);
  EXPECT_FALSE(display_->HasPendingWork());
}

TEST_F(DisplayTest, AResizeToTheSameSizeOnlyShowsAndAZeroSizeHides)
{
  ASSERT_TRUE(Open(0));
  Journal();
  display_->GetCamera(0)->SetViewportReset(false);
  display_->OnShow(0, false);
  EXPECT_FALSE(display_->IsViewVisible(0));
  EXPECT_TRUE(display_->OnResize(0, 640, 480));
  EXPECT_TRUE(display_->IsViewVisible(0));
  EXPECT_FALSE(display_->GetCamera(0)->IsViewportReset()) << "the camera hears of sizes that changed only";
  EXPECT_TRUE(display_->OnResize(0, 0, 480));
  EXPECT_FALSE(display_->IsViewVisible(0));
  EXPECT_FALSE(display_->Redraw(0));
  EXPECT_EQ(display_->GetNumVisibleViews(), 0);
}
}  // namespace
