#include "twMeshNormals.h"

#include "twTriMeshImpl.h"

void twMeshNormals::UpdateNormals(bool /*deleteIsolated*/, bool /*repairFaces*/, bool /*repairVertices*/) {}

void twMeshNormals::UpdateNormalsAt(const std::vector<int>& /*elements*/) {}

void twMeshNormals::UpdateNormalsAt(const std::set<int>& /*elements*/) {}

void twMeshNormals::UpdateNormalsAtVertices(const std::vector<int>& /*vertices*/) {}

void twMeshNormals::UpdateNormalsAtVertices(const std::set<int>& /*vertices*/) {}

bool twMeshNormals::TransformNormals(const twXformf& /*m*/)
{
  return false;
}

twVec3f twMeshNormals::GetFaceNormal(int /*face*/)
{
  return twVec3f(0.0f, 0.0f, 0.0f);
}

twVec3f twMeshNormals::GetFaceCrossProduct(int /*face*/)
{
  return twVec3f(0.0f, 0.0f, 0.0f);
}

bool twMeshNormals::IsQuadDiagonal(int /*va*/, int /*vb*/)
{
  return false;
}

bool twMeshNormals::MakeQuad(int /*firstFace*/, int /*secondFace*/)
{
  return false;
}

bool twMeshNormals::FindQuadEdgeFaces(int /*va*/, int /*vb*/, int /*quads*/[2])
{
  return false;
}

int* twMeshNormals::GetOppositeQuadEdge(int out[2], int /*va*/, int /*vb*/, int /*face*/)
{
  return out;
}

int twMeshNormals::GetQuadAcrossEdge(int /*va*/, int /*vb*/, int /*quad*/)
{
  return -1;
}

void twMeshNormals::StepQuadGrid(int /*quad*/, int /*fromQuad*/, unsigned /*direction*/, twEdgeKey& /*edgeA*/, twEdgeKey& /*edgeB*/, twEdgeKey& /*edgeC*/, twEdgeKey& /*edgeD*/, int& /*quadA*/, int& /*quadB*/, int& /*quadC*/, int& /*quadD*/) {}

int twMeshNormals::GetQuadNeighbours(int /*quad*/, unsigned /*direction*/, twEdgeKey& /*edgeA*/, twEdgeKey& /*edgeB*/, twEdgeKey& /*edgeC*/, twEdgeKey& /*edgeD*/, int& /*quadA*/, int& /*quadB*/, int& /*quadC*/, int& /*quadD*/)
{
  return -1;
}

void twMeshNormals::CollectQuadStrip(twQuadStrip& /*strip*/) {}

std::vector<std::pair<int, int>>& twMeshNormals::GetQuadEdges(std::vector<std::pair<int, int>>& out, int /*vertex*/)
{
  out.clear();
  return out;
}

const std::set<int>& twMeshNormals::CollectInteriorVertices(const std::set<int>& /*faces*/)
{
  auto& result = mesh_.VertexResultSet();
  result.clear();
  return result;
}

const std::set<int>& twMeshNormals::CollectFacesWithinRings(int /*face*/, int /*rings*/)
{
  auto& result = mesh_.FaceResultSet();
  result.clear();
  return result;
}

std::vector<int>& twMeshNormals::GetVertexQuads(std::vector<int>& out, int /*vertex*/)
{
  out.clear();
  return out;
}

void twMeshNormals::GrowVertexSetSelectingFaces(std::set<int>& /*vertices*/, int /*rings*/) {}

bool twMeshNormals::IsVertexRingInterior(int /*vertex*/)
{
  return false;
}

bool twMeshNormals::ComputeFacingWeights(const twVec3f* /*direction*/, float /*angleDegrees*/, int /*falloffRings*/)
{
  return false;
}
