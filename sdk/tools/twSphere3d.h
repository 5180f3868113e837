#pragma once
// Double-precision sphere (or ellipsoid) on the plane frame.

#include "twPlane3d.h"

class twSphere3d : public twPlane3d {
public:
  twSphere3d() = default;
  // All three semi-axes |radius|.
  twSphere3d(const twVec3d& centre, const twVec3d& u, const twVec3d& v, double radius);

  // (longitude, polar angle) in radians; polar 0 is the +normal pole.
  twVec3d Evaluate(double longitude, double polar) const override;
  // Differences along the world axes divided by umax, vmax, wmax.
  virtual bool Contains(const twVec3d& p) const;
};
