#pragma once
// An analytic disk: centre = origin, axis = normal, radius = umax of its
// frame (drawn as the ellipse with semi-axes umax along u and vmax along v).

#include "twAnalyticObject.h"

class twPlane3d;
class twPlane3f;

class twAnalyticDisk : public virtual twAnalyticObject {
public:
  // As the plane's: the frame copied out or in, member by member.
  virtual twPlane3d& GetPlane3d(twPlane3d& out) = 0;
  virtual twPlane3f& GetPlane3f(twPlane3f& out) = 0;
  virtual void SetPlane3d(const twPlane3d& plane) = 0;
  virtual void SetPlane3f(const twPlane3f& plane) = 0;
};
