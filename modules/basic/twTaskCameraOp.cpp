// The camera-operation task.  Execute gathers what nearly every operation
// needs (the active camera, the view size, the anchor mode and the scene
// box, which most operations hand to the camera at the end) and then runs
// one function per operation.
//
// Rotations: a quaternion is (x, y, z, w); the camera treats the zero
// quaternion as no rotation, and turning the camera by q applies the
// transpose of q's matrix to it, so that the scene is seen turned by q.
// Window points have their origin at the lower left, y upward.
//
// Guards: every motion that divides by the view's width or height does
// nothing on a view without area, and every computed eye, centre, up,
// rotation and field of view is checked before it is written, so that a
// degenerate input leaves the camera as it was instead of poisoning it with
// NaN or infinity (a later frame could not recover from that).

#include "twTaskCameraOp.h"

#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twCameraImpl.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twLine3.h"
#include "twMat4.h"
#include "twQuat4.h"
#include "twTaskDataCameraOp.h"
#include "twViewFlags.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

using twCameraAnchor::kAnchorCenter;
using twCameraAnchor::kAnchorEye;
using twCameraAnchor::kAnchorScene;

constexpr int kPerspective = 0;
constexpr int kOrthographic = 1;
constexpr int kLastViewType = 7;

constexpr int kRedrawAfterRelease = 0x10000;

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;

// Field-of-view limits: degrees in perspective, the width of the view in
// the other types.  The dolly's lower width is single precision, as the
// module has always stored it.
constexpr double kMinAngle = 1.0;
constexpr double kMaxAngle = 150.0;
constexpr double kMaxWidth = 1e20;
constexpr double kMinZoomWidth = 0.01;
constexpr double kMinDollyWidth = 0.001f;
constexpr double kMinRectangleWidth = 0.0001;

// Built when the module is loaded; the tools and commands edit it in place.
twTaskDataCameraOp g_cameraOpDefaults;

// The closest the exponential dolly lets the eye come to the centre.  It is
// shared by every camera and only ever shrinks (to a tenth of the smallest
// distance dollied from), so a close-up of a small part is still possible
// after a wide view.
float g_minDollyDistance = 0.1f;

const twQuat4d kNoRotation{0, 0, 0, 0};

bool IsFinite(const twVec3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

twVec3d Eye(twCamera* cam)
{
  const double* p = cam->GetEye();
  return {p[0], p[1], p[2]};
}

twVec3d Center(twCamera* cam)
{
  const double* p = cam->GetCenter();
  return {p[0], p[1], p[2]};
}

twVec3d Up(twCamera* cam)
{
  const double* p = cam->GetUp();
  return {p[0], p[1], p[2]};
}

// Eye and centre written together or not at all.
void MoveCamera(twCamera* cam, const twVec3d& eye, const twVec3d& center)
{
  if (!IsFinite(eye) || !IsFinite(center))
    return;
  cam->SetEye(eye.x, eye.y, eye.z);
  cam->SetCenter(center.x, center.y, center.z);
}

// A NaN (a degenerate input) keeps the old value; an overflow to infinity
// ends at the limit like any other large value.
void WriteFieldOfView(twCamera* cam, double value, double low, double high)
{
  if (std::isnan(value))
    return;
  cam->SetFieldOfView(static_cast<float>(std::clamp(value, low, high)));
}

bool SetCameraRotation(twCameraImpl& cam, const twQuat4d& q)
{
  if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
    return false;
  cam.Rotation() = q;
  return true;
}

// The width of a non-perspective view scaled on an exponential scale: a
// negative motion widens it by 3^(5|f|), a positive one narrows it, never
// by more than half.
double ScaledWidth(double width, double f)
{
  const double g = std::pow(3.0, -5.0 * f);
  return f < 0 ? width * g : width * 2.0 * g / (1.0 + g);
}

// Selected objects first, then the visible ones; meshes and point sets by
// their own object arguments; the whole scene when neither gives a box.
twBox3f SceneBox(twApp* app)
{
  twBox3f box;
  twDataBaseMgr* database = app->GetDataBaseMgr();
  if (!database)
    return box;
  if (app->GetBooleanFlag(twViewFlag::kMeshesShown)) {
    const int kind = app->GetLongFlag(twViewFlag::kMeshBoxKind);
    box = database->GetBoundingBox(1, kind);
    if (box.IsEmpty())
      box = database->GetBoundingBox(0, kind);
  }
  if (app->GetBooleanFlag(twViewFlag::kPointSetsShown)) {
    const int kind = app->GetLongFlag(twViewFlag::kPointSetBoxKind);
    box.AddBox(database->GetBoundingBox(1, kind));
    if (box.IsEmpty())
      box = database->GetBoundingBox(0, kind);
  }
  if (box.IsEmpty())
    box = database->GetBoundingBox(0, 0);
  return box;
}

struct Request {
  twApp* app;
  twCamera* cam;
  // Null for a camera of another module: the quaternion and the stored
  // matrices are only reachable on ours.
  twCameraImpl* own;
  const twTaskDataCameraOp& record;
  int anchor;
  int width;
  int height;

  bool HasArea() const { return width > 0 && height > 0; }
  bool HasMotion() const { return record.startX != record.endX || record.startY != record.endY; }
  bool Flag(int id) const { return app->GetBooleanFlag(id); }
};

// The view reset to the home of its base type and marked for a fit.  In
// the normal display mode the base type comes back; in the alignment and
// whole-scene modes the view keeps the type it shows, which the camera's
// own reset would otherwise replace.
void GoHome(twCamera* cam, bool restoreBaseType)
{
  const int shown = cam->GetViewType();
  if (restoreBaseType)
    cam->SetCurrentViewType(cam->GetBaseViewType());
  cam->Update();
  if (!restoreBaseType)
    cam->SetCurrentViewType(shown);
  cam->SetFitPending(true);
}

// Turns the camera by its orientation quaternion for good: about the
// centre, or about the eye in anchor mode 1; the up vector turns in every
// mode.
void FoldRotation(twCameraImpl& cam, int anchor)
{
  twVec3d eye, center, up;
  cam.RotatedPose(anchor, eye, center, up);
  cam.SetEye(eye.x, eye.y, eye.z);
  cam.SetCenter(center.x, center.y, center.z);
  cam.SetUp(up.x, up.y, up.z);
  cam.Rotation() = kNoRotation;
}

// A rotation turns a fixed axis view into a free orthographic one; the
// base type stays, so a reset brings the axis view back.  With bool flag
// 0x10008 on, the mouse and axis rotations keep the axis view and refuse.
bool LeaveAxisView(twCamera* cam, bool refuse)
{
  if (!twCamera::IsAxisView(cam->GetViewType()))
    return true;
  if (refuse)
    return false;
  cam->SetCurrentViewType(kOrthographic);
  return true;
}

void RotateAboutAxis(const Request& r)
{
  if (!r.own || !LeaveAxisView(r.cam, r.Flag(twViewFlag::kKeepAxisViews)))
    return;
  const twVec3d d = (Center(r.cam) - Eye(r.cam)).Normalized();
  const twVec3d up = Up(r.cam);
  twVec3d axis;
  switch (r.record.rotationAxis) {
    case 1: axis = {1, 0, 0}; break;
    case 2: axis = {0, 1, 0}; break;
    case 3: axis = {0, 0, 1}; break;
    case 4: axis = d.Cross(up); break;
    case 5: axis = up; break;
    default: axis = d; break;
  }
  const double angle = r.record.angleDegrees * kRadiansPerDegree;
  if (SetCameraRotation(*r.own, QuaternionFromAxisAngle(axis, angle)))
    FoldRotation(*r.own, r.anchor);
}

// A window point on the virtual trackball: a sphere of radius 0.8 near the
// lower-left corner of the view, a hyperbolic sheet beyond it.  The ball is
// not centred in the view; the tool has always felt that way.  The sizes
// are single precision as they always were.
twVec3d BallPoint(double x, double y, const Request& r, const twVec3d& s, const twVec3d& up, const twVec3d& d)
{
  const float u = static_cast<float>(x / r.width);
  const float v = static_cast<float>(y / r.height);
  const float r2 = u * u + v * v;
  const float z = r2 < 0.32f ? std::sqrt(0.64f - r2) : 0.32f / std::sqrt(r2);
  return (s * static_cast<double>(u) + up * static_cast<double>(v) - d * static_cast<double>(z)).Normalized();
}

// The drag rotation from the record's start point to its end point,
// replacing the previous one: the tools always measure from the start of
// the drag.
void RotateByMouse(const Request& r)
{
  const twTaskDataCameraOp& rec = r.record;
  if (!r.own || !r.HasMotion() || !r.HasArea())
    return;
  if (!LeaveAxisView(r.cam, r.Flag(twViewFlag::kKeepAxisViews)))
    return;
  const twVec3d d = (Center(r.cam) - Eye(r.cam)).Normalized();
  const twVec3d up = Up(r.cam);
  const twVec3d s = d.Cross(up);
  twQuat4d q;
  switch (rec.rotationStyle) {
    case 0: {
      const double m = std::min(r.width, r.height);
      const double dx = (rec.endX - rec.startX) / m, dy = (rec.endY - rec.startY) / m;
      // The axis lies in the screen, across the motion.
      const twVec2d across = twVec2d(-dy, dx).Normalized();
      q = QuaternionFromAxisAngle(s * across.x + up * across.y, std::numbers::pi * std::sqrt(dx * dx + dy * dy));
      break;
    }
    case 1: {
      const twVec3d vertical = r.Flag(twViewFlag::kYUp) ? twVec3d(0, 1, 0) : twVec3d(0, 0, 1);
      const twQuat4d turn = QuaternionFromAxisAngle(vertical, std::numbers::pi * (rec.endX - rec.startX) / r.width);
      const twQuat4d tilt = QuaternionFromAxisAngle(s, std::numbers::pi * (rec.endY - rec.startY) / r.height);
      q = MultiplyQuaternions(turn, tilt);
      break;
    }
    case 2: {
      const twVec3d p0 = BallPoint(rec.startX, rec.startY, r, s, up, d);
      const twVec3d p1 = BallPoint(rec.endX, rec.endY, r, s, up, d);
      const double a = std::acos(std::clamp(p0.Dot(p1), -1.0, 1.0));
      // Points this close have no usable axis between them.
      q = 2 * a < 1e-8 ? kNoRotation : QuaternionFromAxisAngle(p0.Cross(p1), 2 * a);
      break;
    }
    default:
      return;
  }
  SetCameraRotation(*r.own, q);
}

// Roll (6), yaw (7) and pitch (8) by the angle the pointer swept about the
// middle of the view.
void RotateAboutViewMiddle(const Request& r, int op)
{
  using namespace twCameraOp;
  if (!r.own)
    return;
  LeaveAxisView(r.cam, false);
  const twTaskDataCameraOp& rec = r.record;
  const double cx = r.width / 2.0, cy = r.height / 2.0;
  const double theta =
      std::atan2(rec.startY - cy, rec.startX - cx) - std::atan2(rec.endY - cy, rec.endX - cx);
  const twVec3d d = (Center(r.cam) - Eye(r.cam)).Normalized();
  const twVec3d up = Up(r.cam);
  const twVec3d axis = op == kRoll ? d : (op == kYaw ? up : d.Cross(up));
  SetCameraRotation(*r.own, QuaternionFromAxisAngle(axis, theta));
}

// Where the view ray through a window point meets the plane through the
// centre facing the camera; the ray's own origin when it runs along that
// plane or away from it.
twVec3d OnCenterPlane(twCamera* cam, double x, double y, const twVec3d& normal, const twVec3d& center)
{
  const twLine3d ray = cam->Unproject(static_cast<float>(x), static_cast<float>(y));
  const double along = normal.Dot(ray.direction);
  if (std::fabs(along) < 1e-8)
    return ray.origin;
  const double t = normal.Dot(center - ray.origin) / along;
  return t < 0 ? ray.origin : ray.PointAt(t);
}

// Moves eye and centre so that the scene point under the first window
// point ends under the second.
void Pan(twCamera* cam, int anchor, double x0, double y0, double x1, double y1)
{
  if (anchor == kAnchorEye || anchor == kAnchorCenter || (x0 == x1 && y0 == y1))
    return;
  const twVec3d eye = Eye(cam), center = Center(cam);
  const twVec3d normal = (center - eye).Normalized();
  const twVec3d delta = OnCenterPlane(cam, x1, y1, normal, center) - OnCenterPlane(cam, x0, y0, normal, center);
  MoveCamera(cam, eye - delta, center - delta);
}

void Dolly(const Request& r, bool vertical)
{
  const twTaskDataCameraOp& rec = r.record;
  if (!r.HasMotion() || !r.HasArea())
    return;
  const double f = vertical ? (rec.endY - rec.startY) / r.height : (rec.endX - rec.startX) / r.width;
  if (r.cam->GetViewType() != kPerspective) {
    WriteFieldOfView(r.cam, ScaledWidth(r.cam->GetFieldOfView(), f), kMinDollyWidth, kMaxWidth);
    return;
  }
  const twVec3d eye = Eye(r.cam), center = Center(r.cam);
  const twVec3d v = center - eye;
  const double dist = v.Length();
  // An eye on the centre has no direction to move along.
  if (dist == 0)
    return;
  const twVec3d u = v / dist;
  g_minDollyDistance = std::min(g_minDollyDistance, static_cast<float>(0.1f * dist));
  const double speed = r.app->GetFloatFlag(twViewFlag::kDollySpeed);
  if (r.Flag(twViewFlag::kExponentialDolly)) {
    // Inward the eye closes a share of the remaining way to the limit, so
    // it never passes it (at speeds up to 1); outward the distance grows
    // by the same exponential scale, whatever the speed.
    const double g = std::pow(3.0, -5.0 * f);
    const double t = f < 0 ? -dist * (g - 1) / 2 : (2 / (1 + g) - 1) * (dist - g_minDollyDistance) * speed;
    MoveCamera(r.cam, eye + u * t, center);
  } else {
    const double t = 100 * f * speed;
    MoveCamera(r.cam, eye + u * t, center + u * t);
  }
}

// Only horizontal motion zooms, also when it comes with a vertical dolly.
void Zoom(const Request& r)
{
  const double dx = r.record.endX - r.record.startX;
  if (std::fabs(dx) <= 0.0001 || !r.HasArea())
    return;
  const double p = dx / r.width;
  const double f = r.cam->GetFieldOfView();
  if (r.cam->GetViewType() == kPerspective)
    WriteFieldOfView(r.cam, f * std::pow(5.0, -p), kMinAngle, kMaxAngle);
  else
    WriteFieldOfView(r.cam, ScaledWidth(f, p), kMinZoomWidth, kMaxWidth);
}

void ZoomToRectangle(const Request& r)
{
  const twTaskDataCameraOp& rec = r.record;
  if (!r.own || !r.HasMotion() || !r.HasArea())
    return;
  const double f = r.cam->GetFieldOfView();
  if (r.cam->GetViewType() != kPerspective) {
    // The larger extent against the view's own proportions decides, so
    // that a band drawn along either axis still frames what it covers.
    const double share = std::max(std::fabs(rec.endX - rec.startX) / r.width,
                                  std::fabs(rec.endY - rec.startY) / r.height);
    r.own->Rotation() = kNoRotation;
    WriteFieldOfView(r.cam, f * share, kMinRectangleWidth, kMaxWidth);
    return;
  }

  // Three corners of the rectangle in the scene, at window depth 0.
  const twMat4d& toScene = r.own->Stored(twCameraImpl::kInverseFull);
  const twVec3d a = TransformPointMat4d(toScene, {rec.startX, rec.startY, 0});
  const twVec3d b = TransformPointMat4d(toScene, {rec.endX, rec.startY, 0});
  const twVec3d c = TransformPointMat4d(toScene, {rec.endX, rec.endY, 0});
  const twVec3d eye = Eye(r.cam);
  const twVec3d middle = (a + c) * 0.5;
  const twVec3d normal = eye - middle;
  const double l = normal.Length();
  if (!(l > 0))
    return;
  // The corners seen from the eye, on the plane through the middle that
  // faces the eye.
  bool ok = true;
  const auto onPlane = [&](const twVec3d& p) {
    const twVec3d dir = (p - eye).Normalized();
    const double along = normal.Dot(dir);
    if (along == 0) {
      ok = false;
      return p;
    }
    return eye + dir * (normal.Dot(middle - eye) / along);
  };
  const twVec3d a1 = onPlane(a), b1 = onPlane(b), c1 = onPlane(c);
  const double vertical = 2 * std::atan(0.5 * (c1 - b1).Length() / l);
  const double horizontal = 2 * std::atan(0.5 * (b1 - a1).Length() / (l * r.width / r.height));
  const double angle = std::max(vertical, horizontal) * kDegreesPerRadian;
  // The eye and its distance to the centre stay; the view turns towards
  // the rectangle's middle.
  const twVec3d center = eye + (middle - eye).Normalized() * (Center(r.cam) - eye).Length();
  if (!ok || !std::isfinite(angle) || !IsFinite(center))
    return;
  r.own->Rotation() = kNoRotation;
  MoveCamera(r.cam, eye, center);
  WriteFieldOfView(r.cam, angle, kMinAngle, kMaxAngle);
}

// The current view shrinks into the dragged rectangle: its middle moves to
// the middle of the view (unless an anchor forbids panning) and the view
// widens by the factor the rectangle is smaller than the view.
void ZoomOutToRectangle(const Request& r)
{
  const twTaskDataCameraOp& rec = r.record;
  if (!r.HasMotion() || !r.HasArea())
    return;
  constexpr double kUnbounded = std::numeric_limits<double>::infinity();
  const double ex = std::fabs(rec.endX - rec.startX), ey = std::fabs(rec.endY - rec.startY);
  const double k = std::min(ex > 0 ? r.width / ex : kUnbounded, ey > 0 ? r.height / ey : kUnbounded);
  if (r.own)
    r.own->Rotation() = kNoRotation;
  Pan(r.cam, r.anchor, (rec.startX + rec.endX) / 2, (rec.startY + rec.endY) / 2, r.width / 2.0, r.height / 2.0);
  const double f = r.cam->GetFieldOfView();
  if (r.cam->GetViewType() == kPerspective)
    WriteFieldOfView(r.cam, 2 * std::atan(k * std::tan(f / 2 * kRadiansPerDegree)) * kDegreesPerRadian, kMinAngle,
                     kMaxAngle);
  else
    WriteFieldOfView(r.cam, f * k, kMinRectangleWidth, kMaxWidth);
}

// Operations 20-25; eye and centre keep their offset.  The anchor flags
// are written with their change messages, so views and tools follow.  A
// position that is not a number places nothing, flags included.
void Place(const Request& r, int op, const twBox3f& scene)
{
  using namespace twCameraOp;
  const twVec3d eye = Eye(r.cam), center = Center(r.cam);
  const twVec3d v = center - eye;
  const twVec3d p(r.record.x, r.record.y, r.record.z);
  if ((op == kSetEye || op == kSetCenter || op == kSetUp) && !IsFinite(p))
    return;
  switch (op) {
    case kSetEye:
      r.app->SetVec3dFlag(twViewFlag::kEyeAnchor, p, true);
      MoveCamera(r.cam, p, p + v);
      break;
    case kKeepEyeAnchor:
      r.app->SetVec3dFlag(twViewFlag::kEyeAnchor, eye, true);
      break;
    case kSetCenter:
      r.app->SetVec3dFlag(twViewFlag::kCenterAnchor, p, true);
      MoveCamera(r.cam, p - v, p);
      break;
    case kCenterOnScene: {
      if (scene.IsEmpty())
        break;
      const twBox3d box = twBox3d(scene);
      const twVec3d middle = box.GetCenter();
      // Anchor mode 2 makes later fits keep this centre.
      r.app->SetLongFlag(twViewFlag::kAnchorMode, kAnchorCenter, true);
      r.app->SetVec3dFlag(twViewFlag::kCenterAnchor, middle, true);
      MoveCamera(r.cam, middle - v, middle);
      r.cam->SetBoundingBox(box);
      break;
    }
    case kKeepCenterAnchor:
      r.app->SetVec3dFlag(twViewFlag::kCenterAnchor, center, true);
      break;
    default:
      r.cam->SetUp(p.x, p.y, p.z);
      break;
  }
}

void FullRedraw(twApp* app, twDisplayMgr* display)
{
  twDataBaseMgr* database = app->GetDataBaseMgr();
  if (tw2DImageMgr* images = database ? database->Get2DImageMgr() : nullptr)
    images->InvalidateViewTextures(tw2DImageMgr::kAllChannels);
  display->SetRedrawMode(kRedrawAfterRelease);
  display->Redraw(twRedrawView::kAllQueued);
}

// The operations that work on the active camera.
bool NeedsActiveCamera(int op)
{
  using namespace twCameraOp;
  return op != kResetAllViews && op != kFrameAllViews && op != kFullRedraw;
}

}  // namespace

twTaskData* twTaskCameraOp::CreateTaskData()
{
  auto* record = new twTaskDataCameraOp;
  CopyTaskData(&g_cameraOpDefaults, record);
  return record;
}

twTaskData* twTaskCameraOp::GetDefaultTaskData() { return &g_cameraOpDefaults; }

void twTaskCameraOp::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  const auto* from = dynamic_cast<const twTaskDataCameraOp*>(source);
  auto* to = dynamic_cast<twTaskDataCameraOp*>(destination);
  if (!from || !to || from == to)
    return;
  // The record's assignment copies the header without the reference count
  // (nor the operation code) and then every field, so a field added later
  // is copied too.
  *to = *from;
  to->opCode = from->opCode;
}

bool twTaskCameraOp::Execute(twTaskData* data)
{
  using namespace twCameraOp;
  const auto* record = dynamic_cast<const twTaskDataCameraOp*>(data);
  twApp* app = GetApp();
  twDisplayMgr* display = app ? app->GetDisplayMgr() : nullptr;
  if (!record || !display)
    return false;
  const int op = record->opCode;
  twCamera* cam = display->GetActiveCamera();
  if (!cam && NeedsActiveCamera(op))
    return false;

  const Request r{app,
                  cam,
                  dynamic_cast<twCameraImpl*>(cam),
                  *record,
                  app->GetLongFlag(twViewFlag::kAnchorMode),
                  display->GetActiveViewWidth(),
                  display->GetActiveViewHeight()};
  const int views = display->GetNumViews();
  const twBox3f scene = SceneBox(app);
  const auto storeBox = [&] { cam->SetBoundingBox(twBox3d(scene)); };
  const bool normalDisplay = app->GetLongFlag(twViewFlag::kDisplayMode) == 0;

  switch (op) {
    case kResetActiveView:
      GoHome(cam, normalDisplay);
      return true;
    case kResetAllViews:
      for (int i = 0; i < views; ++i)
        if (twCamera* c = display->GetCamera(i))
          GoHome(c, normalDisplay);
      return true;
    case kClearRotation:
      if (r.own)
        r.own->Rotation() = kNoRotation;
      storeBox();
      return true;
    case kFoldRotation:
      if (r.own)
        FoldRotation(*r.own, r.anchor);
      storeBox();
      return true;
    case kRotate:
      if (record->rotationAxis == 0) {
        RotateByMouse(r);
        storeBox();
        return true;
      }
      if (record->rotationAxis >= 1 && record->rotationAxis <= 6) {
        RotateAboutAxis(r);
        return true;
      }
      return false;
    case kRoll:
    case kYaw:
    case kPitch:
      RotateAboutViewMiddle(r, op);
      storeBox();
      return true;
    case kPan:
      Pan(cam, r.anchor, record->startX, record->startY, record->endX, record->endY);
      storeBox();
      return true;
    case kDollyHorizontal:
    case kDollyVertical:
      if (r.anchor < kAnchorScene || r.anchor > kAnchorCenter)
        return false;
      if (r.anchor == kAnchorScene) {
        Dolly(r, op == kDollyVertical);
        storeBox();
      }
      Zoom(r);
      storeBox();
      return true;
    case kZoom:
      Zoom(r);
      storeBox();
      return true;
    case kZoomToRectangle:
      ZoomToRectangle(r);
      storeBox();
      return true;
    case kZoomOutToRectangle:
      ZoomOutToRectangle(r);
      storeBox();
      return true;
    case kFrameActiveView:
      cam->SetFitPending(true);
      return true;
    case kFrameAllViews:
      for (int i = 0; i < views; ++i)
        if (twCamera* c = display->GetCamera(i))
          c->SetFitPending(true);
      return true;
    case kSetEye:
    case kKeepEyeAnchor:
    case kSetCenter:
    case kCenterOnScene:
    case kKeepCenterAnchor:
    case kSetUp:
      Place(r, op, scene);
      return true;
    case kSetViewType:
      if (record->viewType < kPerspective || record->viewType > kLastViewType)
        return false;
      if (record->viewType != cam->GetViewType()) {
        cam->SetViewType(record->viewType);
        cam->SetFitPending(true);
      }
      return true;
    case kFullRedraw:
      FullRedraw(app, display);
      return true;
    default:
      return false;
  }
}
