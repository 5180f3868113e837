// Projection onto the constraining mesh.  Every vertex first takes the
// closest point of the constraining mesh to its own position (by its normal
// when the mesh has normals); a vertex whose point does not evaluate is
// placed in later rounds from the points of neighbours that did succeed, so
// the placed region grows one ring per round into the failed one.  The
// neighbours of a round are judged against the failed set the round began
// with, never against successes of the same round: the result does not
// depend on the order the failed vertices are visited in.

#include "twMeshConstraint.h"

#include "ConstrainedPointEx.h"
#include "twApp.h"
#include "twAttributeIds.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMeshImpl.h"
#include "twTriSetImpl.h"

#include <vector>

using twVertexAttr::kConstrainedPoints;

namespace {

// The first pass searches the whole constraining mesh.
constexpr float kUnlimited = 1e20f;
constexpr int kRetryRounds = 9;

bool Evaluate(twDataBaseMgr& database, const ConstrainedPoint& p, twVec3f& out)
{
  float at[3];
  if (!database.GetPickPosition(&p, at, 0, true))
    return false;
  out = twVec3f(at[0], at[1], at[2]);
  return true;
}

}  // namespace

twDataBaseMgr* twMeshConstraint::Database()
{
  twApp* app = mesh_.GetApp();
  return app ? app->GetDataBaseMgr() : nullptr;
}

twCurveMgr* twMeshConstraint::CurveMgr()
{
  twDataBaseMgr* database = Database();
  return database ? database->GetCurveMgr() : nullptr;
}

twVec3f twMeshConstraint::SumOfNormals(const std::set<int>& vertices)
{
  twPointSet* points = mesh_.VertexSet();
  twVec3f sum(0.0f, 0.0f, 0.0f);
  for (const int v : vertices)
    if (points->IsElementUsed(v))
      sum += points->GetNormal(v, 0);
  sum.Normalize();
  return sum;
}

bool twMeshConstraint::GetSurfacePointAverageNormal(const ConstrainedPoint& p, twVec3f& out, int rings)
{
  twPointSet* points = mesh_.VertexSet();
  twTriSetImpl* faces = mesh_.FaceSet();
  out = twVec3f(1.0f, 0.0f, 0.0f);
  if (!points || !faces)
    return false;
  // Only elements the mesh has are read: an explicit position or the
  // no-point record names no vertex, and a stale index would read past the
  // normals.
  std::set<int> around;
  switch (p.kind) {
    case 3: {
      if (!faces->IsElementUsed(p.element))
        return false;
      const int* corners = faces->GetFaceVertices(p.element);
      std::set<int> seeds(corners, corners + 3);
      around = seeds;
      mesh_.GrowVertexSet(around, rings);
      // A growth that meets a broken fan gives up with nothing; the corners
      // still say where the surface faces.
      if (around.empty())
        around = seeds;
      break;
    }
    case 2: {
      if (!points->IsElementUsed(p.element) || !points->IsElementUsed(p.edge.vertex))
        return false;
      for (const int end : {p.element, p.edge.vertex}) {
        std::set<int> grown{end};
        mesh_.GrowVertexSet(grown, rings);
        if (grown.empty())
          grown.insert(end);
        around.insert(grown.begin(), grown.end());
      }
      break;
    }
    case 1: {
      if (!points->IsElementUsed(p.element))
        return false;
      const std::vector<int>& ring = mesh_.GetVertexNeighbours(p.element);
      around.insert(ring.begin(), ring.end());
      around.insert(p.element);
      break;
    }
    default:
      return false;
  }
  out = SumOfNormals(around);
  return true;
}

bool twMeshConstraint::ProjectVerticesToConstraint(const std::set<int>& vertices)
{
  twPointSet* points = mesh_.VertexSet();
  if (!points || !points->HasAttribute(kConstrainedPoints))
    return false;
  twDataBaseMgr* database = Database();
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  const int constrainingId = mesh_.GetConstraintMeshId(kConstrainedPoints);
  twTriMesh* constraining = constrainingId != -1 && meshes ? meshes->GetMesh(constrainingId) : nullptr;
  if (!constraining)
    return true;

  const bool byNormal = points->HasNormals(0);
  std::set<int> failed;
  for (const int v : vertices) {
    if (!points->IsElementUsed(v))
      continue;
    const twVec3f at = *points->GetPoint(v);
    ConstrainedPoint c;
    if (byNormal) {
      const twVec3f normal = points->GetNormal(v, 0);
      c = constraining->GetClosestSurfacePointByNormal(&at, &normal, kUnlimited, false);
    } else {
      c = constraining->GetClosestSurfacePoint(&at, kUnlimited, false);
    }
    twVec3f q;
    if (Evaluate(*database, c, q)) {
      points->SetAttr32Value(v, &c);
      points->SetPointV(v, &q);
    } else {
      failed.insert(v);
    }
  }

  std::vector<ConstrainedPointEx> candidates;
  std::set<int> stillFailed;
  for (int round = 0; round < kRetryRounds && !failed.empty(); ++round) {
    stillFailed.clear();
    for (const int v : failed) {
      candidates.clear();
      twVec3f mean(0.0f, 0.0f, 0.0f);
      for (const int w : mesh_.GetVertexNeighbours2(v)) {
        if (failed.count(w))
          continue;
        ConstrainedPointEx c;
        c.point = *points->GetAttr32Value(w);
        const twVec3f& at = *points->GetPoint(w);
        c.position[0] = at.x;
        c.position[1] = at.y;
        c.position[2] = at.z;
        candidates.push_back(c);
        mean += at;
      }
      ConstrainedPoint c;
      twVec3f q;
      bool placed = false;
      if (!candidates.empty()) {
        mean /= static_cast<float>(candidates.size());
        placed = constraining->FindSurfacePoint(candidates, &c, &mean, true, false) && Evaluate(*database, c, q);
      }
      if (placed) {
        points->SetAttr32Value(v, &c);
        points->SetPointV(v, &q);
      } else {
        stillFailed.insert(v);
      }
    }
    // A round that placed nothing leaves the next one the same question.
    if (stillFailed.size() == failed.size())
      break;
    failed.swap(stillFailed);
  }
  return true;
}

// The hole curves live in the curve manager, which no module of this system
// offers and whose services no module declares: without one there is no
// curve to build or to follow, and the hole stays as it is.
void twMeshConstraint::CreateHoleCurve(int hole)
{
  twTriSetImpl* faces = mesh_.FaceSet();
  if (!CurveMgr() || !faces || !faces->GetHole(hole))
    return;
}

void twMeshConstraint::SmoothHoleBoundary(int hole)
{
  twTriSetImpl* faces = mesh_.FaceSet();
  if (!CurveMgr() || !faces || !faces->GetHole(hole))
    return;
}
