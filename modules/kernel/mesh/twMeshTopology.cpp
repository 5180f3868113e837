#include "twMeshTopology.h"

#include "twTriMeshImpl.h"

void twMeshTopology::CollectFaceHoles(const std::set<int>& /*faces*/, std::set<int>& /*out*/) {}

int twMeshTopology::GetVertexFanState(int /*vertex*/)
{
  return -1;
}

double twMeshTopology::GetHolePerimeter(int /*hole*/)
{
  return 0.0;
}

double twMeshTopology::GetHoleCornerAngle(int /*hole*/, int /*index*/, bool /*useVertexNormal*/)
{
  return 0.0;
}

void twMeshTopology::DeleteHole(int /*hole*/) {}

void twMeshTopology::ClearHoles() {}

bool twMeshTopology::BuildTopology(int /*mode*/, int /*progressFrom*/, int /*progressTo*/)
{
  return false;
}
