#include "twHoleSmoother.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

#include <vector>

namespace {

constexpr int kConstrainedPoints = 32;

}  // namespace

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
