// The task command library on the real kernel: libtwTaskApi.so and
// libtwAppCore.so as a host links them, over a scratch plug-in root that
// holds the real twBasic (the camera task and the cameras), twKernel (the
// meshes) and the STL reader, with one offscreen view.  ctest runs every
// test in a process of its own, so each starts a fresh kernel.

#include "twApi.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDisplayMgr.h"
#include "twImportExportData.h"
#include "twTaskApi.h"
#include "twTaskDataCameraOp.h"
#include "twVec3.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

// From a C translation unit.
extern "C" bool TaskApiFromC_FrameAllViews(void);
extern "C" bool TaskApiFromC_EyeToScanCenter(float* xyz);

namespace {

constexpr int kWidth = 320, kHeight = 240;

twVec3d Vec(const double* p) { return {p[0], p[1], p[2]}; }

class TaskApiKernelTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/twTaskApiXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    // The kernel recognises its root by a kernel library in it.
    std::ofstream(root_ / "libtwAppCore.so") << "x";
    fs::create_directory(root_ / "Plugins");
    fs::create_directory(root_ / "FileIO");
    fs::copy_file(TW_BASIC_PLUGIN, root_ / "Plugins/twBasic.so");
    fs::copy_file(TW_KERNEL_PLUGIN, root_ / "Plugins/twKernel.so");
    fs::copy_file(TW_STL_PLUGIN, root_ / "FileIO/twStlFileIO.so");

    twApi_SetUnicodePluginPath(root_.wstring().c_str());
    testing::internal::CaptureStdout();
    const int started = twApi_Initialize(999);
    const int opened = started ? twApi_OpenDisplay(0, nullptr, 0, -2) : 0;
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(started, 1);
    ASSERT_EQ(opened, 1);
    ASSERT_EQ(twApi_OnResize(0, kWidth, kHeight), 1);
    twApp* app = twApi_GetApp(999);
    ASSERT_NE(app, nullptr);
    display_ = app->GetDisplayMgr();
    camera_ = display_->GetCamera(0);
    ASSERT_NE(camera_, nullptr);
    Redraw();
  }

  void TearDown() override
  {
    twApi_CloseDisplay(0);
    fs::remove_all(root_);
  }

  void Redraw()
  {
    ASSERT_EQ(twApi_ActivateContext(0, nullptr), 1);
    ASSERT_EQ(twApi_OnRedraw(0), 1);
  }

  // Two triangles spanning the box (5, 5, 5) - (15, 9, 7), as ASCII STL.
  bool ImportSlab()
  {
    const fs::path file = root_ / "slab.stl";
    std::ofstream(file) << "solid slab\n"
                           "facet normal 0 0 1\nouter loop\nvertex 5 5 5\nvertex 15 5 5\nvertex 15 9 7\nendloop\nendfacet\n"
                           "facet normal 0 0 1\nouter loop\nvertex 5 5 5\nvertex 15 9 7\nvertex 5 9 7\nendloop\nendfacet\n"
                           "endsolid slab\n";
    twImportExportData* request = twApi_GetImportData();
    if (!request)
      return false;
    const std::u16string text = file.u16string();
    std::copy(text.begin(), text.end(), request->path);
    request->path[text.size()] = 0;
    request->fileType = 0;
    testing::internal::CaptureStdout();
    const int imported = twApi_ImportFile(request, 0);
    testing::internal::GetCapturedStdout();
    return imported == 1;
  }

  fs::path root_;
  twDisplayMgr* display_ = nullptr;
  twCamera* camera_ = nullptr;
};

// A quarter turn about the world x axis: the centre stays, the eye's offset
// from it and the up direction turn by 90 degrees in the y-z plane, both
// the same way, x untouched; the opposite angle turns them back.
TEST_F(TaskApiKernelTest, RotatingAboutWorldXTurnsTheCameraAQuarterTurn)
{
  const twVec3d center = Vec(camera_->GetCenter());
  const twVec3d offset = Vec(camera_->GetEye()) - center;
  const twVec3d up = Vec(camera_->GetUp());
  ASSERT_GT(std::hypot(offset.y, offset.z), 1.0) << "the home view looks at the centre from off the x axis";

  ASSERT_TRUE(doRotateCameraWorldX(90.0f));
  const twVec3d turned = Vec(camera_->GetEye()) - Vec(camera_->GetCenter());
  const twVec3d turnedUp = Vec(camera_->GetUp());
  EXPECT_LT((Vec(camera_->GetCenter()) - center).Length(), 1e-9);
  EXPECT_NEAR(turned.x, offset.x, 1e-9);
  EXPECT_NEAR(turnedUp.x, up.x, 1e-9);
  // (y, z) -> (-s z, s y) with s = +1 or -1, the same for eye and up.
  const double s = turned.z * offset.y > 0 || turned.y * offset.z < 0 ? 1.0 : -1.0;
  EXPECT_NEAR(turned.y, -s * offset.z, 1e-9);
  EXPECT_NEAR(turned.z, s * offset.y, 1e-9);
  EXPECT_NEAR(turnedUp.y, -s * up.z, 1e-9);
  EXPECT_NEAR(turnedUp.z, s * up.y, 1e-9);

  ASSERT_TRUE(doRotateCameraWorldX(-90.0f));
  EXPECT_LT((Vec(camera_->GetEye()) - center - offset).Length(), 1e-9);
  EXPECT_LT((Vec(camera_->GetUp()) - up).Length(), 1e-9);
}

// The type first, then every view reset: the active view shows the top view
// from its home; a type the camera task refuses still resets the views.
TEST_F(TaskApiKernelTest, TheViewModeSetsTheTypeAndResetsEveryView)
{
  ASSERT_EQ(camera_->GetViewType(), 0);
  ASSERT_TRUE(doSetCameraViewMode(2));
  EXPECT_EQ(camera_->GetViewType(), 2);
  EXPECT_TRUE(camera_->IsFitRequested());
  const twVec3d home = Vec(camera_->GetEye());
  Redraw();
  const twVec3d looking = camera_->GetViewDirection();
  EXPECT_NEAR(std::abs(looking.y), 1.0, 1e-9) << "the top view looks along the vertical axis";

  // Turned off its axis, the view shows a free orthographic one.
  ASSERT_TRUE(doRotateCameraWorldZ(30.0f));
  EXPECT_NE(camera_->GetViewType(), 2);
  ASSERT_GT((Vec(camera_->GetEye()) - home).Length(), 1e-3);
  EXPECT_TRUE(doSetCameraViewMode(9));
  EXPECT_EQ(camera_->GetViewType(), 2) << "the camera task keeps the type";
  EXPECT_LT((Vec(camera_->GetEye()) - home).Length(), 1e-9) << "and the reset still took the view home";
}

// Framing fits every view to the scene at its next frame: the slab's
// centre comes to the middle of the view.
TEST_F(TaskApiKernelTest, FramingAllViewsBringsTheSceneIntoTheView)
{
  ASSERT_TRUE(ImportSlab());
  ASSERT_TRUE(doSetCameraAtPosition(-50.0f, 0.0f, 0.0f));
  Redraw();
  const twVec3d middle(10, 7, 6);
  const auto window = [&] {
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    twVec3d w;
    gluProject(middle.x, middle.y, middle.z, model, projection, viewport, &w.x, &w.y, &w.z);
    return w;
  };
  const twVec3d before = window();
  ASSERT_GT(std::hypot(before.x - kWidth / 2.0, before.y - kHeight / 2.0), 5.0) << "the slab starts off centre";

  ASSERT_TRUE(TaskApiFromC_FrameAllViews());
  for (int view = 0; view < display_->GetNumViews(); ++view) {
    if (twCamera* camera = display_->GetCamera(view)) {
      EXPECT_TRUE(camera->IsFitRequested()) << "view " << view;
    }
  }
  Redraw();
  EXPECT_FALSE(camera_->IsFitRequested());
  const twVec3d after = window();
  EXPECT_NEAR(after.x, kWidth / 2.0, 1.0);
  EXPECT_NEAR(after.y, kHeight / 2.0, 1.0);
}

// The eye goes to the scan centre the scanner left in its flag, and the
// host gets the centre back.
TEST_F(TaskApiKernelTest, TheEyeGoesToTheScanCentre)
{
  ASSERT_EQ(twApi_SetVec3fFlag(0x6F000, 12.5f, -3.0f, 40.25f), 1);
  float xyz[3] = {0, 0, 0};
  ASSERT_TRUE(TaskApiFromC_EyeToScanCenter(xyz));
  EXPECT_EQ(xyz[0], 12.5f);
  EXPECT_EQ(xyz[1], -3.0f);
  EXPECT_EQ(xyz[2], 40.25f);
  const twVec3d eye = Vec(camera_->GetEye());
  EXPECT_EQ(eye.x, 12.5);
  EXPECT_EQ(eye.y, -3.0);
  EXPECT_EQ(eye.z, 40.25);
}

// An option edits the kernel's default record, which the camera task copies
// into every new record: the style reaches later commands' records.
TEST_F(TaskApiKernelTest, TheRotationStyleOptionStaysInTheTasksDefaultRecord)
{
  auto* defaults = dynamic_cast<twTaskDataCameraOp*>(twApi_GetDefaultTaskData(0));
  ASSERT_NE(defaults, nullptr);
  const int before = defaults->opCode;
  const twVec3d eye = Vec(camera_->GetEye());
  ASSERT_TRUE(doSetCameraRotateTrackingBall());
  EXPECT_EQ(defaults->rotationStyle, 2);
  EXPECT_EQ(defaults->opCode, before) << "an option runs nothing";
  EXPECT_EQ(Vec(camera_->GetEye()).x, eye.x);
  twTaskData* fresh = twApi_CreateTaskData(0);
  ASSERT_NE(dynamic_cast<twTaskDataCameraOp*>(fresh), nullptr);
  EXPECT_EQ(dynamic_cast<twTaskDataCameraOp*>(fresh)->rotationStyle, 2);
  fresh->AddRef();
  fresh->Release();
  ASSERT_TRUE(doSetCameraRotateScreenXModelY());
  EXPECT_EQ(defaults->rotationStyle, 1);
}

}  // namespace
