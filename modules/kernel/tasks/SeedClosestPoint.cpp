// Descent first, then a local search: while the walk brings the last
// crossing nearer to the target it goes on; once the distance rises the
// target lies behind, near the best face, and the faces there and then
// around the nearest vertex are searched.  A target off the mesh ends at
// the nearest vertex, which is given as an edge point just beside it so
// that the answer is still a point of the vertex's faces.
#include "SeedClosestPoint.h"

#include "twPlaneWalkMesh.h"
#include "twSegment3.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <set>
#include <vector>

namespace {

// The share of the way from the nearest vertex towards its neighbour
// where a target off the mesh is placed.
constexpr float kBesideVertex = 0.1f;

}  // namespace

bool SeedClosestPoint::Prepare()
{
  const bool ok = StartEndSwitch2::Prepare();
  bestFace = -1;
  return ok;
}

void SeedClosestPoint::PreparePlane()
{
  if (startKind == 0)
    return;
  twVec3f n;
  if (startKind == 1 || startKind == 2) {
    if (endKind != 0 || !start || !mesh->GetSurfacePointRawNormal(start->point, n))
      return;
  } else {
    if (endKind == 1)
      return;
    n = mesh->GetFaceCrossProduct(startFace);
    if (endKind == 2) {
      twVec3f endNormal;
      if (end && mesh->GetSurfacePointNormal(end->point, endNormal))
        n += endNormal;
    } else if (endKind == 3) {
      n += mesh->GetFaceCrossProduct(endFace);
    }
  }
  const twVec3d origin(startPosition);
  plane = twPlane3d(origin, origin + twVec3d(n), twVec3d(endPosition));
}

int SeedClosestPoint::Hook1()
{
  if (value <= best) {
    best = value;
    bestFace = face;
    return 0;
  }
  const twVec3f* positions = Positions();
  if (!positions)
    return 2;
  std::set<int> tested;
  int nearest = -1;
  float nearestDistance = static_cast<float>(value);
  // Inside: the face point is the answer.  Otherwise the corners compete
  // for the nearest vertex.
  auto test = [&](int f) -> int {
    tested.insert(f);
    if (f < 0)
      return 0;
    if (const int r = PushEndIfIn(f))
      return r;
    const int* v = FaceCorners(f);
    for (int k = 0; v && k < 3; ++k) {
      const float d = (positions[v[k]] - endPosition).LengthSquared();
      if (d < nearestDistance) {
        nearestDistance = d;
        nearest = v[k];
      }
    }
    return 0;
  };
  const std::set<int> ring = mesh->CollectFacesWithinRings(bestFace >= 0 ? bestFace : face, 1);
  for (const int f : ring)
    if (const int r = test(f))
      return r;
  for (int from = -1; nearest >= 0 && nearest != from;) {
    from = nearest;
    const std::vector<int> around = mesh->GetVertexFaces(from);
    for (const int f : around)
      if (!tested.count(f))
        if (const int r = test(f))
          return r;
  }
  if (nearest < 0) {
    if (current->empty() && start)
      current->push_back(*start);
    return 2;
  }
  const std::vector<int> neighbours = mesh->GetVertexNeighbours(nearest);
  if (neighbours.empty()) {
    if (current->empty() && start)
      current->push_back(*start);
    return 2;
  }
  int winner = -1;
  float winnerDistance = nearestDistance;
  twVec3f winnerPoint;
  for (const int other : neighbours) {
    const twSegment3f side(positions[nearest], positions[other]);
    twVec3f closest;
    const float d = side.ClosestPointSquared(endPosition, closest);
    if (d < winnerDistance) {
      winnerDistance = d;
      winner = other;
      winnerPoint = closest;
    }
  }
  // The weight of the nearest vertex along the edge to `other`.
  float nearestWeight = 1.0f - kBesideVertex;
  int other = neighbours.front();
  if (winner >= 0) {
    other = winner;
    nearestWeight = twSegment3f(positions[nearest], positions[other]).RelativeDistanceFromEnd(winnerPoint);
  }
  const twVec3f at = positions[nearest] * nearestWeight + positions[other] * (1.0f - nearestWeight);
  // Measured from `other`, the point lies nearestWeight of the way to the
  // nearest vertex.
  current->push_back(twPlaneWalkMesh::EdgePoint(meshIndex, other, nearest, nearestWeight, at));
  return 1;
}

int SeedClosestPoint::Hook4() { return ValueRising(); }
