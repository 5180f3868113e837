#pragma once
// Double-precision triangle for picking and surface-point work.  Owns its
// corners; corner order is the orientation.

#include "twLine3.h"
#include "twVec3.h"

class twTriangle3f;

class twTriangle3d {
public:
  twVec3d p0, p1, p2;

  twTriangle3d() = default;
  twTriangle3d(const twVec3d& a, const twVec3d& b, const twVec3d& c) : p0(a), p1(b), p2(c) {}
  twTriangle3d& operator=(const twTriangle3f& t);

  twVec3d GetNormal() const;
  // Unnormalised (p1 − p0) × (p2 − p0): twice the area in length.
  twVec3d GetAreaVector() const;
  twVec3d GetCentroid() const;
  double GetPerimeter() const;
  twVec3d FromBarycentric(const twVec3d& w) const { return p0 * w.x + p1 * w.y + p2 * w.z; }
  double GetAspectRatio() const;
  double GetMinAngle(int* corner = nullptr) const;
  double GetMaxAngle(int* corner = nullptr) const;
  twVec3d GetBarycentric(const twVec3d& p, bool clamp) const;

  // Projection onto the triangle's plane with its unclamped weights; true
  // when the triangle is usable (aspect ratio below 1e19) and the projection
  // lies on it.
  bool ProjectPoint(const twVec3d& p, twVec3d& projection, twVec3d& weights) const;
  bool ProjectPoint(const twVec3d& p, twVec3d& projection) const;

  // Line parameter of the hit stored in t (also when the hit misses the
  // triangle); true when the hit lies on the triangle, edges included.
  bool IntersectLine(const twLine3d& line, double& t) const;
  // As IntersectLine, and false for hits behind the ray's origin.
  bool IntersectRay(const twLine3d& ray, double& t) const;
};
