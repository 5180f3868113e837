#pragma once
// An analytic cylinder: axis along the normal through the origin, radii
// umax (along u) and vmax (along v), height from wmin to wmax.  The angle
// range is kept for callers; drawing and tessellation cover the full turn.

#include "twAnalyticObject.h"

class twCylinder3d;
class twCylinder3f;

class twAnalyticCylinder : public virtual twAnalyticObject {
public:
  virtual twCylinder3d& GetCylinder3d(twCylinder3d& out) = 0;
  virtual twCylinder3f& GetCylinder3f(twCylinder3f& out) = 0;
  virtual void SetCylinder3d(const twCylinder3d& cylinder) = 0;
  virtual void SetCylinder3f(const twCylinder3f& cylinder) = 0;
  // Degrees, 0 to 360 at creation.
  virtual void SetAngleRange(float start, float end) = 0;
  virtual void GetAngleRange(float* start, float* end) = 0;
};
