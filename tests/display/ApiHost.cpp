/*
 * Drives the kernel through its twApi functions on a temporary plug-in root. The constructor
 * builds the root and initializes the kernel; OpenView must succeed before FrameAndRedraw can
 * draw, and Project reads the GL matrices of the context that a redraw leaves current. Kernel
 * start, view opening and import run with stdout captured and the text dropped.
 */
#include "ApiHost.h"

#include "twApi.h"
#include "twApp.h"
#include "twImportExportData.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr int kGridShown = 0x1014B, kBackgroundMode = 0x20073, kFlatBackground = 0x60000;

}  // namespace

ApiHost::ApiHost(const std::vector<std::pair<std::string, std::string>>& modules)
{
  char pattern[] = "/tmp/twApiHostXXXXXX";
  // mkdtemp fills in the X's in place. On failure root_ stays empty, started() stays false and the
  // destructor removes nothing.
  if (!mkdtemp(pattern))
    return;
  root_ = pattern;
  std::ofstream(root_ / "libtwAppCore.so") << "x";
  for (const auto& [built, place] : modules) {
    fs::create_directories((root_ / place).parent_path());
    fs::copy_file(built, root_ / place);
  }
  twApi_SetUnicodePluginPath(root_.wstring().c_str());
  testing::internal::CaptureStdout();
  started_ = twApi_Initialize(kAppType) == 1;
  testing::internal::GetCapturedStdout();
}

ApiHost::~ApiHost()
{
  CloseView();
  if (!root_.empty())
    fs::remove_all(root_);
}

std::array<int, 3> ApiHost::FlatBackground()
{
  twApi_SetBooleanFlag(kGridShown, 0);
  twApi_SetLongFlag(kBackgroundMode, 0);
  twApp* app = twApi_GetApp(kAppType);
  // No pixel byte is negative, so -1 marks a missing app.
  if (!app)
    return {-1, -1, -1};
  const twVec3f flat = app->GetVec3fFlag(kFlatBackground);
  // Rounds to nearest: 0.5 * 255 = 127.5 gives 128.
  const auto byte = [](float c) { return static_cast<int>(std::lround(c * 255)); };
  return {byte(flat.x), byte(flat.y), byte(flat.z)};
}

bool ApiHost::OpenView(int width, int height, void* device, uintptr_t window)
{
  testing::internal::CaptureStdout();
  const bool opened = twApi_OpenDisplay(0, device, window, -2) == 1 && twApi_OnResize(0, width, height) == 1;
  testing::internal::GetCapturedStdout();
  device_ = device;
  return opened;
}

void ApiHost::CloseView() { twApi_CloseDisplay(0); }

bool ApiHost::FrameAndRedraw()
{
  return twApi_FrameView(0) == 1 && twApi_ActivateContext(0, device_) == 1 && twApi_OnRedraw(0) == 1;
}

bool ApiHost::Import(const fs::path& file, bool onWorker)
{
  twImportExportData* request = twApi_GetImportData();
  if (!request)
    return false;
  const std::u16string text = file.u16string();
  std::copy(text.begin(), text.end(), request->path);
  // std::copy adds no terminator, so the path is ended here.
  request->path[text.size()] = 0;
  request->fileType = 0;
  testing::internal::CaptureStdout();
  const int imported = twApi_ImportFile(request, onWorker ? 1 : 0);
  // Polls only when the import call returned 1. Capture lasts until the task completes, so the
  // worker's output is dropped too.
  while (imported == 1 && twApi_IsTaskComplete() != 1) {
  }
  testing::internal::GetCapturedStdout();
  return imported == 1;
}

twVec3d ApiHost::Project(const twVec3d& p)
{
  GLdouble model[16], projection[16];
  GLint viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, model);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  twVec3d w;
  // Window y counts from the bottom: with viewport 0, 0, 640, 480 the centre of the view is 320,
  // 240.
  gluProject(p.x, p.y, p.z, model, projection, viewport, &w.x, &w.y, &w.z);
  return w;
}
