#include "theSmoothOutsidePointFromControlSurfaceFunc.h"

#include "twAttributeIds.h"
#include "twPointSet.h"
#include "twTriMesh.h"

namespace {

using twVertexAttr::kPositions;

}  // namespace

bool theSmoothOutsidePointFromControlSurfaceFunc::Apply(int vertex)
{
  twVec3f c;
  float d = 0.0f;
  if (!Closest(positions_[vertex], c, d) || InBand(d))
    return true;
  const std::vector<int>& ring = mesh->GetVertexNeighbours(vertex);
  if (ring.empty()) {
    // A broken fan makes the mesh rebuild its topology, which may renumber
    // the vertices: the walk's indices and arrays would then be stale, and
    // only then does the walk end.  A vertex that merely has no faces is
    // passed over.
    // The rebuild recomputed the normals of the whole mesh too.
    if (vertexSet->GetNumElements() == count_ && vertexSet->GetAttributeArrayVec3f(kPositions) == positions_)
      return true;
    ClearMoved();
    return false;
  }
  twVec3f mean(0.0f, 0.0f, 0.0f);
  for (const int v : ring)
    mean += positions_[v];
  mean /= static_cast<float>(ring.size());
  if (!(mean == positions_[vertex])) {
    positions_[vertex] = mean;
    AddMoved(vertex);
  }
  return true;
}

void theSmoothOutsidePointFromControlSurfaceFunc::Begin()
{
  theControlSurfaceFuncBase::Begin();
  count_ = vertexSet ? vertexSet->GetNumElements() : 0;
}
