#pragma once
// A host of the display path for tests: a scratch plug-in root holding the
// twBasic module and the display test module, and the real kernel started
// on it.  Views are opened by the tests, offscreen or on a window.

#include "twAppImpl.h"
#include "twDisplayMgrImpl.h"

#include <memory>
#include <string>

class DisplayHost {
public:
  DisplayHost();
  // Closes every view before the kernel goes.
  ~DisplayHost();
  DisplayHost(const DisplayHost&) = delete;
  DisplayHost& operator=(const DisplayHost&) = delete;

  // Opens a view on the target and keeps what was printed meanwhile.
  bool Open(int view, void* device, uintptr_t window, int contextMode = -3);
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
  std::unique_ptr<twAppImpl> app_;
  bool started_ = false;
  std::string startOutput_, openOutput_;
  twDisplayMgrImpl* display_ = nullptr;
  void* module_ = nullptr;
  const char* (*journal_)(bool) = nullptr;
  int (*resets_)(int) = nullptr;
  void (*setupThrows_)(bool) = nullptr;
};
