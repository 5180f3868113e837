#pragma once
// A circle on the plane frame: the origin is the centre and the u and v
// axes span it.  The rotation rings of the manipulators pick with it, so
// its one query is the rim point nearest to a pick ray.

#include "twPlane3d.h"

class twCircle3d : public twPlane3d {
public:
  // Matches the default extents -1 to 1.
  double radius = 1;

  twCircle3d() = default;
  // u and v are kept as given (a ring facing the viewer passes the camera's
  // right and up vectors) and the normal is u × v, not normalised.  Both
  // in-plane extents become ±radius and are marked symmetric.
  twCircle3d(const twVec3d& centre, const twVec3d& u, const twVec3d& v, double radius);

  // The rim point nearest to the line and its distance.  A line crossing
  // the plane is judged at its crossing point; a line parallel to the plane
  // is judged along its whole length.
  double DistanceToLine(const twLine3d& line, twVec3d& nearest) const;
};
