#pragma once
// A stand-in kernel for the camera-operation task, built on the tool tests'
// kernel: the application keeps the view flags the camera and the task read
// (at the kernel's defaults) and records every flag write; the display
// manager hands out real cameras, set up the way the display manager sets
// up its views; the database manager answers the scene boxes a test sets
// per (mode, object argument); the image manager records which view
// texture layers were made stale.
//
//   camera_fakes::CameraKernel kernel(4);
//   kernel.database.boxes[{0, 0}] = twBox3f({0, 0, 0}, {1, 1, 1});
//   kernel.Run(record);

#include "tools/FakeToolKernel.h"
#include "twCameraImpl.h"
#include "twTaskCameraOp.h"
#include "twTaskDataCameraOp.h"

#include <map>
#include <utility>
#include <vector>

namespace camera_fakes {

class CameraApp : public tool_fakes::FakeToolApp {
public:
  std::map<int, twVec3f> vecFlags;

  CameraApp()
  {
    boolFlags = {{0x10105, true}, {0x10100, true}, {0x1014F, true}, {0x10B01, true}};
    floatFlags = {{0x47000, 1.0f}, {0x40029, 20.0f}};
    vecFlags = {{0x60015, {0, 1, 0}}, {0x60016, {10, 5, 0}}, {0x60018, {0, 1, 0}}};
  }

  void SetVec3dFlag(int id, const twVec3d& value, bool withMessage) override
  {
    SetVec3fFlag(id, twVec3f(value), withMessage);
  }
  void SetVec3fFlag(int id, const twVec3f& value, bool withMessage) override
  {
    vecFlags[id] = value;
    flagSets.push_back({id, withMessage});
  }
  twVec3f GetVec3fFlag(int id) override
  {
    const auto it = vecFlags.find(id);
    return it == vecFlags.end() ? twVec3f() : it->second;
  }
};

class CameraDisplay : public tool_fakes::FakePickDisplay {
public:
  std::vector<twCamera*> cameras;

  int GetNumViews() override { return static_cast<int>(cameras.size()); }
  twCamera* GetActiveCamera() override { return GetCamera(activeView); }
  twCamera* GetCamera(int viewId) override
  {
    return viewId >= 0 && viewId < GetNumViews() ? cameras[static_cast<size_t>(viewId)] : nullptr;
  }
};

class SceneDataBase : public tool_fakes::FakeToolDataBaseMgr {
public:
  // Keyed by (mode, object argument); every other query answers empty.
  std::map<std::pair<int, int>, twBox3f> boxes;

  twBox3f GetBoundingBox(int mode, int kind) override
  {
    const auto it = boxes.find({mode, kind});
    return it == boxes.end() ? twBox3f() : it->second;
  }
};

class ViewTextureImages : public tool_fakes::FakeImageMgr {
public:
  std::vector<int> staleViewLayers;
  void InvalidateActiveViewImage(int layer) override { staleViewLayers.push_back(layer); }
};

struct CameraKernel {
  CameraApp app;
  SceneDataBase database;
  CameraDisplay display;
  ViewTextureImages images;
  twCameraImpl cameras[4];
  twTaskCameraOp task;

  // The views get the display manager's start-up types: perspective, top,
  // left, front.
  explicit CameraKernel(int views = 1, int width = 800, int height = 600)
  {
    app.dataBaseMgr = &database;
    app.displayMgr = &display;
    display.width = width;
    display.height = height;
    const int types[4] = {0, 2, 6, 4};
    for (int i = 0; i < views; ++i) {
      twCameraImpl& camera = cameras[i];
      camera.SetApp(&app);
      camera.ResetView();
      camera.SetViewType(types[i]);
      camera.ResetView();
      display.cameras.push_back(&camera);
    }
    task.SetApp(&app);
  }
  CameraKernel(const CameraKernel&) = delete;
  CameraKernel& operator=(const CameraKernel&) = delete;

  twCameraImpl& Active() { return cameras[display.activeView]; }
  void UseImageMgr() { database.images = &images; }
  bool Run(twTaskDataCameraOp& record) { return task.Execute(&record); }
};

}  // namespace camera_fakes
