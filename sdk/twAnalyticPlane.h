#pragma once
// An analytic plane: the rectangle origin + s·u + t·v with umin <= s <=
// umax and vmin <= t <= vmax of its frame.

#include "twAnalyticObject.h"

class twPlane3d;
class twPlane3f;

class twAnalyticPlane : public virtual twAnalyticObject {
public:
  // out := the frame (every member and flag); answers out.
  virtual twPlane3d& GetPlane3d(twPlane3d& out) = 0;
  virtual twPlane3f& GetPlane3f(twPlane3f& out) = 0;
  // frame := the argument, member by member, nothing normalised.
  virtual void SetPlane3d(const twPlane3d& plane) = 0;
  virtual void SetPlane3f(const twPlane3f& plane) = 0;

  // Other names callers know the operations by.
  twPlane3d& GetPlane(twPlane3d& out) { return GetPlane3d(out); }
  twPlane3f& GetPlane(twPlane3f& out) { return GetPlane3f(out); }
  void SetPlane(const twPlane3d& plane) { SetPlane3d(plane); }
  void SetPlane(const twPlane3f& plane) { SetPlane3f(plane); }
};
