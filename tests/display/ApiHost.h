#pragma once
// The kernel as a host program drives it, through its C interface, on a
// scratch plug-in root laid out from built modules.  The kernel finds its
// root by its own library's name pattern: a stand-in file of that name
// marks the scratch folder.  One kernel per process (ctest runs each test
// alone), started with app type 999.

#include "twVec3.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

class ApiHost {
public:
  static constexpr int kAppType = 999;

  // `modules`: each built module with its place in the root, as
  // {TW_BASIC_PLUGIN, "Plugins/twBasic.so"}.
  explicit ApiHost(const std::vector<std::pair<std::string, std::string>>& modules);
  // Closes view 0 and removes the root.
  ~ApiHost();
  ApiHost(const ApiHost&) = delete;
  ApiHost& operator=(const ApiHost&) = delete;

  bool started() const { return started_; }
  const std::filesystem::path& root() const { return root_; }

  // No floor grid and the flat background: every pixel off the scene is
  // the colour returned, in bytes.
  std::array<int, 3> FlatBackground();
  // Opens view 0 of the size on the X connection and window, or offscreen
  // without them.
  bool OpenView(int width, int height, void* device = nullptr, uintptr_t window = 0);
  // Closes view 0 (nothing when it is not open): before its window goes.
  void CloseView();
  // Frames view 0 on the scene and redraws it, its context current.
  bool FrameAndRedraw();

  // Imports the file on the worker thread, as the desktop program does; the
  // worker holds the busy lock until the objects are in, and this waits for
  // that lock.  With `onWorker` false the import runs in the caller's
  // thread, as a host that waits for it does.
  static bool Import(const std::filesystem::path& file, bool onWorker = true);
  // The window position of a scene point in the last drawn frame.
  static twVec3d Project(const twVec3d& p);

private:
  std::filesystem::path root_;
  bool started_ = false;
  void* device_ = nullptr;
};
