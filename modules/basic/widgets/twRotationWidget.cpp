/*
 * Turns mouse positions into a rotation by finding where the view ray through a pixel meets a ring
 * or ball around the widget's centre. BeginDrag picks a part and keeps the grabbed point in grab_;
 * Drag then finds the point under the mouse on the same shape and takes the turn from the grabbed
 * point to it. A step therefore holds the whole turn since the grab, not the change since the step
 * before. The result goes to the data record and to lastRotation, which GetMatrix applies on top
 * of the stored matrix as a preview and EndDrag folds in and then zeroes.
 */
#include "twRotationWidget.h"

#include "twApp.h"
#include "twCamera.h"
#include "twCircle3d.h"
#include "twDisplayMgr.h"
#include "twLine3.h"
#include "twMat4.h"
#include "twQuat4.h"
#include "twSphere3d.h"
#include "twWidgetMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Shared by every rotation widget: what the drag in progress turns by.
double lastRotation[4] = {0.0, 0.0, 0.0, 0.0};

using twWidgetMath::kFar;
using twWidgetMath::kPickTolerance;
using twWidgetMath::ToDouble;

void StoreRotation(double* q, double x, double y, double z, double w)
{
  q[0] = x;
  q[1] = y;
  q[2] = z;
  q[3] = w;
}

// What a pick or drag step sees through one window point.
struct View {
  twVec3d centre, right, up, direction, eye;
  twLine3d ray;
  twVec2d window;  // the centre's window point
  double unit = 1.0;  // model length of one pixel at the centre
};

View Look(twCamera* camera, const twVec3d& centre, float x, float y)
{
  View v;
  v.centre = centre;
  twMat4d viewport, projection, modelView;
  const twMat4d window = camera->GetWindowMatrices(&viewport, &projection, &modelView);
  v.window = ProjectToScreen(window, centre);
  // The inverse matrices bring the window point back into model space, so the ray can be met
  // directly with shapes built around the centre.
  v.ray = twLine3d::FromScreenPoint(x, y, viewport.Inverse(), projection.Inverse(), modelView.Inverse());
  camera->GetViewAxes(v.right, v.up, v.direction);
  const double* eye = camera->GetEye();
  v.eye = twVec3d(eye[0], eye[1], eye[2]);
  // The rings are drawn at a fixed size in pixels, so they are hit there.
  double perUnit = camera->GetPixelsPerUnit(centre);
  // Keeps the division below finite. At 4 pixels per model unit `unit` is 0.25, so a ring of 60
  // pixels gets a radius of 15 model units.
  if (std::fabs(perUnit) < 1e-16)
    perUnit = 1e-16;
  v.unit = 1.0 / perUnit;
  return v;
}

// The trackball hit nearer to the eye.
bool HitBall(const View& v, double radius, twVec3d& hit)
{
  const twSphere3d ball(v.centre, radius);
  twVec3d farPoint, nearPoint;
  // On a miss `hit` keeps its old value. Drag relies on this, having set it to the grab point
  // beforehand.
  if (!ball.IntersectLine(v.ray, farPoint, nearPoint))
    return false;
  hit = (farPoint - v.eye).Length() < (nearPoint - v.eye).Length() ? farPoint : nearPoint;
  return true;
}

}  // namespace

twRotationWidget::twRotationWidget() { SetData(new twRotationWidgetData); }

const double* twRotationWidget::LastRotation() { return lastRotation; }

// A miss reports kNoPart and leaves grab_ alone. A hit overwrites grab_, so a Pick in mid-drag
// moves the point that later Drag steps measure from.
bool twRotationWidget::Pick(float x, float y, int* part)
{
  int picked = kNoPart;
  twVec3d grab;
  const bool hit = PickPoint(x, y, picked, grab);
  if (hit)
    grab_ = grab;
  if (part)
    *part = picked;
  return hit;
}

bool twRotationWidget::PickPoint(float x, float y, int& part, twVec3d& grab)
{
  part = kNoPart;
  twCamera* camera = ActiveCamera();
  twRotationWidgetData* data = Data();
  if (!camera || !data)
    return false;
  twVec3d centre;
  GetPosition(&centre);
  const View v = Look(camera, centre, x, y);

  // This distance is in window pixels, unlike the ring distances further down, which are in model
  // units.
  const double r = std::hypot(x - v.window.x, y - v.window.y);
  if (r > data->outerRadius + kPickTolerance)
    return false;
  // The view ring is tested first and so wins over an axis ring under the same pixel. When it is
  // disabled, its band falls through to the tests below.
  if (IsPartEnabled(kViewRing) && r > data->outerRadius - kPickTolerance) {
    const twCircle3d ring(centre, v.right, v.up, data->outerRadius * v.unit);
    ring.DistanceToLine(v.ray, grab);
    part = kViewRing;
    return true;
  }

  const twVec3d axisX = ToDouble(TransformPoint(data->axes[0]));
  const twVec3d axisY = ToDouble(TransformPoint(data->axes[1]));
  const twVec3d axisZ = ToDouble(TransformPoint(data->axes[2]));
  const double radius = data->ringRadius * v.unit;
  // Ring i is spanned by the two axes other than axis i, so its index matches part kXRing + i.
  // Drag must build its rings from the same pairs.
  const twCircle3d rings[3] = {twCircle3d(centre, axisY, axisZ, radius), twCircle3d(centre, axisX, axisZ, radius),
                               twCircle3d(centre, axisX, axisY, radius)};
  double d[3];
  twVec3d q[3];
  for (int i = 0; i < 3; ++i) {
    d[i] = rings[i].DistanceToLine(v.ray, q[i]);
    // The back half of a ring is hidden behind the front of the ball.
    if ((q[i] - centre).Dot(v.direction) > 0.0)
      d[i] = kFar;
  }

  const double tolerance = kPickTolerance * v.unit;
  // The ball gets the grab only when no ring is within tolerance; a hidden ring counts as out of
  // reach through kFar. With the trackball disabled the chain below compares the rings with each
  // other only, with no tolerance.
  if (IsPartEnabled(kTrackball) && d[0] > tolerance && d[1] > tolerance && d[2] > tolerance) {
    if (!HitBall(v, radius, grab))
      return false;
    part = kTrackball;
    return true;
  }
  // The strict comparisons send ties to the later ring: distances 2, 2 and 5 fail the X test, as 2
  // < 2 is false, and pick Y if it is enabled.
  if (IsPartEnabled(kXRing) && d[0] < d[1] && d[0] < d[2]) {
    part = kXRing;
    grab = q[0];
  } else if (IsPartEnabled(kYRing) && d[1] < d[2]) {
    part = kYRing;
    grab = q[1];
  } else if (IsPartEnabled(kZRing)) {
    part = kZRing;
    grab = q[2];
  } else {
    return false;
  }
  return true;
}

bool twRotationWidget::BeginDrag(float x, float y)
{
  mouse_[0] = x;
  mouse_[1] = y;
  twRotationWidgetData* data = Data();
  // Clears the record first, so a turn left from an earlier drag is not read as this one's before
  // the first step.
  if (data)
    StoreRotation(data->rotation, 0, 0, 0, 0);
  int part = kNoPart;
  const bool picked = Pick(x, y, &part);
  return StartPickedDrag(picked, part, part >= kTrackball && part <= kZRing);
}

bool twRotationWidget::Drag(float x, float y)
{
  twRotationWidgetData* data = Data();
  if (!data || !data->dragging || data->activePart == kNoPart) {
    if (data)
      StoreRotation(data->rotation, 0, 0, 0, 0);
    return false;
  }
  twCamera* camera = ActiveCamera();
  if (!camera) {
    StoreRotation(data->rotation, 0, 0, 0, 0);
    return false;
  }
  twVec3d centre;
  GetPosition(&centre);
  const View v = Look(camera, centre, x, y);
  const double radius = data->ringRadius * v.unit;

  // Starting from the grab point means that a ray missing the ball gives two equal directions,
  // which the axis test below turns into "no rotation".
  twVec3d current = grab_;
  const int part = data->activePart;
  if (part == kTrackball) {
    HitBall(v, radius, current);
  } else if (part == kViewRing) {
    twCircle3d(centre, v.right, v.up, data->outerRadius * v.unit).DistanceToLine(v.ray, current);
  } else if (part >= kXRing && part <= kZRing) {
    const twVec3d axes[3] = {ToDouble(TransformPoint(data->axes[0])), ToDouble(TransformPoint(data->axes[1])),
                             ToDouble(TransformPoint(data->axes[2]))};
    // For kYRing `turn` is 1, so u is the X axis and w the Z axis, as in PickPoint.
    const int turn = part - kXRing;
    const twVec3d& u = axes[turn == 0 ? 1 : 0];
    const twVec3d& w = axes[turn == 2 ? 1 : 2];
    twCircle3d(centre, u, w, radius).DistanceToLine(v.ray, current);
  }

  const twVec3d a = (grab_ - centre).Normalized();
  const twVec3d b = (current - centre).Normalized();
  const twVec3d axis = a.Cross(b);
  // Equal or opposite directions have a zero cross product, which leaves no axis to turn about.
  if (axis.Length() < 1e-16) {
    StoreRotation(data->rotation, 0, 0, 0, 0);
    return false;
  }
  // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN, hence
  // the clamp. Directions at right angles give a dot of 0 and an angle of about 1.571 radians.
  const float angle = static_cast<float>(std::acos(std::clamp(a.Dot(b), -1.0, 1.0)));
  twQuat4f q;
  q.SetAxisAngle(twVec3f(float(axis.x), float(axis.y), float(axis.z)), angle);
  StoreRotation(data->rotation, q.x, q.y, q.z, q.w);
  std::memcpy(lastRotation, data->rotation, sizeof(lastRotation));
  return true;
}

bool twRotationWidget::EndDrag()
{
  if (GetActivePart() != kNoPart) {
    twMat4f m;
    std::memcpy(m.m, matrix_.m, sizeof(m.m));
    // The array is ordered x, y, z, w, but Rotate is handed w first; GetMatrix uses the same order
    // so that the preview and the final matrix agree.
    m.Rotate(float(lastRotation[3]), float(lastRotation[0]), float(lastRotation[1]), float(lastRotation[2]));
    m.Translate(0.0f, 0.0f, 0.0f);
    std::memcpy(matrix_.m, m.m, sizeof(m.m));
  }
  // Must come after the fold above, which reads it. BeginDrag does not clear this shared value, so
  // the reset between drags happens here.
  StoreRotation(lastRotation, 0, 0, 0, 0);
  twVec3d start;
  GetStartPosition(&start);
  SetPosition(start.x, start.y, start.z);
  SetDragging(false);
  return false;
}

// Works on a copy in `out`, so calling it often during a drag does not add the turn up in matrix_.
float* twRotationWidget::GetMatrix(float out[16])
{
  std::memcpy(out, matrix_.m, sizeof(matrix_.m));
  if (GetActivePart() != kNoPart) {
    twMat4f m;
    std::memcpy(m.m, out, sizeof(m.m));
    m.Rotate(float(lastRotation[3]), float(lastRotation[0]), float(lastRotation[1]), float(lastRotation[2]));
    std::memcpy(out, m.m, sizeof(m.m));
  }
  return out;
}
