/*
 * Shortens a mesh by merging close vertices: each vertex walked looks up its nearest
 * higher-numbered neighbour, and the pair meets at its midpoint if the squared distance and the
 * flatness test allow it.
 */
#include "theContractSmallEdgeFunc.h"

#include "twEdgeCollapseStep.h"
#include "twPointSet.h"
#include "twTriMesh.h"

#include <vector>

int theContractSmallEdgeFunc::NearestHigherNeighbour(twTriMesh* mesh, twPointSet* vertices, int vertex,
                                                     double& squaredDistance)
{
  // The start value is also a ceiling: a neighbour at a squared distance of 1e20 or more is not
  // found.
  squaredDistance = 1e20;
  int nearest = -1;
  const twVec3f p = *vertices->GetPoint(vertex);
  const std::vector<int> ring = mesh->GetVertexNeighbours(vertex);
  for (const int n : ring) {
    // An edge is considered from its lower end alone, so a vertex may skip its truly nearest
    // neighbour when that one has a lower index.
    if (n <= vertex)
      continue;
    const twVec3f q = *vertices->GetPoint(n);
    const double dx = double(q.x) - p.x, dy = double(q.y) - p.y, dz = double(q.z) - p.z;
    const double d2 = dx * dx + dy * dy + dz * dz;
    if (d2 < squaredDistance) {
      squaredDistance = d2;
      nearest = n;
    }
  }
  return nearest;
}

bool theContractSmallEdgeFunc::Apply(int vertex)
{
  if (!mesh || !vertexSet || !vertexSet->IsElementUsed(vertex))
    return true;
  double d2 = 0.0;
  const int n = NearestHigherNeighbour(mesh, vertexSet, vertex, d2);
  // The comparison is strict, so a limit of 0 contracts nothing, not even coincident ends.
  if (n < 0 || !(d2 < squaredLengthLimit_))
    return true;
  if (!twEdgeCollapseStep::IsFlatEnough(mesh, vertex, n, flatnessLimit_, true))
    return true;
  twEdgeCollapseStep::Contract(mesh, vertex, n, twEdgeCollapseStep::Midpoint(vertexSet, vertex, n));
  return true;
}
