/*
 * Splits each face's area among its three corners and sums the shares at the vertices. Begin
 * prepares the attributes and caches their arrays; Apply then takes one face at a time, storing
 * its shares and adding them to the vertex sums. The sums are complete only after the last face,
 * and ComputeCurvatureFunc divides by them, so this walk has to finish first.
 */
#include "ComputeAreaWeightFunc.h"

#include "twAttributeIds.h"
#include "twMeshTaskCodes.h"
#include "twPointSet.h"
#include "twTriSet.h"

#include <algorithm>

namespace {

using twFaceAttr::kTriples;
using twMeshTask::kCornerAreas;
using twMeshTask::kVertexAreas;
using twVertexAttr::kPositions;

}  // namespace

bool ComputeAreaWeightFunc::IsDegenerate(const twVec3f& p0, const twVec3f& p1, const twVec3f& p2)
{
  const twVec3d a(p0), b(p1), c(p2);
  const twVec3d e0 = c - b, e1 = a - c, e2 = b - a;
  const double area = 0.5 * e0.Cross(e1).Length();
  const double longest = std::max({e0.LengthSquared(), e1.LengthSquared(), e2.LengthSquared()});
  // The negated comparison also catches a NaN area and three coincident corners, where both sides
  // are 0.
  return !(area > 1e-12 * longest);
}

void ComputeAreaWeightFunc::Begin()
{
  positions_ = nullptr;
  triples_ = nullptr;
  vertexAreas_ = nullptr;
  cornerAreas_ = nullptr;
  if (!vertexSet || !faceSet)
    return;
  vertexSet->CreateAttribute(kVertexAreas);
  vertexSet->FillAttribute(kVertexAreas, 0);
  // Needs no zero fill, unlike the vertex sums: Apply assigns a face's whole triple, zeroes for a
  // degenerate face included.
  faceSet->CreateAttribute(kCornerAreas);
  positions_ = vertexSet->GetAttributeArrayVec3f(kPositions);
  triples_ = static_cast<const int*>(faceSet->GetAttributeData(kTriples));
  vertexAreas_ = vertexSet->GetAttributeArrayFloat(kVertexAreas);
  cornerAreas_ = faceSet->GetAttributeArrayVec3f(kCornerAreas);
}

void ComputeAreaWeightFunc::Apply(int face)
{
  if (!positions_ || !triples_ || !vertexAreas_ || !cornerAreas_)
    return;
  const int* v = triples_ + 3 * face;
  const twVec3f& p0 = positions_[v[0]];
  const twVec3f& p1 = positions_[v[1]];
  const twVec3f& p2 = positions_[v[2]];
  if (IsDegenerate(p0, p1, p2)) {
    cornerAreas_[face] = twVec3f(0.0f, 0.0f, 0.0f);
    return;
  }
  const twVec3d e0 = twVec3d(p2) - twVec3d(p1);
  const twVec3d e1 = twVec3d(p0) - twVec3d(p2);
  const twVec3d e2 = twVec3d(p1) - twVec3d(p0);
  const double area = 0.5 * e0.Cross(e1).Length();
  const double l0 = e0.LengthSquared(), l1 = e1.LengthSquared(), l2 = e2.LengthSquared();
  // Edge i lies opposite corner i, so each w has the sign of the cosine at its corner; zero or
  // less means a right or obtuse angle.
  const double w0 = l0 * (l1 + l2 - l0);
  const double w1 = l1 * (l2 + l0 - l1);
  const double w2 = l2 * (l0 + l1 - l2);
  // An obtuse corner takes half the area, its neighbours the rest by the
  // Voronoi rule of the two acute corners; the divisors cannot vanish there
  // because the other two angles of a non-degenerate face are acute.
  double c0, c1, c2;
  // Corners (0,0), (1,0), (0,1) have area 0.5 and w0 = 2 * (1 + 1 - 2) = 0, giving c1 = c2 = 0.125
  // and c0 = 0.25.
  if (w0 <= 0.0) {
    c1 = -0.25 * l2 * area / e0.Dot(e2);
    c2 = -0.25 * l1 * area / e0.Dot(e1);
    c0 = area - c1 - c2;
  } else if (w1 <= 0.0) {
    c2 = -0.25 * l0 * area / e1.Dot(e0);
    c0 = -0.25 * l2 * area / e1.Dot(e2);
    c1 = area - c2 - c0;
  } else if (w2 <= 0.0) {
    c0 = -0.25 * l1 * area / e2.Dot(e1);
    c1 = -0.25 * l0 * area / e2.Dot(e0);
    c2 = area - c0 - c1;
  } else {
    // Each w enters two shares, so the factor 0.5 makes them add up to the area; an equilateral
    // face gives a third to each corner.
    const double s = 0.5 * area / (w0 + w1 + w2);
    c0 = s * (w1 + w2);
    c1 = s * (w2 + w0);
    c2 = s * (w0 + w1);
  }
  cornerAreas_[face] = twVec3f(static_cast<float>(c0), static_cast<float>(c1), static_cast<float>(c2));
  vertexAreas_[v[0]] += static_cast<float>(c0);
  vertexAreas_[v[1]] += static_cast<float>(c1);
  vertexAreas_[v[2]] += static_cast<float>(c2);
}
