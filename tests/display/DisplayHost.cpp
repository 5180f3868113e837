/*
 * Runs the kernel in-process as a twAppImpl on a scratch plug-in root and hands tests its display
 * manager. The constructor copies the modules, starts the kernel and looks up the test module's
 * hooks by name; Journal, CameraResets and SetFrameSetupThrows call through those pointers and
 * fall back when they are null. Start and open output is kept for tests to inspect.
 */
#include "DisplayHost.h"

#include <GL/gl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// Both stub kinds copy the same built module; only the file name differs, putting it before
// twBasic.so ("twA") or after it ("twT"). kProduct leaves the name empty, so no hooks are looked
// up.
DisplayHost::DisplayHost(Kind kind, int appType, const std::vector<std::string>& extraPlugins)
    : module_name_(kind == kStubCameras ? "twAStubDisplay.so" : kind == kStubShaders ? "twTestDisplay.so" : "")
{
  char pattern[] = "/tmp/twDisplayXXXXXX";
  root_ = mkdtemp(pattern);
  std::ofstream(root_ + "/libtwAppCore.so") << "x";
  fs::create_directory(root_ + "/Plugins");
  fs::copy_file(TW_BASIC_PLUGIN, root_ + "/Plugins/twBasic.so");
  if (kind == kProduct) {
    fs::copy_file(TW_KERNEL_PLUGIN, root_ + "/Plugins/twKernel.so");
    fs::copy_file(TW_ANALYTIC_PLUGIN, root_ + "/Plugins/twAnalyticSurfaceMgr.so");
    fs::create_directory(root_ + "/FileIO");
    fs::copy_file(TW_STL_PLUGIN, root_ + "/FileIO/twStlFileIO.so");
  } else {
    fs::copy_file(TW_DISPLAY_TEST_PLUGIN, root_ + "/Plugins/" + module_name_);
  }
  for (const std::string& plugin : extraPlugins)
    fs::copy_file(plugin, root_ + "/Plugins/" + fs::path(plugin).filename().string());

  testing::internal::CaptureStdout();
  app_ = std::make_unique<twAppImpl>(appType, fs::path(root_).wstring().c_str());
  started_ = app_->Initialize();
  startOutput_ = testing::internal::GetCapturedStdout();
  display_ = dynamic_cast<twDisplayMgrImpl*>(app_->GetDisplayMgr());
  // The kernel loaded the test module from this path: the same handle.
  if (!module_name_.empty())
    module_ = dlopen((root_ + "/Plugins/" + module_name_).c_str(), RTLD_NOW | RTLD_NOLOAD);
  // RTLD_NOLOAD gives null if the kernel did not load the module. Otherwise it adds a reference,
  // which the destructor returns with dlclose.
  if (module_) {
    journal_ = reinterpret_cast<const char* (*)(bool)>(dlsym(module_, "DisplayJournal"));
    resets_ = reinterpret_cast<int (*)(int)>(dlsym(module_, "StubCameraResets"));
    setupThrows_ = reinterpret_cast<void (*)(bool)>(dlsym(module_, "SetFrameSetupThrows"));
  }
  if (kind == kProduct)
    return;
  // The idle tool chose its pass when the kernel started; the tests start
  // from no pass, as a kernel before any tool, so that the first view
  // opened chooses the pass of ordinary mesh work.
  if (display_)
    display_->SetRedrawMode(-1);
  // A flat background the tests can recognise.
  app_->SetLongFlag(0x20073, 0, false);
  // As bytes this is 51, 102, 153 (0.2 * 255 = 51), which the clear shader notes as
  // "9:51,102,153".
  app_->SetVec3fFlag(0x60000, twVec3f(0.2f, 0.4f, 0.6f), false);
}

std::array<int, 3> DisplayHost::ReadPixel(int x, int y)
{
  // A failed read leaves the zeros, so it reports black.
  unsigned char rgb[3] = {0, 0, 0};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  return {rgb[0], rgb[1], rgb[2]};
}

DisplayHost::~DisplayHost()
{
  if (display_)
    for (int view = 0; view < twDisplayMgrImpl::kMaxViews; ++view)
      display_->CloseDisplay(view);
  // The kernel goes before the module handle and the folder, so the module's code stays mapped
  // while the kernel shuts down.
  app_.reset();
  if (module_)
    dlclose(module_);
  fs::remove_all(root_);
}

bool DisplayHost::Open(int view, void* device, uintptr_t window, int contextMode)
{
  testing::internal::CaptureStdout();
  const bool opened = display_ && display_->OpenDisplay(device, window, view, contextMode);
  openOutput_ = testing::internal::GetCapturedStdout();
  return opened;
}

std::string DisplayHost::Journal() { return journal_ ? journal_(true) : "no journal"; }

// -2 means there is no hook; the module itself answers -1 for an index outside its list.
int DisplayHost::CameraResets(int index) { return resets_ ? resets_(index) : -2; }

void DisplayHost::SetFrameSetupThrows(bool throws)
{
  if (setupThrows_)
    setupThrows_(throws);
}
