#pragma once
// The camera of one view.  It keeps the viewing parameters, the scene box
// last given to it and the transforms that the frame set-up pass stored for
// the last drawn frame; it reads OpenGL state only in GetWindowMatrices.
// The orientation quaternion and the eight stored matrices are open to the
// passes and the camera task of this module, which write them every frame
// and every drag; other modules see the camera through twCamera only.

#include "twCamera.h"
#include "twQuat4.h"

class twCameraImpl : public twCamera {
public:
  // The stored transforms, row-major, in this order.
  enum Transform {
    kViewport, kProjection, kModelView, kFull,
    kInverseViewport, kInverseProjection, kInverseModelView, kInverseFull,
    kTransformCount
  };

  twCameraImpl() = default;

  void SetApp(twApp* app) override { app_ = app; }
  void ResetView() override;
  void SetViewType(int viewType) override;
  void SetCurrentViewType(int viewType) override { viewType_ = viewType; }
  int GetViewType() override { return viewType_; }
  int GetBaseViewType() override { return baseViewType_; }
  void SetState(const twCameraState& state) override;
  twCameraState GetState() override;

  twBox2d ClipRectToViewport(twVec2d p0, twVec2d p1) override;
  twBox2d GetViewportRect() override;
  void SetChanged(bool changed) override { changed_ = changed; }
  bool IsChanged() override { return changed_; }
  void OnResize(int width, int height) override;

  twLine3d Unproject(float x, float y) override;
  twVec3d GetViewDirection() override;
  void GetViewAxes(twVec3d& right, twVec3d& up, twVec3d& direction) override;
  twPlane3d GetViewPlane(const twVec3d& p0, const twVec3d& p1) override;
  twMat4d GetModelViewMatrix() override { return transforms_[kModelView]; }
  twMat4d GetWindowTransform() override { return GetWindowMatrices(nullptr, nullptr, nullptr); }
  twMat4d GetWindowMatrices(twMat4d* viewport, twMat4d* projection, twMat4d* modelView) override;
  double GetPixelsPerUnit(const twVec3d& point) override;

  void SetFitRequest(bool on) override { fitRequested_ = on; }
  bool IsFitRequested() override { return fitRequested_; }
  void SetBoundingBox(const twBox3d& box) override { box_ = box; }
  bool HasBoundingBox() override { return box_.min.x <= box_.max.x; }
  twBox3d GetBoundingBox() override { return box_; }

  void SetFieldOfView(float degrees) override { fieldOfView_ = degrees; }
  void SetNear(float distance) override { near_ = distance; }
  void SetFar(float distance) override { far_ = distance; }
  void SetEye(double x, double y, double z) override { eye_ = {x, y, z}; }
  void SetCenter(double x, double y, double z) override { center_ = {x, y, z}; }
  void SetUp(double x, double y, double z) override { up_ = {x, y, z}; }
  float GetFieldOfView() override { return fieldOfView_; }
  float GetNear() override { return near_; }
  float GetFar() override { return far_; }
  const double* GetEye() override { return &eye_.x; }
  const double* GetCenter() override { return &center_.x; }
  const double* GetUp() override { return &up_.x; }
  void SetBoxFlag(bool on) override { boxFlag_ = on; }
  bool GetBoxFlag() override { return boxFlag_; }

  std::vector<twCameraState> GetBoxViews(int viewType) override;
  std::vector<twCameraState> GetOrbitZ(int viewType, float sweep, int steps) override;
  std::vector<twCameraState> GetOrbitX(int viewType, float sweep, int steps) override;
  std::vector<twCameraState> GetOrbitY(int viewType, float sweep, int steps) override;
  std::vector<twCameraState> GetViewSphere(int viewType, float latitudeStep, float longitudeStep) override;

  ~twCameraImpl() override = default;

  void SetViewportReset(bool on) override { viewportReset_ = on; }
  bool IsViewportReset() override { return viewportReset_; }

  // --- This module's direct access ---------------------------------------------------------

  // The drag rotation on top of eye, centre and up; all zero: none.
  twQuat4d& Rotation() { return rotation_; }
  // Eye, centre and up as the drag rotation turns them: the eye about the
  // centre in anchor modes 0 and 2, the centre about the eye in mode 1;
  // other modes keep both.  The up vector always turns.
  void RotatedPose(int anchor, twVec3d& eye, twVec3d& center, twVec3d& up) const;
  // The stored transforms: the inverse of transform k sits at
  // k + kInverseViewport.
  const twMat4d& Stored(Transform which) const { return transforms_[which]; }
  void Store(Transform which, const twMat4d& matrix) { transforms_[which] = matrix; }
  // A transform and its inverse; a singular matrix keeps the last inverse
  // that could be computed, so no NaN reaches the ray and widget queries.
  void StoreWithInverse(Transform which, const twMat4d& matrix);
  twVec3d Eye() const { return eye_; }
  twVec3d Center() const { return center_; }
  twVec3d Up() const { return up_; }
  twApp* App() const { return app_; }
  // A matrix of the current GL context (GL_PROJECTION_MATRIX,
  // GL_MODELVIEW_MATRIX), row-major.
  static twMat4d ReadGLMatrix(unsigned which);

private:
  // The rotation matrix's transpose applied to a vector: the view turned
  // back into the scene frame.
  twVec3d UnrotateVector(const twVec3d& v) const;
  // The active view's size from the display manager; false without one.
  bool ActiveViewSize(int& width, int& height) const;
  enum class OrbitAxis { kX, kY, kZ };

  // The scene box; false without a scene.
  bool SceneBox(twBox3d& box) const;
  // A view-set record: this camera's state with the view placed.
  twCameraState ViewRecord(int viewType, const twVec3d& eye, const twVec3d& center, const twVec3d& up);
  std::vector<twCameraState> Orbit(int viewType, float sweep, int steps, OrbitAxis axis);

  twApp* app_ = nullptr;
  twQuat4d rotation_{0, 0, 1, 0};
  bool changed_ = false;
  twMat4d transforms_[kTransformCount];
  int viewType_ = 0;
  int baseViewType_ = 0;
  float fieldOfView_ = 30.0f;
  bool viewportReset_ = true;
  bool fitRequested_ = true;
  twBox3d box_;
  bool boxFlag_ = false;
  float near_ = 0.1f;
  float far_ = 1000.0f;
  twVec3d eye_{0, 0, 0};
  twVec3d center_{0, 0, 0};
  twVec3d up_{0, 0, 0};
};
