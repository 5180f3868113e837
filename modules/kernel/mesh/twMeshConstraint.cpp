#include "twMeshConstraint.h"

#include "twTriMeshImpl.h"

bool twMeshConstraint::GetSurfacePointAverageNormal(const ConstrainedPoint& /*p*/, twVec3f& out, int /*rings*/)
{
  return (out = twVec3f(1.0f, 0.0f, 0.0f), false);
}

bool twMeshConstraint::ProjectVerticesToConstraint(const std::set<int>& /*vertices*/)
{
  return false;
}

void twMeshConstraint::CreateHoleCurve(int /*hole*/)
{}

void twMeshConstraint::SmoothHoleBoundary(int /*hole*/)
{}
