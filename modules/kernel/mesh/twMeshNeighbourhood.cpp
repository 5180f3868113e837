#include "twMeshNeighbourhood.h"

#include "twTriMeshImpl.h"

bool twMeshNeighbourhood::FindEdgeFaces(int /*p*/, int /*q*/, int /*out*/[2])
{
  return false;
}

int twMeshNeighbourhood::GetThirdVertex(int /*face*/, int /*a*/, int /*b*/)
{
  return -1;
}

bool twMeshNeighbourhood::AreSurfacePointsAdjacent(const ConstrainedPoint& /*a*/, const ConstrainedPoint& /*b*/)
{
  return false;
}

int twMeshNeighbourhood::GetCommonFace(const ConstrainedPoint& /*a*/, const ConstrainedPoint& /*b*/)
{
  return -1;
}

std::vector<int> twMeshNeighbourhood::ChainEdges(const std::deque<std::pair<int, int>>& /*edges*/)
{
  return {};
}

const std::vector<int>& twMeshNeighbourhood::GetVertexNeighbours(int /*vertex*/)
{
  auto& result = mesh_.NeighbourBuffer();
  result.clear();
  return result;
}

const std::set<int>& twMeshNeighbourhood::GetVertexNeighbours2(int /*vertex*/)
{
  auto& result = mesh_.VertexResultSet();
  result.clear();
  return result;
}

const std::set<int>& twMeshNeighbourhood::CollectFacesOfVertices(const std::set<int>& /*vertices*/)
{
  auto& result = mesh_.FaceResultSet();
  result.clear();
  return result;
}

const std::vector<int>& twMeshNeighbourhood::GetVertexFaces(int /*vertex*/)
{
  auto& result = mesh_.FaceBuffer();
  result.clear();
  return result;
}

std::vector<std::pair<int, int>> twMeshNeighbourhood::GetVertexEdges(int /*vertex*/)
{
  return {};
}

const std::set<int>& twMeshNeighbourhood::CollectFaceVertices(const std::set<int>& /*faces*/)
{
  auto& result = mesh_.VertexResultSet();
  result.clear();
  return result;
}

const std::set<int>& twMeshNeighbourhood::CollectSurfacePointFaces(const ConstrainedPoint& /*p*/)
{
  auto& result = mesh_.FaceResultSet();
  result.clear();
  return result;
}

std::vector<int> twMeshNeighbourhood::GrowVertexRegion(const std::set<int>& /*seeds*/)
{
  return {};
}

void twMeshNeighbourhood::GrowVertexSetExcluding(const std::set<int>& /*excluded*/, std::set<int>& /*vertices*/, int /*rings*/) {}

void twMeshNeighbourhood::GrowVertexSet(std::set<int>& /*vertices*/, int /*rings*/) {}
