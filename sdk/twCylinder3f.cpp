#include "twCylinder3f.h"

#include "twPlaneFrame.h"

twVec3f twCylinder3f::Evaluate(float angle, float height) const
{
  return tw_detail::CylinderPoint(*this, angle, height);
}
