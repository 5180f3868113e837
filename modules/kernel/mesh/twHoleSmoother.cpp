#include "twHoleSmoother.h"

#include "twApp.h"
#include "twAttributeIds.h"
#include "twDataBaseMgr.h"
#include "twHole.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twVertexLocks.h"

#include <set>
#include <vector>

using twVertexAttr::kConstrainedPoints;

void twHoleSmoother::Begin()
{
  database = app ? app->GetDataBaseMgr() : nullptr;
  surfaceMgr = database ? database->GetSurfaceMgr() : nullptr;
  constrained = vertexSet && vertexSet->HasAttribute(kConstrainedPoints);
}

void twHoleSmoother::ProjectVertexToConstraint(int vertex)
{
  if (!constrained || !mesh || !vertexSet || !surfaceMgr || !vertexSet->IsElementUsed(vertex))
    return;
  // Copied: the fan-state queries below reuse the mesh's result buffers.
  const std::set<int>& ring = mesh->GetVertexNeighbours2(vertex);
  if (ring.empty())
    return;
  const std::vector<int> neighbours(ring.begin(), ring.end());
  const twVec3f p = *vertexSet->GetPoint(vertex);

  // Only neighbours inside the surface are trusted: a boundary vertex may
  // itself be off the constraining surface while the hole is worked on.
  std::vector<ConstrainedPointEx> candidates;
  for (const int w : neighbours) {
    if (mesh->GetVertexFanState(w) != 0)
      continue;
    ConstrainedPointEx c;
    c.point = *vertexSet->GetAttr32Value(w);
    const twVec3f* at = vertexSet->GetPoint(w);
    c.position[0] = at->x;
    c.position[1] = at->y;
    c.position[2] = at->z;
    candidates.push_back(c);
  }
  // The constraining mesh is read from the neighbour with the largest index.
  if (candidates.empty())
    return;
  const ConstrainedPoint& last = candidates.back().point;
  if (last.kind < 1 || last.kind > 3)
    return;
  twTriMesh* constraining = surfaceMgr->GetMesh(last.meshId);
  if (!constraining)
    return;
  ConstrainedPoint found;
  if (!constraining->FindSurfacePoint(candidates, &found, &p, true, false))
    return;
  vertexSet->SetAttr32Value(vertex, &found);
  float q[3];
  if (database && database->GetPickPosition(&found, q, 0, true)) {
    const twVec3f at(q[0], q[1], q[2]);
    vertexSet->SetPointV(vertex, &at);
  }
}

void twHoleSmoother::SmoothBehindBoundary(int hole, int rings, unsigned operation)
{
  if (!mesh || !faceSet || !vertexSet)
    return;
  const twHole* record = faceSet->GetHole(hole);
  if (!record)
    return;
  constexpr int kPositions = 27;
  twVertexLocks locks;
  std::set<int> region;
  const int count = vertexSet->GetNumElements();
  for (const int v : record->vertices) {
    // A record naming a vertex that is gone must not write flags past the
    // set's elements.
    if (v < 0 || v >= count || !vertexSet->IsElementUsed(v))
      continue;
    locks.Lock(vertexSet, v);
    region.insert(v);
  }
  mesh->GrowVertexSet(region, rings);
  mesh->ApplyVertexOperation(kPositions, region, 1.0f, operation);
}
