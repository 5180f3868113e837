#pragma once
// A triangle in screen or parameter space.

#include "twVec2.h"
#include "twVec3.h"

class twTriangle2f {
public:
  twVec2f p0, p1, p2;

  twTriangle2f() = default;
  twTriangle2f(const twVec2f& a, const twVec2f& b, const twVec2f& c) : p0(a), p1(b), p2(c) {}

  // Barycentric weights (w0, w1, w2), optionally clamped onto the triangle.
  twVec3f GetBarycentric(const twVec2f& p, bool clamp) const;
  // The sum of the three edge lengths.
  float GetPerimeter() const { return (p1 - p0).Length() + (p2 - p1).Length() + (p0 - p2).Length(); }
};
