/*
 * Moves the cylinder's shape in and out through the plane frame of the base class and leaves
 * meshing to twAnalyticTessellator. The angle pair sits beside the frame, and setting one does not
 * touch the other.
 */
#include "twAnalyticCylinderImpl.h"

#include "twAnalyticTessellator.h"
#include "twCylinder3d.h"
#include "twCylinder3f.h"

int twAnalyticCylinderImpl::CreateMesh() { return twAnalyticTessellator::CreateMesh(*this); }

twCylinder3d& twAnalyticCylinderImpl::GetCylinder3d(twCylinder3d& out)
{
  // Assigning through the plane reference fills the plane part alone; whatever twCylinder3d adds
  // to it stays as the caller had it.
  CopyFrameTo(static_cast<twPlane3d&>(out));
  return out;
}

twCylinder3f& twAnalyticCylinderImpl::GetCylinder3f(twCylinder3f& out)
{
  CopyFrameTo(static_cast<twPlane3f&>(out));
  return out;
}

void twAnalyticCylinderImpl::SetCylinder3d(const twCylinder3d& cylinder)
{
  CopyFrameFrom(static_cast<const twPlane3d&>(cylinder));
}

void twAnalyticCylinderImpl::SetCylinder3f(const twCylinder3f& cylinder)
{
  CopyFrameFrom(static_cast<const twPlane3f&>(cylinder));
}

void twAnalyticCylinderImpl::SetAngleRange(float start, float end)
{
  angle_start_ = start;
  angle_end_ = end;
}

void twAnalyticCylinderImpl::GetAngleRange(float* start, float* end)
{
  if (start)
    *start = angle_start_;
  if (end)
    *end = angle_end_;
}
