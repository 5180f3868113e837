#pragma once
// A triangle that owns copies of its three corners, so a temporary one can
// be built from vertex positions without touching the mesh.  Corner order is
// the orientation: the normal is (p1 − p0) × (p2 − p0), normalised.

#include "twVec3.h"

class twTriangle3f {
public:
  twVec3f p0, p1, p2;

  twTriangle3f() = default;
  twTriangle3f(const twVec3f& a, const twVec3f& b, const twVec3f& c) : p0(a), p1(b), p2(c) {}

  twVec3f GetNormal() const;
  float GetArea() const;
  twVec3f GetCentroid() const;
  float GetPerimeter() const;
  // Longest / shortest edge, 1e20 for a degenerate triangle; optionally the
  // edge lengths |p0p1|, |p1p2|, |p0p2|.
  float GetAspectRatio(float* lengths = nullptr) const;
  float GetMinAngle(int* corner = nullptr) const;
  float GetMaxAngle(int* corner = nullptr) const;
  twVec3f GetBarycentric(const twVec3f& p, bool clamp) const;
  // True when the triangle is usable and p's projection lies on it.
  bool Contains(const twVec3f& p) const;
  // Orthogonal projection onto the triangle's plane and its (unclamped)
  // weights; true when the triangle is usable and the projection lies on it.
  bool ProjectPoint(const twVec3f& p, twVec3f& projection, twVec3f& weights) const;
};
