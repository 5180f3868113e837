#include "twSmoothHoleNeighborPositionFunc.h"

#include "twHole.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <set>
#include <vector>

namespace {

// The ring average of twTriMesh::ApplyVertexOperation.
constexpr unsigned kRingAverage = 0;
constexpr int kPositions = 27;

// Locks the boundary for the smoothing and hands the user's own locks back
// however the smoothing ends.
class BoundaryLocks {
public:
  explicit BoundaryLocks(twPointSet& vertices) : vertices_(vertices) {}
  BoundaryLocks(const BoundaryLocks&) = delete;
  BoundaryLocks& operator=(const BoundaryLocks&) = delete;
  ~BoundaryLocks()
  {
    for (const int v : added_)
      vertices_.SetElementLocked(v, false);
  }

  void Lock(int vertex)
  {
    if (!vertices_.IsElementLocked(vertex)) {
      vertices_.SetElementLocked(vertex, true);
      added_.push_back(vertex);
    }
  }

private:
  twPointSet& vertices_;
  std::vector<int> added_;
};

}  // namespace

void twSmoothHoleNeighborPositionFunc::Apply(int hole)
{
  if (!mesh || !faceSet || !vertexSet)
    return;
  const twHole* record = faceSet->GetHole(hole);
  if (!record)
    return;
  BoundaryLocks locks(*vertexSet);
  std::set<int> vertices;
  for (const int v : record->vertices) {
    // A record naming a vertex that is gone must not write flags past the
    // set's elements.
    if (!vertexSet->IsElementUsed(v))
      continue;
    locks.Lock(v);
    vertices.insert(v);
  }
  mesh->GrowVertexSet(vertices, rings);
  mesh->ApplyVertexOperation(kPositions, vertices, 1.0f, kRingAverage);
}
