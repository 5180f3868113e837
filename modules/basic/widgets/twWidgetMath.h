#pragma once
// The small geometry the widgets' picks and drags and their shaders share:
// the pick tolerance, a distance that no pick takes, the widening of a
// record's single-precision points and the tests the picks are made of.

#include "twBox.h"
#include "twLine3.h"
#include "twVec2.h"
#include "twVec3.h"

namespace twWidgetMath {

// How near a part must come to the pointer to be taken, in pixels.
inline constexpr double kPickTolerance = 5.0;
// Beyond any pick radius: a part that cannot be taken.
inline constexpr double kFar = 1e20;

inline twVec3d ToDouble(const twVec3f& p) { return twVec3d(p.x, p.y, p.z); }

// The two lines are too close to parallel for their closest points.
inline bool Parallel(const twLine3d& a, const twLine3d& b)
{
  return a.direction.Cross(b.direction).LengthSquared() < 1e-16;
}

// Whether p lies in the rectangle, its border included.
inline bool Inside(const twBox2d& rect, const twVec2d& p)
{
  return p.x >= rect.min.x && p.x <= rect.max.x && p.y >= rect.min.y && p.y <= rect.max.y;
}

}  // namespace twWidgetMath
