/*
 * Decides whether an edge may be contracted and carries it out. Callers ask IsFlatEnough first,
 * take the Midpoint and pass it to Contract, which tests the faces round both ends against the new
 * position before the mesh is changed. A refused contraction returns -1 and leaves the mesh as it
 * was.
 */
#include "twEdgeCollapseStep.h"

#include "twPointSet.h"
#include "twQuadricGeometry.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <vector>

namespace twEdgeCollapseStepDetail {

// A triangle whose cross product is this small against its longest edge
// squared has no area left to speak of (the sine of its flattest corner).
constexpr double kFlatSine = 1e-7;
double SquaredSides(const twVec3d& p, const twVec3d& q, const twVec3d& r)
{
  const double corners[3][3] = {{p.x, p.y, p.z}, {q.x, q.y, q.z}, {r.x, r.y, r.z}};
  return twQuadricGeometry::SquaredSides(corners[0], corners[1], corners[2]);
}

twVec3d ToDouble(const twVec3f& p) { return twVec3d(p.x, p.y, p.z); }

twVec3d Cross(const twVec3d& p, const twVec3d& q, const twVec3d& r) { return (q - p).Cross(r - p); }

double LongestSquared(const twVec3d& p, const twVec3d& q, const twVec3d& r)
{
  const double a = (q - p).Dot(q - p), b = (r - q).Dot(r - q), c = (p - r).Dot(p - r);
  return a > b ? (a > c ? a : c) : (b > c ? b : c);
}

// Every face around `moved` that stays (it does not hold `other`) keeps its
// side and some area when `moved` goes to `target`.
bool FacesStayUpright(twTriMesh* mesh, twPointSet* vertices, twTriSet* faces, int moved, int other,
                      const twVec3d& target)
{
  const std::vector<int> around = mesh->GetVertexFaces(moved);
  for (const int f : around) {
    if (f < 0)
      continue;
    const int* t = faces->GetFaceVertices(f);
    // A face holding both ends vanishes with the edge, so its new shape does not matter.
    if (!t || t[0] == other || t[1] == other || t[2] == other)
      continue;
    twVec3d before[3], after[3];
    for (int k = 0; k < 3; ++k) {
      before[k] = ToDouble(*vertices->GetPoint(t[k]));
      after[k] = t[k] == moved ? target : before[k];
    }
    const twVec3d oldCross = Cross(before[0], before[1], before[2]);
    const twVec3d newCross = Cross(after[0], after[1], after[2]);
    const double newLength = newCross.Length();
    // The cross product's length is twice the area; measured against the longest side squared, the
    // test does not depend on scale. A right triangle with legs of 1 has 1 against 2e-7 and
    // passes. Written as a negation, it also refuses NaN and a face shrunk to a point.
    if (!(newLength > kFlatSine * LongestSquared(after[0], after[1], after[2])))
      return false;
    // A face that had no area has no side to keep, so this test is passed over. Otherwise a turn
    // of 90 degrees or more is refused.
    if (oldCross.Length() > 0.0 && !(oldCross.Dot(newCross) > 0.0))
      return false;
    // Nor may it be left with its corners nearly on one line, by the
    // simplifier's own rule.
    if (twQuadricGeometry::LeftTooThin(oldCross.Length(), SquaredSides(before[0], before[1], before[2]), newLength,
                                       SquaredSides(after[0], after[1], after[2])))
      return false;
  }
  return true;
}

}  // namespace twEdgeCollapseStepDetail

int twEdgeCollapseStep::Contract(twTriMesh* mesh, int a, int b, const twVec3f& position)
{
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
  if (!vertices || !faces || a == b || !vertices->IsElementUsed(a) || !vertices->IsElementUsed(b))
    return -1;
  // Both ends move to the new position, so a lock on either one is enough to refuse.
  if (vertices->IsElementLocked(a) || vertices->IsElementLocked(b))
    return -1;
  const twVec3d target = twEdgeCollapseStepDetail::ToDouble(position);
  // Each end is checked with the other named as its partner, since both fans are pulled to the
  // target.
  if (!twEdgeCollapseStepDetail::FacesStayUpright(mesh, vertices, faces, a, b, target) ||
      !twEdgeCollapseStepDetail::FacesStayUpright(mesh, vertices, faces, b, a, target))
    return -1;
  return mesh->CollapseEdge(a, b, position);
}

bool twEdgeCollapseStep::IsFlatEnough(twTriMesh* mesh, int a, int b, double limit, bool fromCrossProducts)
{
  // A dot product of unit normals does not go below -1, so such a limit means no test at all.
  if (!(limit > -1.0))
    return true;
  std::vector<twVec3f> normals;
  // The faces on the edge itself belong to both fans and so weigh twice in the mean.
  for (const int v : {a, b}) {
    const std::vector<int> around = mesh->GetVertexFaces(v);
    for (const int f : around) {
      if (f < 0)
        continue;
      if (fromCrossProducts) {
        twVec3f n = mesh->GetFaceCrossProduct(f);
        // A face without area has no direction and would spoil the mean, so it is left out.
        if (n.Length() <= 0.0f)
          continue;
        n.Normalize();
        normals.push_back(n);
      } else {
        normals.push_back(mesh->GetFaceNormal(f));
      }
    }
  }
  twVec3f mean(0.0f, 0.0f, 0.0f);
  for (const twVec3f& n : normals)
    mean += n;
  mean.Normalize();
  // With no normals gathered this value stays and passes any ordinary limit.
  double smallest = 1e20;
  for (const twVec3f& n : normals) {
    const double dot = n.Dot(mean);
    if (dot < smallest)
      smallest = dot;
  }
  // The normal furthest from the mean decides: a limit of 0.5 asks that each lie within 60 degrees
  // of it.
  return smallest > limit;
}

twVec3f twEdgeCollapseStep::Midpoint(twPointSet* vertices, int a, int b)
{
  const twVec3f p = *vertices->GetPoint(a);
  const twVec3f q = *vertices->GetPoint(b);
  return twVec3f((p.x + q.x) * 0.5f, (p.y + q.y) * 0.5f, (p.z + q.z) * 0.5f);
}
