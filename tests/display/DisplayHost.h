#pragma once
// A host of the display path for tests: a scratch plug-in root holding the
// twBasic module and the display test module, and the real kernel started
// on it.  Views are opened by the tests, offscreen or on a window.
//
// The test module sorts after twBasic: twBasic's cameras serve the views
// (the first module with cameras gives them) and the test shaders replace
// twBasic's under the same ids (the last module to offer an id keeps it).
// With kStubCameras the test module sorts first instead, so that its five
// stub cameras are the ones the display manager meets.  kProduct holds no
// test module: the real twBasic, twKernel and twAnalyticSurfaceMgr modules
// alone, with the STL module in FileIO, as the desktop program would load
// them.  Any host may add further test modules to its Plugins folder
// (`extraPlugins`, paths of built modules), copied under their own names.

#include "twAppImpl.h"
#include "twDisplayMgrImpl.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class DisplayHost {
public:
  enum Kind { kStubShaders, kStubCameras, kProduct };
  // appType 100 starts the kernel as a CAD host runs it.
  explicit DisplayHost(Kind kind = kStubShaders, int appType = 999, const std::vector<std::string>& extraPlugins = {});
  // Closes every view before the kernel goes.
  ~DisplayHost();
  DisplayHost(const DisplayHost&) = delete;
  DisplayHost& operator=(const DisplayHost&) = delete;

  // Opens a view on the target and keeps what was printed meanwhile.
  bool Open(int view, void* device, uintptr_t window, int contextMode = -3);
  // The RGB bytes of a pixel of the current context's read buffer.
  static std::array<int, 3> ReadPixel(int x, int y);
  // What the test shaders noted since the last call.
  std::string Journal();
  int CameraResets(int index);
  void SetFrameSetupThrows(bool throws);

  const std::string& root() const { return root_; }
  twAppImpl& app() { return *app_; }
  twDisplayMgrImpl* display() { return display_; }
  bool started() const { return started_; }
  const std::string& startOutput() const { return startOutput_; }
  const std::string& openOutput() const { return openOutput_; }

private:
  std::string root_;
  std::string module_name_;
  std::unique_ptr<twAppImpl> app_;
  bool started_ = false;
  std::string startOutput_, openOutput_;
  twDisplayMgrImpl* display_ = nullptr;
  void* module_ = nullptr;
  const char* (*journal_)(bool) = nullptr;
  int (*resets_)(int) = nullptr;
  void (*setupThrows_)(bool) = nullptr;
};
