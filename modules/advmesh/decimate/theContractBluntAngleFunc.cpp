/*
 * Collapses the shortest edge of a triangle whose widest corner passes a limit. Begin fixes the
 * walked mesh's face target, and Apply then takes one face at a time: it tests the corners, reuses
 * the edge lengths measured there to pick the edge, asks for flatness and hands the midpoint to
 * the contraction step. The live face count is read again for each face, so reduction can stop in
 * the middle of a walk.
 */
#include "theContractBluntAngleFunc.h"

#include "twEdgeCollapseStep.h"
#include "twFaceTargets.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <cmath>

namespace theContractBluntAngleDetail {

twVec3d Direction(const twVec3f& from, const twVec3f& to, double& length)
{
  const twVec3d d(double(from.x) - to.x, double(from.y) - to.y, double(from.z) - to.z);
  length = d.Length();
  return length > 1e-16 ? twVec3d(d.x / length, d.y / length, d.z / length) : twVec3d(0.0, 0.0, 0.0);
}

}  // namespace theContractBluntAngleDetail

// Without targets the target is 0, which no live count falls below, so the walk never stops early.
void theContractBluntAngleFunc::Begin() { target_ = targets_ ? targets_->For(mesh) : 0; }

bool theContractBluntAngleFunc::BelowTarget()
{
  twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
  // A mesh exactly at its target is still reduced; it stops at one face fewer.
  return !faces || faces->GetNumLiveElements() < target_;
}

bool theContractBluntAngleFunc::ProcessAll(int /*value*/) { return BelowTarget(); }

bool theContractBluntAngleFunc::IsBlunt(const twVec3f p[3], double dotLimit, double lengths[3])
{
  using theContractBluntAngleDetail::Direction;
  // The directions follow one another round the triangle, so each dot is minus the cosine of the
  // corner between them: a limit of 0.5 picks corners wider than 120 degrees. An edge without
  // length gives a zero vector and dots of 0.
  const twVec3d u0 = Direction(p[0], p[1], lengths[0]);
  const twVec3d u1 = Direction(p[1], p[2], lengths[1]);
  const twVec3d u2 = Direction(p[2], p[0], lengths[2]);
  return u0.Dot(u1) > dotLimit || u1.Dot(u2) > dotLimit || u2.Dot(u0) > dotLimit;
}

void theContractBluntAngleFunc::ShortestEdge(const int q[3], double l0, double l1, double l2, int& a, int& b)
{
  if (l1 >= l0 && l0 <= l2) {
    a = q[0];
    b = q[1];
  } else if (l1 <= l0 && l1 <= l2) {
    a = q[1];
    b = q[2];
  } else {
    a = q[0];
    b = q[2];
  }
}

void theContractBluntAngleFunc::Apply(int face)
{
  if (!mesh || !faceSet || !vertexSet || BelowTarget() || !faceSet->IsElementUsed(face))
    return;
  const int* t = faceSet->GetFaceVertices(face);
  const int q[3] = {t[0], t[1], t[2]};
  const twVec3f p[3] = {*vertexSet->GetPoint(q[0]), *vertexSet->GetPoint(q[1]), *vertexSet->GetPoint(q[2])};
  double lengths[3];
  if (!IsBlunt(p, dotLimit_, lengths))
    return;
  int a = -1, b = -1;
  ShortestEdge(q, lengths[0], lengths[1], lengths[2], a, b);
  if (!twEdgeCollapseStep::IsFlatEnough(mesh, a, b, flatnessLimit_, false))
    return;
  twEdgeCollapseStep::Contract(mesh, a, b, twEdgeCollapseStep::Midpoint(vertexSet, a, b));
}
