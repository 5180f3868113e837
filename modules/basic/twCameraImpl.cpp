#include "twCameraImpl.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twViewFlags.h"

#include <GL/gl.h>

#include <cmath>

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

// A view set larger than this is a step nobody meant: refusing it keeps a
// stray step of 1e-30 from filling the memory.
constexpr double kMaxViewSet = 1 << 20;

// z up: the stored y-up vectors turn so that (0, 1, 0) becomes (0, 0, 1).
twVec3d ZUp(const twVec3d& v) { return {v.z, v.x, v.y}; }

}  // namespace

void twCameraImpl::ResetView()
{
  near_ = 0.1f;
  far_ = 1000.0f;
  changed_ = false;
  rotation_ = twQuat4d(0, 0, 0, 0);
  viewportReset_ = true;

  twVec3d eyeAnchor{0, 0, 0}, upModeOne{0, 1, 0}, eyeOffset{0, 0, 0}, center{0, 0, 0}, up{0, 1, 0};
  int mode = 0;
  float fieldOfView = 30.0f;
  bool yUp = true;
  if (app_) {
    eyeAnchor = twVec3d(app_->GetVec3fFlag(twViewFlag::kEyeAnchor));
    upModeOne = twVec3d(app_->GetVec3fFlag(twViewFlag::kHomeUpAnchored));
    eyeOffset = twVec3d(app_->GetVec3fFlag(twViewFlag::kHomeEyeOffset));
    center = twVec3d(app_->GetVec3fFlag(twViewFlag::kHomeCenter));
    up = twVec3d(app_->GetVec3fFlag(twViewFlag::kHomeUp));
    mode = app_->GetLongFlag(twViewFlag::kAnchorMode);
    fieldOfView = app_->GetFloatFlag(twViewFlag::kHomeFieldOfView);
    yUp = app_->GetBooleanFlag(twViewFlag::kYUp);
  }
  if (!yUp) {
    eyeAnchor = ZUp(eyeAnchor);
    upModeOne = ZUp(upModeOne);
    eyeOffset = ZUp(eyeOffset);
    up = ZUp(up);
  }

  viewType_ = baseViewType_;
  if (viewType_ < 0 || viewType_ > 7)
    return;

  const double d = (static_cast<double>(near_) + far_) / 2.0;
  double k = 0.0;
  if (viewType_ <= 1) {
    fieldOfView_ = fieldOfView;
    // Half the square root of 675: the home distance of a unit scene.
    k = 12.990381 * std::cos(fieldOfView / 2.0 * kDegree);
  }

  // One row per view type: the offset of the eye from the centre (modes 0
  // and 2) and the up vector, for y up and for z up.  Mode 1 puts the eye
  // on the anchor and the centre on the other side.
  struct Home {
    twVec3d offsetY, upY, offsetZ, upZ;
  };
  const Home fixed[8] = {
      {{}, {}, {}, {}},
      {{}, {}, {}, {}},
      {{0, d, 0}, {0, 0, -1}, {0, 0, d}, {0, 1, 0}},    // top
      {{0, -d, 0}, {0, 0, 1}, {0, 0, -d}, {0, 1, 0}},   // bottom
      {{0, 0, d}, {0, 1, 0}, {0, -d, 0}, {0, 0, 1}},    // front
      {{0, 0, -d}, {0, 1, 0}, {0, d, 0}, {0, 0, 1}},    // back
      {{-d, 0, 0}, {0, 1, 0}, {-d, 0, 0}, {0, 0, 1}},   // left
      {{d, 0, 0}, {0, 1, 0}, {d, 0, 0}, {0, 0, 1}},     // right
  };
  const bool free_view = viewType_ <= 1;
  const Home& row = fixed[viewType_];
  const twVec3d offset = free_view ? eyeOffset + twVec3d(0, 0, k) : (yUp ? row.offsetY : row.offsetZ);
  const twVec3d fixedUp = yUp ? row.upY : row.upZ;
  switch (mode) {
    case 0:
    case 2:
      center_ = center;
      eye_ = center + offset;
      up_ = free_view ? up : fixedUp;
      break;
    case 1:
      // The free views look from the anchor towards -z of it, as the fixed
      // views of this mode look from the anchor (the centre follows A).
      eye_ = eyeAnchor;
      center_ = free_view ? eyeAnchor - twVec3d(0, 0, k) : eyeAnchor - offset;
      up_ = free_view ? upModeOne : fixedUp;
      break;
    default:
      break;
  }
}

void twCameraImpl::SetViewType(int viewType)
{
  viewType_ = viewType;
  baseViewType_ = viewType;
}

void twCameraImpl::SetState(const twCameraState& state)
{
  eye_ = state.eye;
  center_ = state.center;
  up_ = state.up;
  fieldOfView_ = state.fieldOfView;
  near_ = state.nearClip;
  far_ = state.farClip;
  SetViewType(state.viewType);
}

twCameraState twCameraImpl::GetState()
{
  twCameraState state;
  state.viewType = viewType_;
  state.fieldOfView = fieldOfView_;
  state.nearClip = near_;
  state.farClip = far_;
  state.eye = eye_;
  state.center = center_;
  state.up = up_;
  return state;
}

bool twCameraImpl::ActiveViewSize(int& width, int& height) const
{
  twDisplayMgr* display = app_ ? app_->GetDisplayMgr() : nullptr;
  if (!display)
    return false;
  width = display->GetActiveViewWidth();
  height = display->GetActiveViewHeight();
  return true;
}

twBox2d twCameraImpl::GetViewportRect()
{
  int width = 0, height = 0;
  twBox2d rect;
  if (!ActiveViewSize(width, height))
    return rect;
  rect.min = {0.0, 0.0};
  rect.max = {width - 1.0, height - 1.0};
  return rect;
}

twBox2d twCameraImpl::ClipRectToViewport(twVec2d p0, twVec2d p1)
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

void twCameraImpl::OnResize(int, int)
{
  viewportReset_ = true;
  changed_ = false;
}

void twCameraImpl::StoreWithInverse(Transform which, const twMat4d& matrix)
{
  transforms_[which] = matrix;
  twMat4d inverse;
  if (matrix.InverseChecked(inverse))
    transforms_[which + kInverseViewport] = inverse;
}

twLine3d twCameraImpl::Unproject(float x, float y)
{
  return twLine3d::FromScreenPoint(x, y, transforms_[kInverseViewport], transforms_[kInverseProjection],
                                   transforms_[kInverseModelView]);
}

twVec3d twCameraImpl::UnrotateVector(const twVec3d& v) const
{
  // The rotation is orthonormal: its transpose is its inverse.
  return QuaternionToMatrix(rotation_).Transposed().RotateVector(v);
}

void twCameraImpl::RotatedPose(int anchor, twVec3d& eye, twVec3d& center, twVec3d& up) const
{
  eye = eye_;
  center = center_;
  if (anchor == 0 || anchor == 2)
    eye = center_ + UnrotateVector(eye_ - center_);
  else if (anchor == 1)
    center = eye_ + UnrotateVector(center_ - eye_);
  up = UnrotateVector(up_);
}

twMat4d twCameraImpl::ReadGLMatrix(unsigned which)
{
  twMat4d m;
  glGetDoublev(which, m.m);
  // OpenGL keeps its matrices column by column.
  return m.Transposed();
}

twVec3d twCameraImpl::GetViewDirection() { return UnrotateVector(center_ - eye_).Normalized(); }

void twCameraImpl::GetViewAxes(twVec3d& right, twVec3d& up, twVec3d& direction)
{
  direction = UnrotateVector(center_ - eye_).Normalized();
  up = UnrotateVector(up_);
  right = direction.Cross(up).Normalized();
}

twPlane3d twCameraImpl::GetViewPlane(const twVec3d& p0, const twVec3d& p1)
{
  const twVec3d middle = (p0 + p1) * 0.5;
  const double length = (p1 - p0).Length();
  const twVec3d toward = viewType_ <= 1 ? (middle - eye_).Normalized() : center_ - eye_;
  return twPlane3d(p0, p1, middle + toward * length);
}

twMat4d twCameraImpl::GetWindowMatrices(twMat4d* viewport, twMat4d* projection, twMat4d* modelView)
{
  int width = 0, height = 0;
  ActiveViewSize(width, height);
  const twMat4d window = MakeViewportMat4d(0, 0, width, height);
  const twMat4d gl_projection = ReadGLMatrix(GL_PROJECTION_MATRIX);
  const twMat4d gl_modelview = ReadGLMatrix(GL_MODELVIEW_MATRIX);
  if (viewport)
    *viewport = window;
  if (projection)
    *projection = gl_projection;
  if (modelView)
    *modelView = gl_modelview;
  return window * gl_projection * gl_modelview;
}

double twCameraImpl::GetPixelsPerUnit(const twVec3d& point)
{
  const twMat4d window = GetWindowTransform();
  const twVec2d a = ProjectToScreen(window, point);
  const twVec2d b = ProjectToScreen(window, point + UnrotateVector(up_));
  return (b - a).Length();
}

// --- View sets -------------------------------------------------------------------------------

bool twCameraImpl::SceneBox(twBox3d& box) const
{
  twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr;
  if (!database)
    return false;
  box = twBox3d(database->GetBoundingBox(0, 0));
  // Views around an empty scene would stand 1e20 away.
  return !box.IsEmpty();
}

twCameraState twCameraImpl::ViewRecord(int viewType, const twVec3d& eye, const twVec3d& center,
                                       const twVec3d& up)
{
  // The camera's own opening angle, near and far: a record applied with
  // SetState then frames as this camera does, where zeros would not.
  twCameraState state = GetState();
  state.viewType = viewType;
  state.eye = eye;
  state.center = center;
  state.up = up;
  return state;
}

std::vector<twCameraState> twCameraImpl::GetBoxViews(int viewType)
{
  std::vector<twCameraState> views;
  twBox3d box;
  if (!SceneBox(box))
    return views;
  const twVec3d c = box.GetCenter();
  const double r = (box.max - box.min).Length();
  auto add = [&](const twVec3d& eye, const twVec3d& up) {
    views.push_back(ViewRecord(viewType, eye, c, up));
    views.back().fieldOfView = 15.0f;
  };
  add(c + twVec3d(0, 0, r), {0, 1, 0});
  add(c - twVec3d(0, 0, r), {0, 1, 0});
  add(c + twVec3d(r, 0, 0), {0, 1, 0});
  add(c - twVec3d(r, 0, 0), {0, 1, 0});
  add(c + twVec3d(0, r, 0), {0, 0, 1});
  add(c - twVec3d(0, r, 0), {0, 0, 1});
  // The corners look at the centre with an up across their direction from
  // the origin, computed in the box's own float precision.
  const twBox3f corners(box);
  for (int i = 0; i < 8; ++i) {
    const twVec3f at = corners.Corner(i);
    add(twVec3d(at), twVec3d(at.Perpendicular()));
  }
  return views;
}

std::vector<twCameraState> twCameraImpl::Orbit(int viewType, float sweep, int steps, OrbitAxis axis)
{
  std::vector<twCameraState> views;
  twBox3d box;
  if (!SceneBox(box) || !(sweep > 0.0f) || !std::isfinite(sweep))
    return views;
  const twVec3d c = box.GetCenter();
  const double r = (box.max - box.min).Length();
  // Angles are counted, not summed: a float sum can stop growing.  The
  // angles below the sweep are exactly the first `count` multiples of the
  // step; comparing i × step with the sweep instead lets a product that
  // rounds just below it (360 / 39 × 39) add a view repeating the first.
  const int count = std::max(steps, 1);
  if (count > kMaxViewSet)
    return views;
  for (int i = 0; i < count; ++i) {
    const double a = i * static_cast<double>(sweep) / count * kDegree;
    const double s = r * std::sin(a), co = r * std::cos(a);
    switch (axis) {
      case OrbitAxis::kZ: views.push_back(ViewRecord(viewType, c + twVec3d(s, co, 0), c, {0, 0, 1})); break;
      case OrbitAxis::kX: views.push_back(ViewRecord(viewType, c + twVec3d(0, s, co), c, {1, 0, 0})); break;
      case OrbitAxis::kY: views.push_back(ViewRecord(viewType, c + twVec3d(co, 0, s), c, {0, 1, 0})); break;
    }
  }
  return views;
}

std::vector<twCameraState> twCameraImpl::GetOrbitZ(int viewType, float sweep, int steps)
{
  return Orbit(viewType, sweep, steps, OrbitAxis::kZ);
}

std::vector<twCameraState> twCameraImpl::GetOrbitX(int viewType, float sweep, int steps)
{
  return Orbit(viewType, sweep, steps, OrbitAxis::kX);
}

std::vector<twCameraState> twCameraImpl::GetOrbitY(int viewType, float sweep, int steps)
{
  return Orbit(viewType, sweep, steps, OrbitAxis::kY);
}

std::vector<twCameraState> twCameraImpl::GetViewSphere(int viewType, float latitudeStep, float longitudeStep)
{
  std::vector<twCameraState> views;
  const auto usable = [](float step) { return step > 0.0f && std::isfinite(step); };
  twBox3d box;
  if (!(latitudeStep < 180.0f) || !usable(latitudeStep) || !usable(longitudeStep) || !SceneBox(box))
    return views;
  if (std::ceil(180.0 / latitudeStep) * std::ceil(360.0 / longitudeStep) > kMaxViewSet)
    return views;
  const twVec3d c = box.GetCenter();
  const double r = (box.max - box.min).Length();
  const twVec3d zAxis(0, 0, 1);
  for (int i = 0; i * static_cast<double>(latitudeStep) < 180.0; ++i) {
    const double p = i * static_cast<double>(latitudeStep) * kDegree;
    for (int j = 0; j * static_cast<double>(longitudeStep) < 360.0; ++j) {
      const double t = j * static_cast<double>(longitudeStep) * kDegree;
      const twVec3d n(std::sin(p) * std::cos(t), std::sin(p) * std::sin(t), std::cos(p));
      const twVec3d eye = c + n * r;
      // The scene's z axis as seen in the plane facing the centre; at the
      // poles it has no direction there and the plane's own u axis serves.
      const twPlane3d facing(eye, n);
      const double u = zAxis.Dot(facing.uAxis), v = zAxis.Dot(facing.vAxis);
      const twVec3d up = std::sqrt(u * u + v * v) > 0.01 ? facing.uAxis * u + facing.vAxis * v : facing.uAxis;
      views.push_back(ViewRecord(viewType, eye, c, up));
    }
  }
  return views;
}
