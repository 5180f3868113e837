#pragma once
// Single-precision twin of twCylinder3d: an elliptic cylinder on the plane
// frame, axis along the normal through the origin, radii umax (along u)
// and vmax (along v), height from wmin to wmax along the normal.

#include "twPlane3f.h"

class twCylinder3f : public twPlane3f {
public:
  twCylinder3f() = default;
  // The plane's frame and extents read as a cylinder.
  explicit twCylinder3f(const twPlane3f& plane) : twPlane3f(plane) {}
  // On the frame spanned by u and v (as SetAxes): radii |a| and |b|, half
  // height |c|.
  twCylinder3f(const twVec3f& centre, const twVec3f& u, const twVec3f& v, float a, float b, float c);

  // (angle around the axis in radians, height along it).
  twVec3f Evaluate(float angle, float height) const override;
  // Within the height range and inside the elliptic cross-section.
  virtual bool Contains(const twVec3f& p) const;

  // (s, t): s from the angle around the axis as on a sphere, t the height
  // over the full height plus 0.5, wrapped into [0, 1].
  twVec2f GetCylindricalTexCoords(const twVec3f& p, float rotation) const;
};
