/*
 * Picks and drags a point with three axes through it. Pick projects the point and the axis ends
 * into the shared record and compares them with the mouse in pixels; BeginDrag keeps the press
 * position and makes the picked part active. Drag then turns the press and the current mouse
 * position into rays, finds where each meets the grabbed plane or axis, and moves the point by the
 * difference. During a drag position_ stays at the start and dragPosition_ carries the moving
 * point, until EndDrag copies it over.
 */
#include "twAxisWidget.h"

#include "twApp.h"
#include "twCamera.h"
#include "twDisplayMgr.h"
#include "twLine3.h"
#include "twPlane3d.h"
#include "twWidgetMath.h"

#include <cmath>

namespace {

constexpr int kCentre = 0;
constexpr int kAxisX = 2;
constexpr int kAxisY = 3;
constexpr int kAxisZ = 4;

using twWidgetMath::Inside;
using twWidgetMath::kFar;

// Pixel distance of p from the infinite line through a and b.
double LineDistance(const twVec2d& a, const twVec2d& b, const twVec2d& p)
{
  twVec2d dir = b - a;
  const double length = dir.Length();
  // Coinciding ends have no direction, so the x direction is used instead of dividing by zero.
  dir = length < 1e-8 ? twVec2d(1.0, 0.0) : dir * (1.0 / length);
  const twVec2d d = p - a;
  // With a unit direction the cross product is the distance: a (0, 0), b (10, 0) and p (3, 4) give
  // |1 * 4 - 0 * 3| = 4.
  return std::fabs(dir.x * d.y - dir.y * d.x);
}

}  // namespace

twAxisWidget::twAxisWidget() { SetData(new twAxisWidgetDataImpl); }

void twAxisWidget::GetAxisPoints(twVec3d& origin, twVec3d ends[3])
{
  twAxisWidgetDataImpl* data = Data();
  origin = data->dragging ? dragPosition_ : position_;
  for (int i = 0; i < 3; ++i) {
    const twVec3d axis(TransformPoint(data->axes[i]));
    ends[i] = origin + axis * double(data->handleLength[i]);
  }
}

void twAxisWidget::ProjectAxes(const twMat4d& screen, const twVec3d& origin, const twVec3d ends[3])
{
  twAxisWidgetDataImpl* data = Data();
  const twVec2d o = ProjectToScreen(screen, origin);
  double* targets[3] = {data->screenXEnd, data->screenYEnd, data->screenZEnd};
  data->screenOrigin[0] = o.x;
  data->screenOrigin[1] = o.y;
  for (int i = 0; i < 3; ++i) {
    const twVec2d e = ProjectToScreen(screen, ends[i]);
    targets[i][0] = e.x;
    targets[i][1] = e.y;
  }
  // Starts from a fresh box, since extending the old one would keep the square of the previous
  // position in it.
  data->centreBox = twBox2d();
  data->centreBox.Extend({o.x - kPickRadius, o.y - kPickRadius});
  data->centreBox.Extend({o.x + kPickRadius, o.y + kPickRadius});
}

bool twAxisWidget::Pick(float x, float y, int* part)
{
  twCamera* camera = ActiveCamera();
  if (!camera)
    return false;
  twVec3d origin, ends[3];
  GetAxisPoints(origin, ends);
  ProjectAxes(camera->GetScreenMatrix(nullptr, nullptr, nullptr), origin, ends);

  const twAxisWidgetDataImpl* data = Data();
  // The centre is tried before the axes because all three lines pass through its square and would
  // compete for the same pixels. With the centre disabled the pick goes on to the axes.
  if (Inside(data->centreBox, {x, y}) && IsPartEnabled(kCentre)) {
    *part = kCentre;
    return true;
  }

  const twVec2d o(data->screenOrigin[0], data->screenOrigin[1]);
  const double* screenEnds[3] = {data->screenXEnd, data->screenYEnd, data->screenZEnd};
  double distance[3];
  for (int i = 0; i < 3; ++i) {
    const twVec2d e(screenEnds[i][0], screenEnds[i][1]);
    // An axis whose far end lands in the centre square points at the
    // viewer: it has no line on the screen to grab.
    distance[i] = Inside(data->centreBox, e) ? kFar : LineDistance(o, e, {x, y});
  }
  // Exactly kPickRadius pixels away still counts as a hit.
  if (distance[0] > kPickRadius && distance[1] > kPickRadius && distance[2] > kPickRadius) {
    *part = kNoPart;
    return false;
  }
  // The comparisons are strict, so a tie goes to the later axis: x and y both 3 pixels away and z
  // 9 away give y when it is enabled.
  if (distance[0] < distance[1] && distance[0] < distance[2] && IsPartEnabled(kAxisX)) {
    *part = kAxisX;
    return true;
  }
  if (distance[1] < distance[2] && IsPartEnabled(kAxisY)) {
    *part = kAxisY;
    return true;
  }
  if (IsPartEnabled(kAxisZ)) {
    *part = kAxisZ;
    return true;
  }
  return false;
}

bool twAxisWidget::BeginDrag(float x, float y)
{
  downX_ = x;
  downY_ = y;
  // Preset because Pick leaves the part unwritten when there is no camera.
  int part = kNoPart;
  if (!Pick(x, y, &part))
    return false;
  return SetActivePart(part);
}

// Each step is worked out afresh from the press and from position_, not from the step before, so
// rounding does not build up and repeating a mouse position gives the same point.
bool twAxisWidget::Drag(float x, float y)
{
  twAxisWidgetDataImpl* data = Data();
  if (!data->dragging) {
    for (double& d : data->dragOffset)
      d = 0.0;
    return false;
  }
  twCamera* camera = ActiveCamera();
  if (!camera)
    return false;
  const twLine3d down = camera->Unproject(downX_, downY_);
  const twLine3d now = camera->Unproject(x, y);
  const twLine3d r0(down.origin, down.origin + down.direction);
  const twLine3d r1(now.origin, now.origin + now.direction);

  twVec3d h0(0.0, 0.0, 0.0), h1(0.0, 0.0, 0.0);
  const int part = data->activePart;
  if (part == kCentre) {
    // The plane goes through the point as it was at the start and faces along the view direction,
    // which keeps the motion parallel to the screen.
    const twPlane3d plane(position_, camera->GetViewDirection());
    double t0 = 0.0, t1 = 0.0;
    // A ray along the plane gives no point to follow: the step is dropped
    // rather than jumping the point somewhere arbitrary.
    if (!plane.IntersectLine(r0, t0) || !plane.IntersectLine(r1, t1))
      return false;
    h0 = r0.PointAt(t0);
    h1 = r1.PointAt(t1);
  } else if (part == kAxisX || part == kAxisY || part == kAxisZ) {
    // Parts 2, 3 and 4 become indices 0, 1 and 2 into the axes.
    const int i = part - kAxisX;
    const twVec3d axis(TransformPoint(data->axes[i]));
    const twLine3d line(position_, position_ + axis * double(data->handleLength[i]));
    // Looking along the axis: no closest point, so the step is dropped.
    for (const twLine3d* ray : {&r0, &r1})
      if (line.direction.Cross(ray->direction).LengthSquared() < 1e-16)
        return false;
    twVec3d onRay;
    // Both rays are reduced to their nearest points on the axis, so a press slightly beside the
    // line causes no jump: nearest points 2 and then 5 units along the axis move the point by 3.
    line.ClosestPoints(r0, h0, onRay);
    line.ClosestPoints(r1, h1, onRay);
  }

  const twVec3d offset = h1 - h0;
  data->dragOffset[0] = offset.x;
  data->dragOffset[1] = offset.y;
  data->dragOffset[2] = offset.z;
  const twVec3d moved = position_ + offset;
  SetDragPosition(moved.x, moved.y, moved.z);
  return true;
}

bool twAxisWidget::EndDrag()
{
  twAxisWidgetDataImpl* data = Data();
  for (double& d : data->dragOffset)
    d = 0.0;
  // Must be copied before dragging ends, because GetAxisPoints reads position_ again once the flag
  // is off.
  position_ = dragPosition_;
  SetDragging(false);
  return false;
}

// Answers a vector of `scale` along the active axis, not the offset that Drag recorded. The
// centre, or no active part, gives zero.
twVec3f* twAxisWidget::GetDragOffset(twVec3f* out, float scale)
{
  const int part = GetActivePart();
  if (part == kAxisX || part == kAxisY || part == kAxisZ)
    *out = TransformPoint(Data()->axes[part - kAxisX]) * scale;
  else
    *out = twVec3f(0.0f, 0.0f, 0.0f);
  return out;
}

// Forward goes centre, x, y, z and round to the centre, backward the other way; with nothing
// active both start at the centre. The part is read back after setting it, so the caller learns
// what really became active.
int twAxisWidget::StepActivePart(bool forward)
{
  const int part = GetActivePart();
  int next = part;
  switch (part) {
    case kNoPart: next = kCentre; break;
    case kCentre: next = forward ? kAxisX : kAxisZ; break;
    case kAxisX: next = forward ? kAxisY : kCentre; break;
    case kAxisY: next = forward ? kAxisZ : kAxisX; break;
    case kAxisZ: next = forward ? kCentre : kAxisY; break;
    default: return part;
  }
  SetActivePart(next);
  return GetActivePart();
}
