#include "twTaskPlaneWidgetEditor.h"

#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twPlane3d.h"
#include "twQuat4.h"
#include "twTaskDataPlaneWidgetEditor.h"

#include <numbers>

namespace {

twTaskDataPlaneWidgetEditor g_planeWidgetEditorDefaults;

constexpr int kFlagThroughCentre = 0x10D01;
constexpr int kFlagKeepAspect = 0x19004;

// Operations.
constexpr int kOpFit = 0;
constexpr int kOpUserPlane = 1;
constexpr int kOpFlip = 2;
constexpr int kOpTranslate = 3;
constexpr int kOpRotate = 4;
constexpr int kOpScaleU = 5;
constexpr int kOpScaleV = 6;

// Orientations of the fit.
constexpr int kFacingViewer = 6;

// How far the fitted plane reaches beyond a box face, as a share of the
// box's extent on each side of the centre.
constexpr double kBoxShare = 0.6;
constexpr double kViewShare = 0.5;

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Any inverted axis leaves the box without a size to fit to.
bool IsEmpty(const twBox3d& box) { return box.min.x > box.max.x || box.min.y > box.max.y || box.min.z > box.max.z; }

// Sizes the plane to span 2 e a by 2 e b, symmetric about its origin; with
// `keep` the smaller side first grows to the record's aspect.
void Size(twPlane3d& plane, double a, double b, double e, bool keep, double aspect)
{
  if (keep) {
    if (b < a * aspect)
      b = a * aspect;
    else
      a = b / aspect;
  }
  plane.SetSymmetric(twPlane3d::kHandleSymmetricU, true);
  plane.SetSymmetric(twPlane3d::kHandleSymmetricV, true);
  plane.SetHandleValue(twPlane3d::kHandleUMax, static_cast<float>(e * a));
  plane.SetHandleValue(twPlane3d::kHandleVMax, static_cast<float>(e * b));
}

void Turn(twPlane3d& plane, const twVec3d& axis, double degrees)
{
  plane.RotateByQuaternion(QuaternionFromAxisAngle(axis, Radians(degrees)));
}

// Operation 0 by orientation: false when the orientation is unknown or the
// viewer's frame is not to be had.
bool Fit(twApp* app, const twTaskDataPlaneWidgetEditor& r, bool throughCentre, bool keep, twPlane3d& plane)
{
  const twBox3d& box = r.box;
  twVec3d o = box.GetCenter();
  const double ex = box.max.x - box.min.x, ey = box.max.y - box.min.y, ez = box.max.z - box.min.z;
  twVec3d p1, p2;
  double a = 0, b = 0;
  switch (r.orientation) {
  case 0:
    if (!throughCentre)
      o.z = box.max.z;
    p1 = {1, 0, 0}, p2 = {0, 1, 0}, a = ex, b = ey;
    break;
  case 1:
    if (!throughCentre)
      o.x = box.max.x;
    p1 = {0, 0, -1}, p2 = {0, 1, 0}, a = ez, b = ey;
    break;
  case 2:
    if (!throughCentre)
      o.y = box.max.y;
    p1 = {1, 0, 0}, p2 = {0, 0, -1}, a = ex, b = ez;
    break;
  case 3:
    if (!throughCentre)
      o.z = box.min.z;
    p1 = {-1, 0, 0}, p2 = {0, 1, 0}, a = ex, b = ey;
    break;
  case 4:
    if (!throughCentre)
      o.x = box.min.x;
    p1 = {0, 0, 1}, p2 = {0, 1, 0}, a = ez, b = ey;
    break;
  case 5:
    if (!throughCentre)
      o.y = box.min.y;
    p1 = {1, 0, 0}, p2 = {0, 0, 1}, a = ex, b = ez;
    break;
  case kFacingViewer: {
    twCamera* camera = app->GetDisplayMgr()->GetActiveCamera();
    if (!camera)
      return false;
    twVec3d right, up, direction;
    camera->GetViewAxes(right, up, direction);
    p1 = up;
    p2 = up.Cross(direction);
    plane = twPlane3d(o, o + p1, o + p2);
    Size(plane, r.viewWidth, r.viewHeight, kViewShare, false, r.aspect);
    return true;
  }
  default:
    return false;
  }
  plane = twPlane3d(o, o + p1, o + p2);
  Size(plane, a, b, kBoxShare, keep, r.aspect);
  return true;
}

}  // namespace

twTaskData* twTaskPlaneWidgetEditor::CreateTaskData()
{
  auto* record = new twTaskDataPlaneWidgetEditor;
  CopyTaskData(&g_planeWidgetEditorDefaults, record);
  return record;
}

twTaskData* twTaskPlaneWidgetEditor::GetDefaultTaskData() { return &g_planeWidgetEditorDefaults; }

void twTaskPlaneWidgetEditor::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  const auto* from = dynamic_cast<const twTaskDataPlaneWidgetEditor*>(source);
  auto* to = dynamic_cast<twTaskDataPlaneWidgetEditor*>(destination);
  if (!from || !to || from == to)
    return;
  // The assignment copies the header without the reference count and the
  // operation code, then every field.
  *to = *from;
  to->opCode = from->opCode;
}

bool twTaskPlaneWidgetEditor::Execute(twTaskData* data)
{
  const auto* record = dynamic_cast<const twTaskDataPlaneWidgetEditor*>(data);
  twApp* app = GetApp();
  twAnalyticSurfaceMgr* analytics = app ? app->GetDataBaseMgr()->GetAnalyticSurfaceMgr() : nullptr;
  if (!record || !analytics)
    return false;
  const twTaskDataPlaneWidgetEditor& r = *record;
  const int op = r.opCode;
  if (op < kOpFit || op > kOpScaleV)
    return false;
  const bool throughCentre = app->GetBooleanFlag(kFlagThroughCentre);
  const bool keep = app->GetBooleanFlag(kFlagKeepAspect);

  // A fit needs a box to fit to and an aspect it can keep; without them the
  // plane is left as it is rather than sized to the empty box's 1e20 corners.
  const bool fitsBox = op == kOpUserPlane || (op == kOpFit && r.orientation != kFacingViewer);
  if (fitsBox && IsEmpty(r.box))
    return false;
  if (fitsBox && keep && !(r.aspect > 0.0f))
    return false;
  if (op == kOpFit && (r.orientation < 0 || r.orientation > kFacingViewer))
    return false;

  const int id = app->GetLongFlag(r.planeFlag);
  twAnalyticPlane* object = analytics->GetPlane(id);
  if (!object)
    return false;
  twPlane3d plane;
  object->GetPlane3d(plane);

  switch (op) {
  case kOpFit:
    if (!Fit(app, r, throughCentre, keep, plane))
      return false;
    break;
  case kOpUserPlane: {
    twVec3d o = r.box.GetCenter();
    if (!throughCentre)
      o.z = r.box.max.z;
    plane = twPlane3d(o, o + twVec3d(1, 0, 0), o + twVec3d(0, 1, 0));
    Size(plane, r.box.max.x - r.box.min.x, r.box.max.y - r.box.min.y, kBoxShare, keep, r.aspect);
    if (r.tiltX != 0.0f)
      Turn(plane, {1, 0, 0}, r.tiltX);
    if (r.tiltY != 0.0f)
      Turn(plane, {0, 1, 0}, r.tiltY);
    break;
  }
  case kOpFlip:
    plane.Flip();
    break;
  case kOpTranslate:
    if (r.absolute)
      plane.origin = r.translation;
    else
      plane.origin += plane.uAxis * r.translation.x + plane.vAxis * r.translation.y + plane.normal * r.translation.z;
    break;
  case kOpRotate: {
    const twVec3d* axes[3] = {&plane.uAxis, &plane.vAxis, &plane.normal};
    if (r.rotationAxis >= 0 && r.rotationAxis < 3) {
      const twVec3d axis = *axes[r.rotationAxis];
      Turn(plane, axis, r.rotationAngle);
    }
    break;
  }
  case kOpScaleU:
  case kOpScaleV: {
    double su = plane.umax, sv = plane.vmax;
    if (!r.absolute) {
      const double factor = op == kOpScaleU ? r.scaleU : r.scaleV;
      if (op == kOpScaleU || keep)
        su *= factor;
      if (op == kOpScaleV || keep)
        sv *= factor;
    }
    plane.SetHandleValue(twPlane3d::kHandleUMax, static_cast<float>(su));
    plane.SetHandleValue(twPlane3d::kHandleVMax, static_cast<float>(sv));
    break;
  }
  }

  object->SetPlane3d(plane);
  analytics->SetActive(id, true);
  return true;
}
