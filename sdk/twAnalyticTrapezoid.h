#pragma once
// An analytic trapezoid: two sides parallel to u, at t = umin and t = umax
// along v; the first runs from s = -vmin to +vmin, the second from
// s = -vmax to +vmax.

#include "twAnalyticObject.h"

class twPlane3d;
class twPlane3f;

class twAnalyticTrapezoid : public virtual twAnalyticObject {
public:
  // As the plane's: the frame copied out or in, member by member.
  virtual twPlane3d& GetPlane3d(twPlane3d& out) = 0;
  virtual twPlane3f& GetPlane3f(twPlane3f& out) = 0;
  virtual void SetPlane3d(const twPlane3d& plane) = 0;
  virtual void SetPlane3f(const twPlane3f& plane) = 0;
};
