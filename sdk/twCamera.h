#pragma once
// The camera of one view.  The camera module hands the display manager one
// camera per view; the kernel, the frame passes, the camera tools and tasks
// all drive it through this table, so the operation order is shared by
// every module.
//
// The camera keeps the viewing parameters (view type, eye, centre, up, field
// of view, near and far), the scene box last given to it, the transforms the
// frame-setup pass stored for the last frame and a few request flags.  It
// reads OpenGL state only in GetWindowMatrices.  Matrices are row-major.

#include "twBox.h"
#include "twCameraState.h"
#include "twLine3.h"
#include "twMat4.h"
#include "twPlane3d.h"
#include "twVec2.h"
#include "twVec3.h"

#include <vector>

class twApp;

class twCamera {
public:
  virtual void SetApp(twApp* app) = 0;
  // Home view of the base view type, from the application's view flags
  // (built-in values without an application).
  virtual void ResetView() = 0;
  // Sets the current and the base view type (0 perspective, 1 orthographic,
  // 2 top, 3 bottom, 4 front, 5 back, 6 left, 7 right).
  virtual void SetViewType(int viewType) = 0;
  // Sets the view type used for drawing only.
  virtual void SetCurrentViewType(int viewType) = 0;
  virtual int GetViewType() = 0;
  virtual int GetBaseViewType() = 0;
  virtual void SetState(const twCameraState& state) = 0;
  virtual twCameraState GetState() = 0;

  // The rectangle spanned by two window points, cut to the viewport.
  virtual twBox2d ClipRectToViewport(twVec2d p0, twVec2d p1) = 0;
  // (0, 0, width - 1, height - 1) of the display manager's active view.
  virtual twBox2d GetViewportRect() = 0;
  virtual void SetChanged(bool changed) = 0;
  virtual bool IsChanged() = 0;
  // The view was resized: the next frame resets the viewport.
  virtual void OnResize(int width, int height) = 0;

  // The viewing ray through a window point (origin bottom-left) of the last
  // drawn frame.
  virtual twLine3d Unproject(float x, float y) = 0;
  virtual twVec3d GetViewDirection() = 0;
  virtual void GetViewAxes(twVec3d& right, twVec3d& up, twVec3d& direction) = 0;
  // The plane through p0, p1 and the viewing direction: a line drawn on the
  // screen turned into a cutting plane.
  virtual twPlane3d GetViewPlane(const twVec3d& p0, const twVec3d& p1) = 0;
  virtual twMat4d GetModelViewMatrix() = 0;
  // Viewport × projection × model-view of the live GL state.
  virtual twMat4d GetWindowTransform() = 0;
  // The same, also handing out its three factors where the pointers are not
  // null.  The view's context must be current.
  virtual twMat4d GetWindowMatrices(twMat4d* viewport, twMat4d* projection, twMat4d* modelView) = 0;
  // Screen length in pixels of one unit of the up direction at the point.
  virtual double GetPixelsPerUnit(const twVec3d& point) = 0;

  // While set, the next frame set-up fits the view to the scene box.
  virtual void SetFitRequest(bool on) = 0;
  virtual bool IsFitRequested() = 0;
  virtual void SetBoundingBox(const twBox3d& box) = 0;
  virtual bool HasBoundingBox() = 0;
  virtual twBox3d GetBoundingBox() = 0;

  virtual void SetFieldOfView(float degrees) = 0;
  virtual void SetNear(float distance) = 0;
  virtual void SetFar(float distance) = 0;
  virtual void SetEye(double x, double y, double z) = 0;
  virtual void SetCenter(double x, double y, double z) = 0;
  virtual void SetUp(double x, double y, double z) = 0;
  virtual float GetFieldOfView() = 0;
  virtual float GetNear() = 0;
  virtual float GetFar() = 0;
  // Pointers to the camera's own three doubles.
  virtual const double* GetEye() = 0;
  virtual const double* GetCenter() = 0;
  virtual const double* GetUp() = 0;
  virtual void SetBoxFlag(bool on) = 0;
  virtual bool GetBoxFlag() = 0;

  // View sets around the scene box: fourteen views of the box, orbits about
  // the z, x and y axes, and views on a sphere.
  virtual std::vector<twCameraState> GetBoxViews(int viewType) = 0;
  virtual std::vector<twCameraState> GetOrbitZ(int viewType, float sweep, int steps) = 0;
  virtual std::vector<twCameraState> GetOrbitX(int viewType, float sweep, int steps) = 0;
  virtual std::vector<twCameraState> GetOrbitY(int viewType, float sweep, int steps) = 0;
  virtual std::vector<twCameraState> GetViewSphere(int viewType, float latitudeStep, float longitudeStep) = 0;

  // The destructor stands between the view-set generators and the two
  // viewport-reset operations in the shared order.
  virtual ~twCamera() = default;

  // While set, the next frame set-up makes the viewport the whole view.
  virtual void SetViewportReset(bool on) = 0;
  virtual bool IsViewportReset() = 0;

  // Other names some callers know the operations by.
  void Update() { ResetView(); }
  void SetViewportSize(int width, int height) { OnResize(width, height); }
  void SetFitPending(bool on) { SetFitRequest(on); }
  bool IsFitPending() { return IsFitRequested(); }
  // The frame set-up marks the camera changed once it has stored the
  // frame's matrices.
  void SetMatricesReady(bool ready) { SetChanged(ready); }
  // A frame with its own viewport leaves the viewport-reset flag set, so
  // that the next ordinary frame gives the whole view back.
  void SetCustomViewport(bool on) { SetViewportReset(on); }
  bool HasCustomViewport() { return IsViewportReset(); }
  twMat4d GetScreenMatrix(twMat4d* viewport, twMat4d* projection, twMat4d* modelView)
  {
    return GetWindowMatrices(viewport, projection, modelView);
  }

  // View types 2-7 (top to right) look along a world axis; 0 and 1 are free.
  static bool IsAxisView(int viewType) { return viewType >= 2 && viewType <= 7; }
};
