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

  // (angle around the axis in radians, height along it).
  twVec3f Evaluate(float angle, float height) const override;
};
