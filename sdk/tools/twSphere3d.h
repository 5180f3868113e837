#pragma once
// Double-precision sphere (or ellipsoid) on the plane frame.

#include "twPlane3d.h"

class twSphere3d : public twPlane3d {
public:
  twSphere3d() = default;
  // All three semi-axes |radius|.
  twSphere3d(const twVec3d& centre, const twVec3d& u, const twVec3d& v, double radius);
  // As above on the frame of the plane through `centre` with normal z.
  twSphere3d(const twVec3d& centre, double radius);
  // The plane's frame and extents read as a sphere.
  explicit twSphere3d(const twPlane3d& plane) : twPlane3d(plane) {}

  // (longitude, polar angle) in radians; polar 0 is the +normal pole.
  twVec3d Evaluate(double longitude, double polar) const override;
  // Differences along the world axes divided by umax, vmax, wmax.
  virtual bool Contains(const twVec3d& p) const;

  // As twSphere3f::GetSphericalTexCoords, in double.
  twVec2d GetSphericalTexCoords(const twVec3d& p, double rotation) const;
  // Without rotation, each coordinate moved by a whole turn to lie within
  // 0.5 of the reference's.
  twVec2d GetSphericalTexCoordsNear(const twVec3d& p, const twVec2d& reference) const;

  // Both crossings of the line with the sphere of radius umax, far one first
  // (as line parameters or as points).  A tangent line counts as a miss;
  // the outputs are untouched on a miss.
  bool IntersectLine(const twLine3d& line, double& t_far, double& t_near) const;
  bool IntersectLine(const twLine3d& line, twVec3d& p_far, twVec3d& p_near) const;
  // The gap between the line and the sphere.  A line that crosses gives
  // both crossings and 0; otherwise both points are the sphere point facing
  // the line and the result is the line's distance from the surface.
  double ClosestPointToLine(const twLine3d& line, twVec3d& p_far, twVec3d& p_near) const;
};
