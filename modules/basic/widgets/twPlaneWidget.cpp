/*
 * Picks and drags a rectangular patch with the mouse, changing the stored plane a step at a time.
 * BeginDrag reads the plane and PickPlane casts a ray through the cursor, tries the handles in a
 * fixed order, and leaves the grabbed part and a reference plane in the data record. Drag then
 * reads the plane afresh, lets DragPlane move, turn or resize the copy, and writes it back. The
 * last hit, its patch coordinates and the captured aspect ratio carry over from the pick to later
 * steps, so a drag depends on a successful BeginDrag.
 */
#include "twPlaneWidget.h"

#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twPlane3d.h"
#include "twQuat4.h"
#include "twSegment2.h"
#include "twWidgetMath.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kAspectLockFlag = 0x19004;
constexpr int kPlaneFlag = 0x27000;
// Window tolerance of the corner square (half its side), the edges and the
// axis lines, in pixels.
constexpr double kPickPixels = 5.0;
// A pick ray this close to parallel sees the plane edge-on; within this
// many model units of it the body is still grabbed.
constexpr double kEdgeOnDot = 1e-16;
constexpr double kEdgeOnDistance = 5.0;

using twWidgetMath::Inside;

// Corner sub-parts 1-4 name the handle points 0, 2, 3 and 1.
constexpr int kCornerHandle[4] = {0, 2, 3, 1};

enum Part { kBody = 0, kCorner = 8, kThickness = 9, kEdgeU = 10, kEdgeV = 11 };

twVec2d Window(const twMat4d& window, const twVec3d& p) { return ProjectToScreen(window, p); }

// The closest point itself is dropped; callers need just the value returned with it, which they
// compare with the pixel tolerance because the end points are already in window coordinates.
double SegmentDistance(const twVec2d& a, const twVec2d& b, const twVec2d& p)
{
  twVec2d closest;
  return twSegment2d(a, b).ClosestPoint(p, closest);
}

// The window rectangle an axis-aligned cube of half-size `b` at `centre`
// covers.
twBox2d CubeWindowRect(const twMat4d& window, const twVec3d& centre, double b)
{
  twBox2d rect;
  // The three low bits of i choose the signs along the model axes, so i = 5 (binary 101) gives the
  // corner +b, -b, +b. The cube does not turn with the patch.
  for (int i = 0; i < 8; ++i) {
    const twVec3d corner = centre + twVec3d(i & 1 ? b : -b, i & 2 ? b : -b, i & 4 ? b : -b);
    rect.Extend(Window(window, corner));
  }
  return rect;
}

// `hit` is written only on success, so callers must test the result before using it.
bool HitPlane(const twPlane3d& plane, const twLine3d& ray, twVec3d& hit)
{
  double t = 0;
  if (!plane.IntersectRay(ray, t))
    return false;
  hit = ray.PointAt(t);
  return true;
}

}  // namespace

twPlaneWidget::twPlaneWidget(bool createData)
{
  // Without createData no record is installed here, and PickPlane refuses a null record, so a
  // subclass has to supply its own before it can be dragged.
  if (createData) {
    SetData(new twPlaneWidgetData);
    boundFlagId_ = kPlaneFlag;
    DisablePart(kThickness);
  }
}

twPlaneWidget::~twPlaneWidget() = default;

// --- The bound object --------------------------------------------------------------------

twAnalyticSurfaceMgr* twPlaneWidget::Analytics()
{
  return app_ && app_->GetDataBaseMgr() ? app_->GetDataBaseMgr()->GetAnalyticSurfaceMgr() : nullptr;
}

// The flag is looked up at each call, so changing its value makes the widget edit another object
// from the next read on.
int twPlaneWidget::BoundObjectId() { return app_ ? app_->GetLongFlag(boundFlagId_) : 0; }

twAnalyticPlane* twPlaneWidget::BoundPlane()
{
  twAnalyticSurfaceMgr* analytics = Analytics();
  return analytics ? analytics->GetPlane(BoundObjectId()) : nullptr;
}

// Fills a copy: changes to `plane` reach the object only through WritePlane. On false the caller's
// plane is left as it was.
bool twPlaneWidget::ReadPlane(twPlane3d& plane)
{
  twAnalyticPlane* object = BoundPlane();
  if (!object)
    return false;
  object->GetPlane3d(plane);
  return true;
}

void twPlaneWidget::WritePlane(const twPlane3d& plane)
{
  if (twAnalyticPlane* object = BoundPlane())
    object->SetPlane3d(plane);
}

// --- twWidget ------------------------------------------------------------------------------

void twPlaneWidget::SetPosition(double x, double y, double z)
{
  twPlane3d plane;
  if (!ReadPlane(plane))
    return;
  plane.origin = twVec3d(x, y, z);
  WritePlane(plane);
}

// Falls back to the model origin when no plane can be read, so a caller cannot tell that case from
// a plane lying there. `out` must not be null.
twVec3d* twPlaneWidget::GetPosition(twVec3d* out)
{
  twPlane3d plane;
  *out = ReadPlane(plane) ? plane.origin : twVec3d(0, 0, 0);
  return out;
}

bool twPlaneWidget::Pick(float, float, int*) { return false; }

bool twPlaneWidget::BeginDrag(float x, float y)
{
  twPlane3d plane;
  if (!ReadPlane(plane)) {
    SetActivePart(kNoPart);
    return false;
  }
  return PickPlane(PlaneData(), plane, x, y);
}

bool twPlaneWidget::Drag(float x, float y)
{
  twPlaneWidgetData* data = PlaneData();
  twPlane3d plane;
  if (!data || !data->dragging || !ReadPlane(plane))
    return false;
  // DragPlane hands the plane back unchanged when there is no camera or the ray misses; that still
  // counts as a handled step and returns true.
  WritePlane(DragPlane(data, plane, x, y));
  return true;
}

twVec3d twPlaneWidget::StandardNormal(int index)
{
  static const twVec3d normals[6] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
  // The second modulo folds negative indices into range: -1 % 6 is -1 in C++, plus 6 is 5, which
  // picks the -z normal.
  return normals[((index % 6) + 6) % 6];
}

int twPlaneWidget::NextOrientation(bool forward) const
{
  if (forward)
    return orientation_ >= 5 || orientation_ < 0 ? 0 : orientation_ + 1;
  return orientation_ <= 0 || orientation_ > 5 ? 5 : orientation_ - 1;
}

// The index advances only when a plane could be read. A new widget starts at index 0, so its first
// forward step goes to index 1, the +y normal.
bool twPlaneWidget::StepOrientation(bool forward)
{
  twPlane3d plane;
  if (!ReadPlane(plane))
    return false;
  orientation_ = NextOrientation(forward);
  plane.SetNormal(StandardNormal(orientation_));
  WritePlane(plane);
  return true;
}

// --- Helpers -------------------------------------------------------------------------------

bool twPlaneWidget::AspectLocked() { return app_ && app_->GetBooleanFlag(kAspectLockFlag); }

void twPlaneWidget::CaptureAspect(const twPlane3d& plane)
{
  // Captured whether or not the lock is on, so that a lock switched on
  // between drags works from the patch that was grabbed.
  aspect_ = static_cast<float>(plane.GetAspect());
}

twPlane3d twPlaneWidget::Turned(const twPlane3d& plane, const twVec3d& axis, const twVec3d& centre, double angle)
{
  twQuat4f q;
  q.SetAxisAngle(twVec3f(axis), static_cast<float>(angle));
  const twMat4d rotation(QuaternionToMatrix(q));
  // Just the translation column is filled in, which relies on a newly made matrix being the
  // identity.
  twMat4d toOrigin, back;
  toOrigin(0, 3) = -centre.x, toOrigin(1, 3) = -centre.y, toOrigin(2, 3) = -centre.z;
  back(0, 3) = centre.x, back(1, 3) = centre.y, back(2, 3) = centre.z;
  twPlane3d turned = plane;
  // The product applies from right to left: centre to the origin, rotate, then back. Callers pass
  // the plane's own origin as centre, so that point stays put during a turn.
  turned.Transform(back * rotation * toOrigin);
  return turned;
}

// `subPart` indexes the table unchecked and must be 1-4; PickCorner's loop and the test in
// RealignCornerPlane ensure it. With the u axis on the corner, the angle of a later hit in this
// plane is exactly the turn still to be made.
twPlane3d twPlaneWidget::CornerReference(const twPlane3d& plane, int subPart)
{
  const int corner = kCornerHandle[subPart - 1];
  return Turned(plane, plane.normal, plane.origin, plane.GetHandleAngle(corner));
}

twPlane3d twPlaneWidget::EdgeReference(const twPlane3d& plane, int part) const
{
  // Perpendicular to the patch, through the last hit, along the axis the
  // grabbed edge bounds: angles measured in it tilt the patch.
  const twVec3d p0 =
      part == kEdgeU ? plane.Evaluate(0, lastHitCoords_.y) : plane.Evaluate(lastHitCoords_.x, 0);
  // The u axis runs from p0 to the hit and the v axis along the normal, so the grabbed point
  // starts at angle 0. For a u edge hit at (10, 3), p0 is the patch point (0, 3). It lies on the
  // in-plane axis through the plane's origin about which DragTurn tilts, so angles measured at p0
  // suit a turn centred on the origin.
  return twPlane3d(p0, lastHit_, p0 + plane.normal);
}

// --- Picking -------------------------------------------------------------------------------

bool twPlaneWidget::PickPlane(twPlaneWidgetData* data, twPlane3d plane, float x, float y)
{
  // Cleared before any test, so that a failed pick does not leave the part of an earlier grab
  // active.
  SetActivePart(kNoPart);
  SetSubPart(kNoPart);
  twCamera* camera = ActiveCamera();
  if (!data || !camera)
    return false;
  const twLine3d ray = camera->Unproject(x, y);

  if (std::fabs(ray.direction.Dot(plane.normal)) < kEdgeOnDot) {
    if (plane.AbsDistance(ray.origin) >= kEdgeOnDistance)
      return false;
    // Seen edge-on the patch can only be grabbed as a whole.
    data->activePart = kBody;
    SetSubPart(6);
    data->dragging = true;
    data->reference = plane;
    return true;
  }

  twVec3d hit;
  if (!HitPlane(plane, ray, hit))
    return false;
  // Must be stored before the part tests: EdgeReference and PickBody build on these values, and
  // the first in-plane body step measures its move from lastHit_.
  lastHit_ = hit;
  lastHitCoords_ = plane.GetPlaneCoords(hit);

  const twMat4d window = camera->GetWindowTransform();
  // The order settles overlaps, since the first success ends the search. Corners are also ends of
  // edges, and edges border the body, so testing a larger part first would take the grab from the
  // smaller one.
  return PickCorner(data, plane, window, x, y) || PickThickness(data, plane, window, x, y) ||
         PickEdge(data, plane, window, x, y) || PickBody(data, plane, window, x, y);
}

bool twPlaneWidget::PickCorner(twPlaneWidgetData* data, twPlane3d plane, twMat4d window, float x, float y)
{
  if (!IsPartEnabled(kCorner))
    return false;
  SetActivePart(kNoPart);
  CaptureAspect(plane);
  const twVec2d mouse(x, y);
  for (int sub = 1; sub <= 4; ++sub) {
    const twVec2d c = Window(window, plane.GetHandlePoint(kCornerHandle[sub - 1]));
    // A square test, not a round one: an offset of 4 pixels in both x and y still hits. Where
    // corners overlap on screen, the lowest sub-part wins.
    if (std::fabs(c.x - mouse.x) > kPickPixels || std::fabs(c.y - mouse.y) > kPickPixels)
      continue;
    SetActivePart(kCorner);
    SetSubPart(sub);
    data->reference = CornerReference(plane, sub);
    return true;
  }
  return false;
}

bool twPlaneWidget::PickThickness(twPlaneWidgetData*, twPlane3d plane, twMat4d window, float x, float y)
{
  // The reference plane is not needed: a thickness drag measures along the
  // normal itself.
  if (!IsPartEnabled(kThickness))
    return false;
  SetActivePart(kNoPart);
  CaptureAspect(plane);
  // Half the cube's size in model units, a twentieth of the smaller upper extent: umax 40 and vmax
  // 20 give 1. On screen the target therefore grows and shrinks with the zoom.
  const double b = 0.05 * std::min(plane.umax, plane.vmax);
  const twVec2d mouse(x, y);
  // The +normal cube is tested first and wins where the two overlap; with wmax at 0 they coincide
  // and sub-part 1 is taken.
  int sub = 0;
  if (Inside(CubeWindowRect(window, plane.origin + plane.normal * plane.wmax, b), mouse))
    sub = 1;
  else if (Inside(CubeWindowRect(window, plane.origin - plane.normal * plane.wmax, b), mouse))
    sub = 2;
  if (sub == 0)
    return false;
  SetActivePart(kThickness);
  SetSubPart(sub);
  return true;
}

bool twPlaneWidget::PickEdge(twPlaneWidgetData* data, twPlane3d plane, twMat4d window, float x, float y)
{
  CaptureAspect(plane);
  // Handle points 0 to 3 are umin vmin, umin vmax, umax vmin and umax vmax. Hence 0-1 is the umin
  // edge, 2-3 umax, 0-2 vmin and 3-1 vmax.
  twVec2d c[4];
  for (int i = 0; i < 4; ++i)
    c[i] = Window(window, plane.GetHandlePoint(i));
  const twVec2d mouse(x, y);
  const double dUMin = SegmentDistance(c[0], c[1], mouse);
  const double dUMax = SegmentDistance(c[2], c[3], mouse);
  const double dVMin = SegmentDistance(c[0], c[2], mouse);
  const double dVMax = SegmentDistance(c[3], c[1], mouse);

  int part = kNoPart, sub = kNoPart;
  if (IsPartEnabled(kEdgeU)) {
    // One edge must be near and its opposite clearly not. On a patch so thin on screen that the
    // distances are 2 and 3 pixels, neither is taken, and the pick goes on to the v edges and then
    // the body.
    if (dUMin < kPickPixels && dUMax > kPickPixels)
      part = kEdgeU, sub = 1;
    else if (dUMax < kPickPixels && dUMin > kPickPixels)
      part = kEdgeU, sub = 0;
  }
  if (part == kNoPart && IsPartEnabled(kEdgeV)) {
    if (dVMin < kPickPixels && dVMax > kPickPixels)
      part = kEdgeV, sub = 3;
    else if (dVMax < kPickPixels && dVMin > kPickPixels)
      part = kEdgeV, sub = 2;
  }
  if (part == kNoPart)
    return false;
  SetActivePart(part);
  SetSubPart(sub);
  data->reference = EdgeReference(plane, part);
  return true;
}

bool twPlaneWidget::PickBody(twPlaneWidgetData* data, twPlane3d plane, twMat4d window, float x, float y)
{
  if (!IsPartEnabled(kBody))
    return false;
  // Tested in patch coordinates rather than pixels, with the borders included.
  const twVec2d& uv = lastHitCoords_;
  if (uv.x < plane.umin || uv.x > plane.umax || uv.y < plane.vmin || uv.y > plane.vmax)
    return false;

  // Only the record drags (Drag reads it); the widget's own flag stays
  // clear for a body grab.
  data->activePart = kBody;
  SetSubPart(kNoPart);
  data->dragging = true;

  const twVec2d mouse(x, y);
  auto axisDistance = [&](int from, int to) {
    return SegmentDistance(Window(window, plane.GetHandlePoint(from)), Window(window, plane.GetHandlePoint(to)), mouse);
  };
  // Handle points 4-5 span the u axis line and 6-7 the v axis line. Near the crossing both
  // distances are small, which gives sub-part 6, the free move. The choice matters only to
  // DragInPlane; DragTurn moves the body along the normal whatever the sub-part.
  const double dU = axisDistance(4, 5);
  const double dV = axisDistance(6, 7);
  if (dU < kPickPixels && dV > kPickPixels)
    SetSubPart(4);
  else if (dU > kPickPixels && dV < kPickPixels)
    SetSubPart(5);
  else
    SetSubPart(6);

  // The reference plane stands on the patch along the in-plane axis that
  // looks longer, so that a move along the normal reads well on screen.
  const twVec2d o = Window(window, plane.origin);
  const double uLength = (Window(window, plane.origin + plane.uAxis) - o).LengthSquared();
  const double vLength = (Window(window, plane.origin + plane.vAxis) - o).LengthSquared();
  const twVec3d along = uLength > vLength ? plane.uAxis : plane.vAxis;
  data->reference = twPlane3d(lastHit_, lastHit_ + plane.normal, lastHit_ + along);
  return true;
}

// --- Dragging ------------------------------------------------------------------------------

twPlane3d twPlaneWidget::DragPlane(twPlaneWidgetData* data, twPlane3d plane, float x, float y)
{
  twCamera* camera = ActiveCamera();
  if (!data || !camera)
    return plane;
  const twLine3d ray = camera->Unproject(x, y);
  // Mode 1 slides or resizes the patch within its own plane; any other mode moves it along the
  // normal, turns it or changes its thickness.
  if (GetMode() == 1)
    DragInPlane(data, plane, ray);
  else
    DragTurn(data, plane, ray, x, y);
  return plane;
}

void twPlaneWidget::DragInPlane(twPlaneWidgetData* data, twPlane3d& plane, const twLine3d& ray)
{
  const int part = data->activePart;
  const int sub = data->activeSubPart;
  // Thickness handles have no in-plane meaning, so in this mode dragging one changes nothing.
  if (part != kBody && part != kCorner && part != kEdgeU && part != kEdgeV)
    return;
  twVec3d hit;
  if (!HitPlane(plane, ray, hit))
    return;

  if (part == kBody) {
    const twVec3d delta = hit - lastHit_;
    // Advanced at each step so that the next delta covers only the new mouse movement. The whole
    // hit is kept even when the move is limited to one axis: a delta of 3 along u and 2 along v
    // shifts sub-part 4 by 3, and the 2 is not made up later.
    lastHit_ = hit;
    if (sub == 4)
      plane.Translate(plane.uAxis * delta.Dot(plane.uAxis));
    else if (sub == 5)
      plane.Translate(plane.vAxis * delta.Dot(plane.vAxis));
    else if (sub == 6)
      plane.Translate(delta);
    return;
  }

  const twVec2d uv = plane.GetPlaneCoords(hit);
  const float u = static_cast<float>(uv.x), v = static_cast<float>(uv.y);
  // A degenerate patch has no ratio to keep.
  const bool locked = AspectLocked() && std::isfinite(aspect_) && aspect_ != 0.0f;
  const float aspect = aspect_;

  if (part == kCorner) {
    if (sub < 1 || sub > 4)
      return;
    if (!locked) {
      // Each corner sets the two extents that meet in it: sub-part 4, for example, sets umin and
      // vmax.
      plane.SetHandleValue(sub == 1 || sub == 4 ? twPlane3d::kHandleUMin : twPlane3d::kHandleUMax, u);
      plane.SetHandleValue(sub <= 2 ? twPlane3d::kHandleVMin : twPlane3d::kHandleVMax, v);
      return;
    }
    // The grabbed corner's own u extent follows the v the mouse gives, so
    // that the corner stays on the diagonal of the captured shape.
    switch (sub) {
      // The mouse's u is ignored here. With the origin inside the patch, u and v have equal signs
      // at corners 1 and 3 and opposite signs at 2 and 4, hence the minus. With aspect 2, corner 2
      // at v = -3 gets umax 6 and vmin -3.
      case 1: plane.SetHandleValue(twPlane3d::kHandleUMin, aspect * v); break;
      case 2: plane.SetHandleValue(twPlane3d::kHandleUMax, -aspect * v); break;
      case 3: plane.SetHandleValue(twPlane3d::kHandleUMax, aspect * v); break;
      case 4: plane.SetHandleValue(twPlane3d::kHandleUMin, -aspect * v); break;
    }
    plane.SetHandleValue(sub <= 2 ? twPlane3d::kHandleVMin : twPlane3d::kHandleVMax, v);
    return;
  }

  if (part == kEdgeU) {
    // The aspect is width over height, so the v extent comes from a division: with aspect 2,
    // dragging umax to 10 sets vmax to 5. The v edges below multiply instead.
    if (sub == 0) {
      plane.SetHandleValue(twPlane3d::kHandleUMax, u);
      if (locked)
        plane.SetHandleValue(twPlane3d::kHandleVMax, u / aspect);
    } else {
      plane.SetHandleValue(twPlane3d::kHandleUMin, u);
      if (locked)
        plane.SetHandleValue(twPlane3d::kHandleVMin, u / aspect);
    }
    return;
  }

  // kEdgeV
  if (sub == 2) {
    if (locked)
      plane.SetHandleValue(twPlane3d::kHandleUMax, aspect * v);
    plane.SetHandleValue(twPlane3d::kHandleVMax, v);
  } else {
    if (locked)
      plane.SetHandleValue(twPlane3d::kHandleUMin, aspect * v);
    plane.SetHandleValue(twPlane3d::kHandleVMin, v);
  }
}

void twPlaneWidget::DragTurn(twPlaneWidgetData* data, twPlane3d& plane, const twLine3d& ray, float x, float y)
{
  // A reference into the record, not a copy: the body case moves it in place and the realign calls
  // replace it for the next step.
  twPlane3d& reference = data->reference;
  twVec3d hit;
  switch (data->activePart) {
    case kBody: {
      if (!HitPlane(reference, ray, hit))
        return;
      // The reference's u axis is the patch normal.
      const float s = static_cast<float>(reference.GetPlaneCoords(hit).x);
      const twVec3d move = plane.normal * static_cast<double>(s);
      plane.Translate(move);
      // The reference travels with the patch, so the next step reads only what is new. If the
      // mouse is 3 and then 5 units along the normal from the grab, the steps are 3 and 2; a fixed
      // reference would add 5 to the first 3.
      reference.Translate(move);
      return;
    }
    case kCorner: {
      if (!HitPlane(plane, ray, hit))
        return;
      const twVec2d uv = reference.GetPlaneCoords(hit);
      // The corner direction is angle 0, so a hit at (1, 1) in the reference turns the patch by 45
      // degrees. RealignCornerPlane then puts angle 0 on the corner's new direction, without which
      // the next step would apply this turn again.
      plane = Turned(plane, reference.normal, plane.origin, std::atan2(uv.y, uv.x));
      RealignCornerPlane(data, plane);
      return;
    }
    case kThickness: {
      const twLine3d axis = twLine3d::FromPointAndDirection(plane.origin, plane.normal);
      // Looking along the normal there is no height to read.
      if (axis.direction.Cross(ray.direction).LengthSquared() < twTolLength)
        return;
      twVec3d onAxis = plane.origin, onRay;
      axis.ClosestPoints(ray, onAxis, onRay);
      // The point on the normal line nearest the mouse ray gives the height. Its sign is dropped
      // and both sides are set, so either handle works alike: a point 7 below the origin gives
      // wmax 7 and wmin -7.
      const double d = std::fabs((onAxis - plane.origin).Dot(plane.normal));
      plane.wmax = d;
      plane.wmin = -d;
      return;
    }
    case kEdgeU:
    case kEdgeV: {
      // The ray is met with the upright reference, because a point in the patch's own plane has no
      // height to tilt by. A hit 4 out and 4 up gives 45 degrees.
      if (!HitPlane(reference, ray, hit))
        return;
      const twVec2d uv = reference.GetPlaneCoords(hit);
      plane = Turned(plane, reference.normal, plane.origin, std::atan2(uv.y, uv.x));
      // A tilted normal is no longer a preset, so stepping starts over at either end. The corner
      // case keeps the index because turning about the normal leaves the normal alone.
      orientation_ = -1;
      RealignEdgePlane(data, plane, x, y);
      return;
    }
    default: return;
  }
}

// Expects the plane after its turn. For a sub-part other than 1-4 the old reference stays and the
// result is false.
bool twPlaneWidget::RealignCornerPlane(twPlaneWidgetData* data, twPlane3d plane)
{
  const int sub = data->activeSubPart;
  if (sub < 1 || sub > 4)
    return false;
  data->reference = CornerReference(plane, sub);
  return true;
}

bool twPlaneWidget::RealignEdgePlane(twPlaneWidgetData* data, twPlane3d plane, float x, float y)
{
  const int part = data->activePart, sub = data->activeSubPart;
  const bool edgeU = part == kEdgeU && (sub == 0 || sub == 1);
  const bool edgeV = part == kEdgeV && (sub == 2 || sub == 3);
  twCamera* camera = ActiveCamera();
  if (!(edgeU || edgeV) || !camera)
    return false;
  // The same cursor position is cast onto the tilted plane, since the stored hit and its
  // coordinates belong to the plane before the tilt. On a miss the old hit and reference are kept
  // together.
  twVec3d hit;
  if (!HitPlane(plane, camera->Unproject(x, y), hit))
    return false;
  lastHit_ = hit;
  lastHitCoords_ = plane.GetPlaneCoords(hit);
  data->reference = EdgeReference(plane, part);
  return true;
}
