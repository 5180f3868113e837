#pragma once
// A sphere (or ellipsoid) on the plane frame: centre = origin, semi-axes
// umax, vmax and wmax along u, v and the normal.

#include "twPlane3f.h"

class twSphere3f : public twPlane3f {
public:
  twSphere3f() = default;
  // Radius taken by magnitude; the frame is that of the plane with normal z.
  twSphere3f(const twVec3f& centre, float radius);
  // On the frame spanned by u and v (as SetAxes), all semi-axes |radius|.
  twSphere3f(const twVec3f& centre, const twVec3f& u, const twVec3f& v, float radius);

  // (longitude, polar angle) in radians; polar 0 is the +normal pole.
  twVec3f Evaluate(float longitude, float polar) const override;
  // Inside or on the ellipsoid, with the differences taken along the world
  // axes x, y, z (exact for spheres, the frame's axes are not consulted).
  virtual bool Contains(const twVec3f& p) const;

  // (s, t) in [0, 1]: s from the longitude atan2(d·u, d·v) plus rotation
  // (radians), running down as the longitude rises, t from the latitude
  // (0 at the +normal pole, 1 at the other).
  twVec2f GetSphericalTexCoords(const twVec3f& p, float rotation) const;

  // Line parameters of both crossings, far one first; false when the line
  // misses or only touches (tangent).
  bool IntersectLine(const twLine3f& line, double& t_far, double& t_near) const;
};
