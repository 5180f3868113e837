#include "twMeshHoleEdits.h"

#include "twTriMeshImpl.h"

bool twMeshHoleEdits::RemoveVertex(int /*vertex*/)
{
  return false;
}

int twMeshHoleEdits::CutVertexToHole(int /*vertex*/)
{
  return -1;
}

std::set<int> twMeshHoleEdits::AddHoleEar(int /*hole*/, int /*index*/, bool /*updateNormals*/)
{
  return std::set<int>();
}

void twMeshHoleEdits::ZipHoleCorner(int /*hole*/, int /*index*/, int /*unused*/, bool /*updateNormals*/)
{}

void twMeshHoleEdits::FillHoleWithCentreVertex(int /*hole*/)
{}

void twMeshHoleEdits::FillHole(int /*hole*/, bool /*keepOrphanVertices*/)
{}
