/*
 * Edits a caller's frame in place by one step: shifts the origin, rotates the axes or grows an
 * extent. Nothing is kept between calls, and StepExtent works out both new extents before it sets
 * either.
 */
#include "twAnalyticFrameEdit.h"

#include "twPlane3d.h"
#include "twQuat4.h"

#include <numbers>

namespace {

const twVec3d& AxisOf(const twPlane3d& frame, twAnalyticFrameEdit::Axis axis)
{
  switch (axis) {
    case twAnalyticFrameEdit::Axis::U: return frame.uAxis;
    case twAnalyticFrameEdit::Axis::V: return frame.vAxis;
    default: return frame.normal;
  }
}

}  // namespace

void twAnalyticFrameEdit::Move(twPlane3d& frame, Axis axis, double step)
{
  frame.origin += AxisOf(frame, axis) * step;
}

void twAnalyticFrameEdit::Turn(twPlane3d& frame, Axis axis, double degrees)
{
  // Copied because Translate shifts frame.origin itself; the rotation is also built beforehand,
  // from an axis that it then turns.
  const twVec3d origin = frame.origin;
  const twMat4d rotation =
      QuaternionToMatrix(QuaternionFromAxisAngle(AxisOf(frame, axis), degrees * std::numbers::pi / 180.0));
  frame.Translate(-origin);
  frame.Transform(rotation);
  frame.Translate(origin);
}

bool twAnalyticFrameEdit::StepExtent(twPlane3d& frame, bool alongU, float step, float ratio)
{
  const int primary = alongU ? twPlane3d::kHandleUMax : twPlane3d::kHandleVMax;
  const int secondary = alongU ? twPlane3d::kHandleVMax : twPlane3d::kHandleUMax;
  const float next = static_cast<float>(frame.GetHandleValue(primary) + step);
  // Written as a negated test so that NaN is refused too.
  if (!(next > 0.0f))
    return false;
  const bool keepAspect = ratio > 0.0f;
  float other = 0.0f;
  if (keepAspect) {
    const float carried = alongU ? step * ratio : step / ratio;
    other = static_cast<float>(frame.GetHandleValue(secondary) + carried);
    // An image's aspect is kept on a rectangle, not on one turned inside
    // out: the whole step is refused rather than half of it.
    if (!(other > 0.0f))
      return false;
  }
  frame.SetHandleValue(primary, next);
  if (keepAspect)
    frame.SetHandleValue(secondary, other);
  return true;
}
