#include "theThreeFaceDecimator.h"

#include "twPointSet.h"
#include "twTriMesh.h"

#include <vector>

void theThreeFaceDecimator::RemoveIfSurrounded(twTriMesh* mesh, twPointSet* vertices, int vertex,
                                               size_t faceCount)
{
  if (!mesh || !vertices || !vertices->IsElementUsed(vertex) || vertices->IsElementLocked(vertex))
    return;
  const std::vector<int>& faces = mesh->GetVertexFaces(vertex);
  if (faces.size() != faceCount)
    return;
  for (const int f : faces)
    if (f < 0)
      return;
  const std::vector<int> ring = mesh->GetVertexNeighbours(vertex);
  for (const int n : ring)
    if (mesh->GetVertexFanState(n) != 0)
      return;
  mesh->RemoveVertex(vertex);
}

bool theThreeFaceDecimator::Apply(int vertex)
{
  RemoveIfSurrounded(mesh, vertexSet, vertex, 3);
  return true;
}

void theThreeFaceDecimator::End()
{
  if (mesh)
    mesh->ClearElementSelection();
}
