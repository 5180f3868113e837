#include "twMeshSurfacePoints.h"

#include "twTriMeshImpl.h"

namespace {

ConstrainedPoint NoSurfacePoint()
{
  ConstrainedPoint none{};
  none.kind = 255;
  return none;
}

}  // namespace

bool twMeshSurfacePoints::IsSurfacePointValid(const ConstrainedPoint& /*p*/)
{
  return false;
}

bool twMeshSurfacePoints::GetSurfacePointPosition(const ConstrainedPoint& /*p*/, twVec3f& out, int /*which*/)
{
  return (out = twVec3f(0.0f, 0.0f, 0.0f), false);
}

bool twMeshSurfacePoints::GetSurfacePointNormal(const ConstrainedPoint& /*p*/, twVec3f& out)
{
  return (out = twVec3f(1.0f, 0.0f, 0.0f), false);
}

bool twMeshSurfacePoints::GetSurfacePointRawNormal(const ConstrainedPoint& /*p*/, twVec3f& out)
{
  return (out = twVec3f(1.0f, 0.0f, 0.0f), false);
}

bool twMeshSurfacePoints::UpdateConstrainedNormals()
{
  return false;
}

bool twMeshSurfacePoints::MoveSurfacePoint(ConstrainedPoint* /*p*/, const twVec3f* /*target*/, bool /*skipHidden*/)
{
  return false;
}

bool twMeshSurfacePoints::FindSurfacePointOnLine(const std::vector<ConstrainedPointEx>& /*candidates*/, ConstrainedPoint* /*out*/, const twVec3f* /*point*/, const twVec3f* /*direction*/, bool /*fallback*/, bool /*skipHidden*/)
{
  return false;
}

bool twMeshSurfacePoints::FindSurfacePoint(const std::vector<ConstrainedPointEx>& /*candidates*/, ConstrainedPoint* /*out*/, const twVec3f* /*target*/, bool /*fallback*/, bool /*skipHidden*/)
{
  return false;
}

ConstrainedPoint twMeshSurfacePoints::GetClosestSurfacePoint(const twVec3f* /*p*/, float /*maxDistance*/, bool /*skipHidden*/)
{
  return NoSurfacePoint();
}

ConstrainedPoint twMeshSurfacePoints::GetClosestSurfacePointByNormal(const twVec3f* /*p*/, const twVec3f* /*normal*/, float /*maxDistance*/, bool /*skipHidden*/)
{
  return NoSurfacePoint();
}
