#include "twMeshTexCoords.h"

#include "twTriMeshImpl.h"

int twMeshTexCoords::GetVertexUVLayer(int /*layer*/, twVec2f** /*uv*/, void** /*aux*/)
{
  return -1;
}

int twMeshTexCoords::GetVertexUVLayer2(int /*layer*/, twVec2f** /*uv*/, void** /*aux*/)
{
  return -1;
}

int twMeshTexCoords::GetCornerUVSet(twPointSet** /*set*/, twVec2f** /*uv*/, int** /*corners*/)
{
  return -1;
}

int twMeshTexCoords::GetCornerUVSet2(twPointSet** /*set*/, twVec2f** /*uv*/, int** /*corners*/)
{
  return -1;
}

twUVSet twMeshTexCoords::GetVertexCornerUVs(twUVSet& /*out*/, int /*vertex*/)
{
  return {};
}

int twMeshTexCoords::GetCornerUV(int /*face*/, int /*vertex*/, twVec2f* /*out*/)
{
  return -1;
}

int twMeshTexCoords::FindVertexUVIndex(int /*vertex*/, int /*cornerVertex*/, twVec2f* /*out*/)
{
  return -1;
}

void twMeshTexCoords::SetCornerUV(int /*face*/, int /*vertex*/, const twVec2f* /*uv*/) {}

void twMeshTexCoords::SetVertexUV(int /*vertex*/, const twVec2f* /*uv*/) {}

twUVSet twMeshTexCoords::GetVertexCornerUVs2(twUVSet& /*out*/, int /*vertex*/)
{
  return {};
}

int twMeshTexCoords::GetCornerUV2(int /*face*/, int /*vertex*/, twVec2f* /*out*/)
{
  return -1;
}

int twMeshTexCoords::FindVertexUVIndex2(int /*vertex*/, int /*cornerVertex*/, twVec2f* /*out*/)
{
  return -1;
}

void twMeshTexCoords::SetCornerUV2(int /*face*/, int /*vertex*/, const twVec2f* /*uv*/) {}

void twMeshTexCoords::SetVertexUV2(int /*vertex*/, const twVec2f* /*uv*/) {}
