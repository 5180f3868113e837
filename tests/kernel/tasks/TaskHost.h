#pragma once
// The kernel's tasks as a tool meets them, without GL: the plain kernel
// host (the real twKernel and image modules) with the task tests' camera
// module in place of twBasic's, one view of a fixed size, and pick
// pictures drawn here the way the picking shaders draw them: numbered by
// the real managers, each face or point written into the real image
// manager's picture of the active view where the fixed front camera puts
// it, the nearest one winning.

#include "FileIOHost.h"
#include "TaskViewSettings.h"

#include <cstdint>
#include <string>
#include <vector>

class twPickIndex;
class twTaskData;
class twTaskMgr;

class TaskHost : public FileIOHost {
public:
  // A view of width x height pixels; moreModules are copied into Plugins/
  // beside the kernel (other task modules).
  explicit TaskHost(int width = 64, int height = 64, const std::vector<std::string>& moreModules = {});

  // The camera of every view; a change makes the pictures stale as a
  // turned camera does.
  TaskViewSettings& View() { return *view_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void Resize(int width, int height);

  twTaskMgr* Tasks();
  // A fresh record of the task, one reference taken (Release it); null
  // when no module registers the id.
  twTaskData* NewRecord(int taskId);
  // Runs the task in this thread, as a tool's request does.
  bool Run(int taskId, twTaskData* record);

  // Numbers a channel as the picking shaders do (mode: meshes 0 plain, 1
  // constrained); null when the kernel has no such channel.
  const twPickIndex* NumberMeshes(int channel, int mode = 0);
  const twPickIndex* NumberPoints(int channel = 0);
  // Puts a picture of the view's size (row by row from row 0, -1 empty)
  // into the image manager under `channel` and marks it valid.
  void ShowPicture(int channel, const std::vector<int32_t>& values);
  // Numbers and draws the meshes' faces (mode as above) or the point
  // sets' points into the channel's picture and shows it.
  void DrawMeshPicks(int channel = 1, int mode = 0);
  void DrawPointPicks(int channel = 0);
  // The channel's picture as it is now; empty without one.
  std::vector<int32_t> Picture(int channel);
  // Makes every picture stale.
  void DropPictures();

private:
  TaskViewSettings* view_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};
