#include "twMeshMeasures.h"

#include "twTriMeshImpl.h"

double twMeshMeasures::GetVolume()
{
  return 0.0;
}

double twMeshMeasures::GetSurfaceArea()
{
  return 0.0;
}

bool twMeshMeasures::GetFaceTriangle(int /*face*/, twTriangle3f& /*out*/, int /*positionAttribute*/)
{
  return false;
}

bool twMeshMeasures::IsPointInFace(int /*face*/, const twVec3f& /*p*/, int /*positionAttribute*/)
{
  return false;
}

void twMeshMeasures::ScaleVertices(double /*factor*/, const twVec3f& /*centre*/) {}

double twMeshMeasures::GetDihedralAngle(int /*va*/, int /*vb*/)
{
  return 0.0;
}

double twMeshMeasures::MeanEdgeLength()
{
  return 0.0;
}
