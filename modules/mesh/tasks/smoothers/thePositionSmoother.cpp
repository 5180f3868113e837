/*
 * Fetches the arrays of a position smoother and carries a moved vertex back to its constraining
 * surface. The re-constraint runs in three stages that share seeds_: StartSeeds empties the list
 * and adds a ground point near the vertex, AddNeighbourSeed adds the neighbours' own surface
 * points, and FinishReConstraint searches from them and writes the result.
 */
#include "thePositionSmoother.h"

#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

namespace {

constexpr float kFarAway = 1e20f;

// Vertex, edge and face points tie a vertex to a surface; explicit and
// missing points do not.
bool TiesToSurface(const ConstrainedPoint& p) { return p.meshId != -1 && p.kind >= 1 && p.kind <= 3; }

ConstrainedPointEx Seed(const ConstrainedPoint& p, const twVec3f& at)
{
  ConstrainedPointEx seed;
  seed.point = p;
  seed.position[0] = at.x;
  seed.position[1] = at.y;
  seed.position[2] = at.z;
  return seed;
}

}  // namespace

thePositionSmoother::thePositionSmoother(int attribute, int weightAttribute, float step, bool reConstrainMoved)
    : attribute_(attribute), weightAttribute_(weightAttribute), step_(step)
{
  reConstrain = reConstrainMoved;
}

void thePositionSmoother::Begin() { FetchArrays(true); }

void thePositionSmoother::FetchArrays(bool withBase)
{
  if (withBase)
    theSmoother::Begin();
  // Cleared first, so that an early return leaves no pointer from the last pass; ProcessAll takes
  // null positions as nothing to do.
  positions_ = nullptr;
  weights_ = nullptr;
  constraints_ = nullptr;
  if (!vertexSet)
    return;
  positions_ = static_cast<twVec3f*>(vertexSet->GetAttributeData(attribute_));
  if (weightAttribute_ >= 0)
    weights_ = static_cast<const float*>(vertexSet->GetAttributeData(weightAttribute_));
  if (verticesConstrained)
    constraints_ = static_cast<ConstrainedPoint*>(vertexSet->GetAttributeData(kConstraints));
  rings_.Bind(mesh, faceSet, vertexSet->GetNumElements());
}

bool thePositionSmoother::StartSeeds(int v)
{
  seeds_.clear();
  if (!constraints_ || !surfaceMgr || !database || !positions_)
    return false;
  const ConstrainedPoint own = constraints_[v];
  // An untied vertex still returns true, because tied neighbours can supply the seeds and with
  // them the surface.
  if (!TiesToSurface(own))
    return true;
  twTriMesh* constraining = surfaceMgr->GetMesh(own.meshId);
  twPointSet* ground = constraining ? constraining->GetPointSetSlot(0) : nullptr;
  if (!ground)
    return true;
  const twVec3f& p = positions_[v];
  const twVec3f n = vertexSet->GetNormal(v, 0);
  // The search that takes the normal goes first; the plain closest point is the fallback when it
  // returns a negative index.
  int b = ground->FindClosestPointByNormal(&p.x, &n.x, kFarAway, false, 255, 0);
  if (b < 0)
    b = ground->FindClosestPoint(&p.x, kFarAway, false, 255, 0);
  if (b >= 0) {
    // The copy keeps the mesh id of the vertex's own constraint; only kind and element change, to
    // name the ground vertex found.
    ConstrainedPoint at = own;
    at.kind = 1;
    at.element = b;
    seeds_.push_back(Seed(at, *ground->GetPoint(b)));
  }
  return true;
}

void thePositionSmoother::AddNeighbourSeed(int q)
{
  const ConstrainedPoint& c = constraints_[q];
  if (TiesToSurface(c))
    seeds_.push_back(Seed(c, positions_[q]));
}

void thePositionSmoother::FinishReConstraint(int v)
{
  if (seeds_.empty())
    return;
  // The first seed picks the surface: the vertex's own if StartSeeds found a ground point,
  // otherwise that of the first tied neighbour.
  twTriMesh* constraining = surfaceMgr->GetMesh(seeds_.front().point.meshId);
  if (!constraining)
    return;
  ConstrainedPoint found;
  const twVec3f target = positions_[v];
  if (!constraining->FindSurfacePoint(seeds_, &found, &target, false, true))
    return;
  // The constraint is stored before the position is derived from it, so that the two agree; if no
  // pick position comes back, the smoothed position stays.
  vertexSet->SetAttr32Value(v, &found);
  float exact[3];
  if (database->GetPickPosition(&found, exact, 0, true))
    positions_[v] = twVec3f(exact[0], exact[1], exact[2]);
}
