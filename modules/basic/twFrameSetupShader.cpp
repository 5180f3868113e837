#include "twFrameSetupShader.h"

#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twCameraImpl.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twMat4.h"
#include "twPlane3d.h"
#include "twQuat4.h"
#include "twShaderDataFrameSetup.h"
#include "twTypeCodes.h"
#include "twViewFlags.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using twTypeCode::kAnalyticSurfaces;
using twTypeCode::kCompositeSurfaces;
using twTypeCode::kCurves;
using twTypeCode::kMarkers;
using twTypeCode::kMeshes;
using twTypeCode::kPointSets;

// Flat axes of a box (extent at most `flat`) get half its diagonal on
// either side of the centre, or `fallback` when the box is a point, so a
// single point or a flat scan still has a size to frame and a depth to
// clip.  Answers that distance: half the diagonal taken before the
// widening, or the fallback.
template <class T>
T WidenFlatAxes(twBox3T<T>& box, T flat, T fallback)
{
  const twVec3T<T> extent = box.max - box.min;
  const T half = extent.Length() / 2;
  const T r = half < T(1e-8) ? fallback : half;
  if (!(extent.x <= flat || extent.y <= flat || extent.z <= flat))
    return r;
  const twVec3T<T> c = box.GetCenter();
  for (int axis = 0; axis < 3; ++axis) {
    if (extent[axis] <= flat) {
      box.min[axis] = c[axis] - r;
      box.max[axis] = c[axis] + r;
    }
  }
  return r;
}

// An opening angle that frames: the camera's own, else the application's
// home angle, else 30 degrees.  Zero, a straight angle or more, or no number
// at all would put the eye at infinity or behind the scene.
double UsableFieldOfView(twApp* app, double degrees)
{
  const auto usable = [](double a) { return a > 0.0 && a < 180.0; };
  if (usable(degrees))
    return degrees;
  const double home = app->GetFloatFlag(twViewFlag::kHomeFieldOfView);
  return usable(home) ? home : 30.0;
}

// An up vector the view can use: one along the view leaves the frame
// undefined, so a perpendicular of the view stands in for it.
twVec3d UsableUp(const twVec3d& view, const twVec3d& up)
{
  if (view.Cross(up).LengthSquared() < 1e-16 * std::max(up.LengthSquared(), 1e-300))
    return view.Perpendicular();
  return up;
}

// The look-at of a turned pose, stored in the camera: a target apart from
// the eye (the scene's centre, or one unit up, when the two coincide) and
// at least a unit away along the view.
void LookAtGuarded(twCameraImpl& camera, const twVec3d& eye, twVec3d center, const twVec3d& up)
{
  if ((eye - center).LengthSquared() < 1e-16) {
    center = camera.HasBoundingBox() ? camera.GetBoundingBox().GetCenter() : twVec3d(0, 0, 0);
    if ((eye - center).LengthSquared() < 1e-16)
      center.z += 1.0;
  }
  const twVec3d target = (eye - center).LengthSquared() < 1.0 ? eye + (center - eye).Normalized() : center;
  const twVec3d upright = UsableUp((target - eye).Normalized(), up);
  gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, upright.x, upright.y, upright.z);
  camera.StoreWithInverse(twCameraImpl::kModelView, twCameraImpl::ReadGLMatrix(GL_MODELVIEW_MATRIX));
}

}  // namespace

struct twFrameSetupShader::Frame {
  twApp* app;
  twDisplayMgr* display;
  twCameraImpl* camera;
  twDataBaseMgr* database;
  tw2DImageMgr* images;
  int width, height;
  double aspect;
  int anchor;
  bool yUp;
};

void twFrameSetupShader::Draw(twShaderData* data, int)
{
  twDisplayMgr* display = GetDisplayMgr();
  auto* camera = display ? dynamic_cast<twCameraImpl*>(display->GetActiveCamera()) : nullptr;
  if (!app_ || !camera)
    return;
  const int mode = app_->GetLongFlag(twViewFlag::kDisplayMode);
  if (mode != 0 && mode != 1 && mode != 8)
    return;
  auto* record = dynamic_cast<twShaderDataFrameSetup*>(data);
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  Frame f{app_,
          display,
          camera,
          database,
          database ? database->Get2DImageMgr() : nullptr,
          display->GetActiveViewWidth(),
          display->GetActiveViewHeight(),
          2.0,
          app_->GetLongFlag(twViewFlag::kAnchorMode),
          app_->GetBooleanFlag(twViewFlag::kYUp)};
  // A printed frame has the paper's size.
  if (record && record->printing && record->printWidth > 0 && record->printHeight > 0) {
    f.width = record->printWidth;
    f.height = record->printHeight;
  }
  // A view without width would have aspect 0, and an orthographic height of
  // W / (2 aspect) is then infinite: it is framed like a view without height.
  if (f.height > 0.0001 && f.width > 0)
    f.aspect = static_cast<double>(f.width) / f.height;

  glEnable(GL_DEPTH_TEST);
  const int view = display->GetActiveView();
  if (mode == 0 || (mode == 1 && (view == app_->GetLongFlag(twViewFlag::kAlignViewA) ||
                                  view == app_->GetLongFlag(twViewFlag::kAlignViewB))))
    SetupSceneView(f);
  else if (mode == 1)
    SetupPlainView(f);
  else
    SetupFullSceneView(f);
  SetupProjection(f);
  SetupViewport(f, record);
  UpdateCompositeMatrix(f);
  glDepthMask(GL_TRUE);

  if (record && record->useImage && f.images &&
      (mode != 0 || f.images->HasMeshImage(-1, record->imageLayer)))
    f.images->RestoreViewImage(-1, record->imageLayer);
  camera->SetChanged(true);
}

// --- Scene boxes and fits --------------------------------------------------------------------

twBox3f twFrameSetupShader::CollectSceneBox(Frame& f, bool everything)
{
  if (f.images)
    f.images->InvalidateViewTextures(8);
  twBox3f box;
  if (!f.database)
    return box;
  const bool meshes = everything || f.app->GetBooleanFlag(twViewFlag::kMeshesShown);
  const bool points = everything || f.app->GetBooleanFlag(twViewFlag::kPointSetsShown);
  const int meshArgument = everything ? 0 : f.app->GetLongFlag(twViewFlag::kMeshBoxKind);
  const int pointArgument = everything ? 0 : f.app->GetLongFlag(twViewFlag::kPointSetBoxKind);
  // The selection first, then the visible objects; analytic surfaces only
  // frame a scene that has nothing else.
  for (const int selection : {2, 1, 0}) {
    if (meshes)
      box.AddBox(f.database->GetBoundingBoxEx(0, kMeshes, selection, meshArgument));
    if (points)
      box.AddBox(f.database->GetBoundingBoxEx(0, kPointSets, selection, pointArgument));
    for (const int kind : {kMarkers, kCurves, kCompositeSurfaces})
      box.AddBox(f.database->GetBoundingBoxEx(0, kind, selection, 0));
    if (box.IsEmpty())
      box.AddBox(f.database->GetBoundingBoxEx(0, kAnalyticSurfaces, selection, 0));
    if (!box.IsEmpty())
      break;
  }
  return box;
}

twFrameSetupShader::Framing twFrameSetupShader::FrameBox(Frame& f, const twBox3f& box)
{
  twCameraImpl& camera = *f.camera;
  // A perspective view frames by its opening angle.  The other views keep
  // their width in the same value, which is no angle: their framing
  // distance comes from the home field of view, so an orthographic width
  // never puts the eye behind the box.
  const double fov = UsableFieldOfView(
      f.app, camera.GetViewType() == 0 ? camera.GetFieldOfView() : f.app->GetFloatFlag(twViewFlag::kHomeFieldOfView));
  Framing framing;
  framing.direction = camera.GetViewDirection();
  const twVec3d up = UsableUp(framing.direction, camera.Up());
  const twPlane3d plane =
      twPlane3d::FromOriginAndAxes(twVec3d(box.GetCenter()), framing.direction.Cross(up), up);
  twBox2d outline;
  const twBox3d corners(box);
  for (int i = 0; i < 8; ++i)
    outline.Extend(plane.GetPlaneCoords(corners.Corner(i)));
  const twVec3d p = plane.Evaluate(outline.min.x, outline.min.y);
  const twVec3d q = plane.Evaluate(outline.max.x, outline.max.y);
  framing.distance = 0.4 * (q - p).Length() / std::tan(fov * std::numbers::pi / 360.0);
  framing.middle = (p + q) * 0.5;
  framing.eye = framing.middle - framing.direction * framing.distance;
  return framing;
}

twVec3d twFrameSetupShader::Framing::CenterOr(const twVec3d& center) const
{
  // A box too small to stand back from still gets a centre in front of the
  // eye, so the view keeps its direction.
  return distance > 1e-5 ? center : eye + direction * 1e-5;
}

void twFrameSetupShader::FitCameraToBox(Frame& f, twBox3f box)
{
  twCameraImpl& camera = *f.camera;
  if (box.IsEmpty()) {
    camera.ResetView();
  } else {
    WidenFlatAxes(box, 1e-8f, 0.01f);
    camera.Rotation() = twQuat4d(0, 0, 0, 0);
    const Framing framing = FrameBox(f, box);
    const twVec3d center = framing.CenterOr(twVec3d(box.GetCenter()));
    camera.SetEye(framing.eye.x, framing.eye.y, framing.eye.z);
    camera.SetCenter(center.x, center.y, center.z);
  }
  camera.SetFitRequest(false);
  camera.SetBoundingBox(twBox3d(box));
}

void twFrameSetupShader::SetupSceneView(Frame& f)
{
  twCameraImpl& camera = *f.camera;
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  bool fitted = false;
  twBox3f box;
  if (camera.IsFitRequested()) {
    box = CollectSceneBox(f, false);
    if (box.IsEmpty()) {
      camera.ResetView();
    } else {
      const double halfDiagonal = WidenFlatAxes(box, 1e-8f, 0.01f);
      camera.Rotation() = twQuat4d(0, 0, 0, 0);
      const int type = camera.GetViewType();
      const twVec3d eyeAnchor(f.app->GetVec3fFlag(twViewFlag::kEyeAnchor));
      const twVec3d centerAnchor(f.app->GetVec3fFlag(twViewFlag::kCenterAnchor));
      if (twCamera::IsAxisView(type)) {
        twVec3d start;
        bool placed = true;
        switch (f.anchor) {
          case 0: start = twVec3d(box.GetCenter()); break;
          case 1: start = eyeAnchor; break;
          case 2: start = centerAnchor; break;
          default: placed = false; break;
        }
        if (placed) {
          camera.SetEye(start.x, start.y, start.z);
          camera.SetCenter(start.x, start.y, start.z);
        }
        // Each axis view steps back along its axis by the widened box's
        // diagonal plus half the scene's own: the eye in anchor modes 0 and
        // 2, the centre (the other way) when the eye is anchored.  A flat
        // scan's widening thus counts once, not one and a half times.
        const twBox3d widened(box);
        const double step = (widened.max - widened.min).Length() + halfDiagonal;
        struct AxisStep {
          twVec3d up;
          twVec3d yUpMove, zUpMove;
        };
        static const AxisStep kSteps[6] = {
            {{0, 0, -1}, {0, 1, 0}, {0, 0, 1}},   // top
            {{0, 0, 1}, {0, -1, 0}, {0, 0, -1}},  // bottom
            {{0, 1, 0}, {0, 0, 1}, {0, -1, 0}},   // front
            {{0, 1, 0}, {0, 0, -1}, {0, 1, 0}},   // back
            {{0, 1, 0}, {-1, 0, 0}, {-1, 0, 0}},  // left
            {{0, 1, 0}, {1, 0, 0}, {1, 0, 0}},    // right
        };
        const AxisStep& row = kSteps[type - 2];
        if (f.yUp)
          camera.SetUp(row.up.x, row.up.y, row.up.z);
        twVec3d eye = camera.Eye(), center = camera.Center();
        const twVec3d move = (f.yUp ? row.yUpMove : row.zUpMove) * step;
        if (f.anchor == 0 || f.anchor == 2)
          eye += move;
        else if (f.anchor == 1)
          center -= move;
        camera.SetCenter(center.x, center.y, center.z);
        camera.SetEye(eye.x, eye.y, eye.z);
      } else if (type == 0 || type == 1) {
        if (f.app->GetBooleanFlag(twViewFlag::kFitResetsFieldOfView))
          camera.SetFieldOfView(f.app->GetFloatFlag(twViewFlag::kHomeFieldOfView));
        const Framing framing = FrameBox(f, box);
        const twVec3d e = framing.eye, c = framing.CenterOr(framing.middle);
        // The anchored modes keep the fitted viewing vector c - e.
        switch (f.anchor) {
          case 0:
            camera.SetEye(e.x, e.y, e.z);
            camera.SetCenter(c.x, c.y, c.z);
            break;
          case 1: {
            const twVec3d center = eyeAnchor + (c - e);
            camera.SetEye(eyeAnchor.x, eyeAnchor.y, eyeAnchor.z);
            camera.SetCenter(center.x, center.y, center.z);
            break;
          }
          case 2: {
            const twVec3d eye = centerAnchor - (c - e);
            camera.SetCenter(centerAnchor.x, centerAnchor.y, centerAnchor.z);
            camera.SetEye(eye.x, eye.y, eye.z);
            break;
          }
          default:
            break;
        }
      }
      fitted = true;
    }
    camera.SetFitRequest(false);
    camera.SetBoundingBox(twBox3d(box));
  }

  // The drag rotation turns the eye about the centre, or the centre about
  // the eye when the eye is anchored.
  twVec3d eye, center, up;
  camera.RotatedPose(f.anchor == 1 ? 1 : 0, eye, center, up);
  LookAtGuarded(camera, eye, center, up);

  // A fitted orthographic or axis view takes the box's width in eye space.
  if (fitted && camera.GetViewType() != 0) {
    const twMat4d& modelView = camera.Stored(twCameraImpl::kModelView);
    twBox3d eyeBox;
    const twBox3d corners(box);
    for (int i = 0; i < 8; ++i)
      eyeBox.AddPoint(TransformPointMat4d(modelView, corners.Corner(i)));
    const double ex = eyeBox.max.x - eyeBox.min.x, ey = eyeBox.max.y - eyeBox.min.y;
    camera.SetFieldOfView(static_cast<float>(1.1 * std::max(ex, f.aspect * ey)));
  }
}

void twFrameSetupShader::LookAtCamera(Frame& f)
{
  twVec3d eye, center, up;
  f.camera->RotatedPose(0, eye, center, up);
  LookAtGuarded(*f.camera, eye, center, up);
}

void twFrameSetupShader::SetupPlainView(Frame& f)
{
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  if (f.camera->IsFitRequested()) {
    twBox3f box;
    if (f.database) {
      box = f.database->GetBoundingBoxEx(1, kMeshes, 0, 0);
      const twBox3f points = f.database->GetBoundingBoxEx(1, kPointSets, 0, 0);
      if (!points.IsEmpty())
        box.AddBox(points);
    }
    FitCameraToBox(f, box);
  }
  LookAtCamera(f);
}

void twFrameSetupShader::SetupFullSceneView(Frame& f)
{
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  if (f.camera->IsFitRequested())
    FitCameraToBox(f, CollectSceneBox(f, true));
  LookAtCamera(f);
}

// --- Projection, viewport, composite ---------------------------------------------------------

void twFrameSetupShader::SetupProjection(Frame& f)
{
  twCameraImpl& camera = *f.camera;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const double width = camera.GetFieldOfView();
  const double halfW = width / 2.0, halfH = width / (2.0 * f.aspect);
  const int type = camera.GetViewType();
  const bool haveBox = camera.HasBoundingBox();

  if (!haveBox && type == 1) {
    glOrtho(-halfW, halfW, -halfH, halfH, -5000.0, 5000.0);
  } else {
    // The scene in eye space: its depth range sets near and far.
    twBox3d eyeBox;
    double diagonal = 0.0;
    if (haveBox) {
      twBox3d box = camera.GetBoundingBox();
      WidenFlatAxes(box, 0.0001, 0.0);
      diagonal = (box.max - box.min).Length();
      const twMat4d& modelView = camera.Stored(twCameraImpl::kModelView);
      for (int i = 0; i < 8; ++i)
        eyeBox.AddPoint(TransformPointMat4d(modelView, box.Corner(i)));
    }
    const double zmin = eyeBox.min.z, zmax = eyeBox.max.z;
    double nearPlane = camera.GetNear(), farPlane = camera.GetFar();
    const auto anchored = [&] {
      nearPlane = 1e-8;
      if (haveBox)
        farPlane = diagonal;
    };
    if (type == 0 || type == 1) {
      if (f.anchor == 0 || f.anchor == 2) {
        if (haveBox) {
          if (type == 0)
            nearPlane = zmax > 0 ? 0.001 : std::fabs(zmax) * 0.3;
          else
            nearPlane = zmax > 0 ? 1e-8 : std::fabs(zmax) * 0.1;
          farPlane = zmin > 0 ? 10000.0 : std::fabs(zmin) * 1.1;
        }
        if (type == 0 && nearPlane < 0.001)
          nearPlane = 0.001;
        if (100.0 * nearPlane > farPlane)
          farPlane = 100.0 * nearPlane;
      } else if (f.anchor == 1) {
        anchored();
      }
    } else if (twCamera::IsAxisView(type) && haveBox) {
      // An axis view looks along its eye-space z like any other: the depth
      // and the span of the scene are taken along it, so a part long in
      // the viewing direction is not cut by the far plane.
      const twVec3d e = camera.Eye(), c = camera.Center();
      const double depth = zmax;
      const double span = (e - c).Length() + (zmax - zmin);
      if (depth > 0) {
        nearPlane = 1e-8;
        farPlane = span + 100.0;
      } else {
        nearPlane = std::min(std::fabs(depth) * 0.01, span * 0.0001);
        farPlane = nearPlane + span;
      }
      if (std::fabs(100.0 * nearPlane) > std::fabs(farPlane))
        farPlane = 100.0 * nearPlane;
    }
    camera.SetNear(static_cast<float>(nearPlane));
    camera.SetFar(static_cast<float>(farPlane));
    const double n = camera.GetNear(), fa = camera.GetFar();
    if (type == 0) {
      const double top = n * std::tan(UsableFieldOfView(f.app, camera.GetFieldOfView()) * std::numbers::pi / 360.0);
      glFrustum(-top * f.aspect, top * f.aspect, -top, top, n, fa);
    } else if (type >= 1 && type <= 7) {
      glOrtho(-halfW, halfW, -halfH, halfH, n, fa);
    }
  }
  camera.StoreWithInverse(twCameraImpl::kProjection, twCameraImpl::ReadGLMatrix(GL_PROJECTION_MATRIX));
  // The passes after this one place their objects in the model-view.
  glMatrixMode(GL_MODELVIEW);
}

void twFrameSetupShader::SetupViewport(Frame& f, const twShaderDataFrameSetup* record)
{
  twCameraImpl& camera = *f.camera;
  int x = 0, y = 0, w = f.width, h = f.height;
  bool own = false;
  if (record && record->ownViewport) {
    x = record->viewportX;
    y = record->viewportY;
    w = record->viewportWidth;
    h = record->viewportHeight;
    own = true;
  } else if (record && record->printing) {
    own = true;  // the paper's size, from Draw
  } else if (!camera.IsViewportReset()) {
    return;
  }
  glViewport(x, y, w, h);
  const twMat4f viewport = MakeViewportMat4f(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                                             static_cast<float>(h));
  camera.StoreWithInverse(twCameraImpl::kViewport, twMat4d(viewport));
  // An own viewport leaves the flag set, so the next ordinary frame gives
  // the whole view back.
  camera.SetViewportReset(own);
}

void twFrameSetupShader::UpdateCompositeMatrix(Frame& f)
{
  twCameraImpl& camera = *f.camera;
  camera.StoreWithInverse(twCameraImpl::kFull, camera.Stored(twCameraImpl::kViewport) *
                                                    camera.Stored(twCameraImpl::kProjection) *
                                                    camera.Stored(twCameraImpl::kModelView));
}
