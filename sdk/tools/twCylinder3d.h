#pragma once
// An elliptic cylinder on the plane frame: origin = centre of the axis,
// normal = axis, umax and vmax the radii along u and v, wmax half the height.

#include "twPlane3d.h"

class twCylinder3d : public twPlane3d {
public:
  twCylinder3d() = default;
  // Radii a, b and half height c keep their signs.
  twCylinder3d(const twVec3d& centre, const twVec3d& u, const twVec3d& v, double a, double b, double c);
  // The plane's frame and extents read as a cylinder.
  explicit twCylinder3d(const twPlane3d& plane) : twPlane3d(plane) {}

  // (angle around the axis in radians, height along it).
  twVec3d Evaluate(double angle, double height) const override;
  // Within the height range and inside the elliptic cross-section.
  virtual bool Contains(const twVec3d& p) const;

  // As twCylinder3f::GetCylindricalTexCoords, in double.
  twVec2d GetCylindricalTexCoords(const twVec3d& p, double rotation) const;
  // Without rotation, each coordinate moved by a whole turn to lie within
  // 0.5 of the reference's.
  twVec2d GetCylindricalTexCoordsNear(const twVec3d& p, const twVec2d& reference) const;
};
