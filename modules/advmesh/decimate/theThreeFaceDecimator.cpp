#include "theThreeFaceDecimator.h"

#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <algorithm>
#include <vector>

namespace theThreeFaceDecimatorDetail {

bool Holds(const int* t, int v) { return t[0] == v || t[1] == v || t[2] == v; }

// Filling the ring must not lay a face or an edge the surface already has:
// a tetrahedron's corner would leave its opposite face doubled, a ring with
// a chord an edge of three faces.  Ring pairs that share a face of the
// vertex are the ring's own sides; any other pair already joined is a chord.
bool FillWouldDouble(twTriMesh* mesh, int vertex, const std::vector<int>& faces, const std::vector<int>& ring)
{
  twTriSet* faceSet = mesh->GetTriSet();
  const auto side = [&](int x, int y) {
    for (const int f : faces) {
      const int* t = faceSet->GetFaceVertices(f);
      if (Holds(t, x) && Holds(t, y))
        return true;
    }
    return false;
  };
  if (ring.size() == 3) {
    for (const int f : mesh->GetVertexFaces(ring[0])) {
      if (f < 0)
        continue;
      const int* t = faceSet->GetFaceVertices(f);
      if (!Holds(t, vertex) && Holds(t, ring[1]) && Holds(t, ring[2]))
        return true;
    }
    return false;
  }
  for (size_t i = 0; i < ring.size(); ++i) {
    const std::vector<int> around = mesh->GetVertexNeighbours(ring[i]);
    for (size_t j = i + 1; j < ring.size(); ++j)
      if (std::find(around.begin(), around.end(), ring[j]) != around.end() && !side(ring[i], ring[j]))
        return true;
  }
  return false;
}

}  // namespace theThreeFaceDecimatorDetail

void theThreeFaceDecimator::RemoveIfSurrounded(twTriMesh* mesh, twPointSet* vertices, int vertex,
                                               size_t faceCount)
{
  if (!mesh || !vertices || !vertices->IsElementUsed(vertex) || vertices->IsElementLocked(vertex))
    return;
  const std::vector<int> faces = mesh->GetVertexFaces(vertex);
  if (faces.size() != faceCount)
    return;
  for (const int f : faces)
    if (f < 0)
      return;
  const std::vector<int> ring = mesh->GetVertexNeighbours(vertex);
  for (const int n : ring)
    if (mesh->GetVertexFanState(n) != 0)
      return;
  if (theThreeFaceDecimatorDetail::FillWouldDouble(mesh, vertex, faces, ring))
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
