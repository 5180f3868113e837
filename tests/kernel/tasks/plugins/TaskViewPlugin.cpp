// A camera module for the task tests that run without GL: every view gets
// a fixed orthographic front camera (TaskViewSettings), so a test knows
// where each model point lands on the screen and can draw the pick
// picture the display would have drawn.  The kernel takes the first
// camera module it finds; hosts with this module leave twBasic out.

#include "TaskViewSettings.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDisplayMgr.h"
#include "twPluginMaps.h"
#include "twVersion.h"

#include <algorithm>

namespace {

// Scenes lie well inside |z| < kDepth: the pick ray starts in front of
// everything, and window depth stays in 0..1.
constexpr double kDepth = 1000.0;

TaskViewSettings& Settings()
{
  static TaskViewSettings settings;
  return settings;
}

class FixedFrontCamera : public twCamera {
public:
  void SetApp(twApp* app) override { app_ = app; }
  void ResetView() override {}
  void SetViewType(int viewType) override { viewType_ = viewType; }
  void SetCurrentViewType(int viewType) override { viewType_ = viewType; }
  int GetViewType() override { return viewType_; }
  int GetBaseViewType() override { return viewType_; }
  void SetState(const twCameraState&) override {}
  twCameraState GetState() override
  {
    // The image manager stamps pictures with it: it changes when the test
    // moves the view, as a turned camera would.
    twCameraState state;
    state.viewType = viewType_;
    state.eye = {Settings().originX, Settings().originY, kDepth};
    state.center = {Settings().originX, Settings().originY, 0.0};
    state.up = {0.0, 1.0, Settings().pixelsPerUnit};
    return state;
  }
  twBox2d ClipRectToViewport(twVec2d p0, twVec2d p1) override
  {
    twBox2d rect;
    rect.Extend(p0);
    rect.Extend(p1);
    const twBox2d view = GetViewportRect();
    if (view.IsEmpty())
      return rect;
    rect.min.x = std::max(rect.min.x, view.min.x);
    rect.min.y = std::max(rect.min.y, view.min.y);
    rect.max.x = std::min(rect.max.x, view.max.x);
    rect.max.y = std::min(rect.max.y, view.max.y);
    return rect;
  }
  twBox2d GetViewportRect() override
  {
    twBox2d rect;
    twDisplayMgr* display = app_ ? app_->GetDisplayMgr() : nullptr;
    if (!display)
      return rect;
    rect.min = {0.0, 0.0};
    rect.max = {display->GetActiveViewWidth() - 1.0, display->GetActiveViewHeight() - 1.0};
    return rect;
  }
  void SetChanged(bool changed) override { changed_ = changed; }
  bool IsChanged() override { return changed_; }
  void OnResize(int, int) override {}
  twLine3d Unproject(float x, float y) override
  {
    const double s = Settings().pixelsPerUnit;
    const double mx = (x - Settings().originX) / s;
    const double my = (y - Settings().originY) / s;
    return twLine3d(twVec3d{mx, my, kDepth}, twVec3d{mx, my, -kDepth});
  }
  twVec3d GetViewDirection() override { return {0.0, 0.0, -1.0}; }
  void GetViewAxes(twVec3d& right, twVec3d& up, twVec3d& direction) override
  {
    right = {1.0, 0.0, 0.0};
    up = {0.0, 1.0, 0.0};
    direction = {0.0, 0.0, -1.0};
  }
  twPlane3d GetViewPlane(const twVec3d&, const twVec3d&) override { return {}; }
  twMat4d GetModelViewMatrix() override { return {}; }
  twMat4d GetWindowTransform() override { return Window(); }
  twMat4d GetWindowMatrices(twMat4d* viewport, twMat4d* projection, twMat4d* modelView) override
  {
    if (viewport)
      *viewport = Window();
    if (projection)
      *projection = twMat4d();
    if (modelView)
      *modelView = twMat4d();
    return Window();
  }
  double GetPixelsPerUnit(const twVec3d&) override { return Settings().pixelsPerUnit; }
  void SetFitRequest(bool) override {}
  bool IsFitRequested() override { return false; }
  void SetBoundingBox(const twBox3d& box) override { box_ = box; }
  bool HasBoundingBox() override { return !box_.IsEmpty(); }
  twBox3d GetBoundingBox() override { return box_; }
  void SetFieldOfView(float) override {}
  void SetNear(float) override {}
  void SetFar(float) override {}
  void SetEye(double, double, double) override {}
  void SetCenter(double, double, double) override {}
  void SetUp(double, double, double) override {}
  float GetFieldOfView() override { return 0.0f; }
  float GetNear() override { return 0.0f; }
  float GetFar() override { return static_cast<float>(2.0 * kDepth); }
  const double* GetEye() override
  {
    eye_ = {Settings().originX, Settings().originY, kDepth};
    return &eye_.x;
  }
  const double* GetCenter() override
  {
    center_ = {Settings().originX, Settings().originY, 0.0};
    return &center_.x;
  }
  const double* GetUp() override { return &up_.x; }
  void SetBoxFlag(bool) override {}
  bool GetBoxFlag() override { return false; }
  std::vector<twCameraState> GetBoxViews(int) override { return {}; }
  std::vector<twCameraState> GetOrbitZ(int, float, int) override { return {}; }
  std::vector<twCameraState> GetOrbitX(int, float, int) override { return {}; }
  std::vector<twCameraState> GetOrbitY(int, float, int) override { return {}; }
  std::vector<twCameraState> GetViewSphere(int, float, float) override { return {}; }
  void SetViewportReset(bool) override {}
  bool IsViewportReset() override { return false; }

private:
  // Window depth grows away from the eye, as GL's does: 0 at the ray's
  // start, 1 at its end.
  static twMat4d Window()
  {
    const TaskViewSettings& s = Settings();
    twMat4d m;
    m(0, 0) = s.pixelsPerUnit;
    m(0, 3) = s.originX;
    m(1, 1) = s.pixelsPerUnit;
    m(1, 3) = s.originY;
    m(2, 2) = -0.5 / kDepth;
    m(2, 3) = 0.5;
    return m;
  }

  twApp* app_ = nullptr;
  int viewType_ = 0;
  bool changed_ = false;
  twBox3d box_;
  twVec3d eye_{0.0, 0.0, kDepth};
  twVec3d center_{0.0, 0.0, 0.0};
  twVec3d up_{0.0, 1.0, 0.0};
};

}  // namespace

TW_EXPORT twCameraList* GetCamera()
{
  static FixedFrontCamera cameras[4];
  static twCameraList list{&cameras[0], &cameras[1], &cameras[2], &cameras[3]};
  return &list;
}

TW_EXPORT TaskViewSettings* GetTaskViewSettings() { return &Settings(); }
