#include "twPlaneFaceSplitter.h"

#include "twAttributeIds.h"
#include "twAttributeTypes.h"
#include "twLine3.h"
#include "twMeshPlacement.h"
#include "twMeshTaskCodes.h"
#include "twPointSet.h"
#include "twPolySurface.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

using twMeshTask::kPositiveMark;
// Three texture-point indices per face.
using twFaceAttr::kCornerUVs;
// Coordinates of the texture points.
constexpr int kUVCoordinates = 352;
// Edges no longer than this have no direction to interpolate along.
constexpr float kMinEdgeLength = 1e-8f;

// A hit this close to an end, measured in units in the last place of the
// ends' coordinates, is that end: nearer than rounding can tell apart, a
// cut there would only leave faces without area.
constexpr float kEndUlps = 4.0f;

float LargestCoordinate(const twVec3f& p) { return std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}); }

double SignedDistance(const twPlane3f& plane, const twVec3f& p)
{
  return (static_cast<double>(p.x) - plane.origin.x) * plane.normal.x +
         (static_cast<double>(p.y) - plane.origin.y) * plane.normal.y +
         (static_cast<double>(p.z) - plane.origin.z) * plane.normal.z;
}

}  // namespace

twPlaneFaceSplitter::twPlaneFaceSplitter(twTriMesh* mesh, const twPlane3f& plane, Keep keep)
    : mesh_(mesh),
      vertices_(mesh->GetPointSetSlot(0)),
      faces_(mesh->GetTriSet()),
      plane_(twMeshPlacement(mesh).Stored(plane)),
      keep_(keep)
{
  uvPoints_ = mesh->GetExtraPointSetA();
  textured_ = faces_->HasAttribute(kCornerUVs) && uvPoints_ && uvPoints_->HasAttribute(kUVCoordinates);
}

twPlaneFaceSplitter::EdgeHit twPlaneFaceSplitter::HitOnEdge(const twPlane3f& plane, const twVec3f& pc,
                                                            const twVec3f& pa)
{
  EdgeHit hit;
  const float length = (pc - pa).Length();
  hit.hasLength = length > kMinEdgeLength;
  const twLine3f line(pc, pa);
  double s = 0.0;
  bool onEdge = plane.IntersectLine(line, s) && std::isfinite(s) && s >= 0.0 && s <= static_cast<double>(length);
  if (onEdge) {
    hit.point = line.PointAt(static_cast<float>(s));
    const float reach = (pc - hit.point).Length();
    hit.t = hit.hasLength ? reach / length : 0.0f;
    onEdge = std::isfinite(hit.t) && hit.t <= 1.0f;
  }
  if (!onEdge) {
    // A line almost parallel to the plane is refused, or meets it far off
    // the edge: place the hit by the ends' signed distances instead.
    const double dc = SignedDistance(plane, pc);
    const double da = SignedDistance(plane, pa);
    const double span = dc - da;
    double t = span != 0.0 ? dc / span : 0.0;
    t = std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
    hit.t = hit.hasLength ? static_cast<float>(t) : 0.0f;
    hit.point = pc + (pa - pc) * static_cast<float>(t);
  }
  if (!hit.hasLength)
    return hit;
  // An end on the plane (measured as the side marks measure it), or a hit
  // within rounding of an end, puts the cut at that end.
  const float dc = plane.SignedDistance(pc);
  const float da = plane.SignedDistance(pa);
  const float near = kEndUlps * FLT_EPSILON * std::max(LargestCoordinate(pc), LargestCoordinate(pa));
  const float fromC = (hit.point - pc).Length();
  const float fromA = (hit.point - pa).Length();
  if (dc == 0.0f || (da != 0.0f && fromC <= near && fromC <= fromA)) {
    hit.atEnd = true;
    hit.t = 0.0f;
    hit.point = pc;
  } else if (da == 0.0f || fromA <= near) {
    hit.atEnd = true;
    hit.t = 1.0f;
    hit.point = pa;
  }
  return hit;
}

twPlaneFaceSplitter::EdgeCopies twPlaneFaceSplitter::CopiesOfEdge(int c, int a, const EdgeHit& hit)
{
  const std::pair<int, int> key = std::minmax(c, a);
  const auto found = edges_.find(key);
  if (found != edges_.end())
    return found->second;
  if (hit.atEnd) {
    const EdgeCopies copies = CopiesAtVertex(hit.t == 0.0f ? c : a);
    edges_.emplace(key, copies);
    return copies;
  }
  const int sources[2] = {c, a};
  const float weights[2] = {hit.hasLength ? 1.0f - hit.t : 1.0f, hit.hasLength ? hit.t : 0.0f};
  EdgeCopies copies;
  for (int* copy : {&copies.positive, &copies.negative}) {
    *copy = vertices_->AddElement();
    vertices_->BlendAttributes(*copy, 2, sources, weights);
    vertices_->SetPointV(*copy, &hit.point);
  }
  edges_.emplace(key, copies);
  return copies;
}

twPlaneFaceSplitter::EdgeCopies twPlaneFaceSplitter::CopiesAtVertex(int v)
{
  const auto found = atVertices_.find(v);
  if (found != atVertices_.end())
    return found->second;
  // The vertex stays on its own side; the other side, when it is made,
  // gets one copy that every edge cut at v shares, so that side stays
  // joined around v.
  EdgeCopies copies;
  const bool positive = vertices_->TestUserFlagBit(v, kPositiveMark);
  (positive ? copies.positive : copies.negative) = v;
  if (keep_ == Keep::Both || (keep_ == Keep::Positive) != positive) {
    int& other = positive ? copies.negative : copies.positive;
    other = vertices_->AddElement();
    const int sources[2] = {v, v};
    const float weights[2] = {1.0f, 0.0f};
    vertices_->BlendAttributes(other, 2, sources, weights);
    const twVec3f at = *vertices_->GetPoint(v);
    vertices_->SetPointV(other, &at);
  }
  atVertices_.emplace(v, copies);
  return copies;
}

twVec2f twPlaneFaceSplitter::UVPoint(int index)
{
  // A corner that names no texture point reads as the origin rather than
  // outside the set.
  if (index < 0 || index >= uvPoints_->GetNumElements())
    return {0.0f, 0.0f};
  return *static_cast<const twVec2f*>(uvPoints_->GetAttributeElement(kUVCoordinates, index));
}

int twPlaneFaceSplitter::AddFace(int v0, int v1, int v2, const twVec2f& uv0, const twVec2f& uv1,
                                 const twVec2f& uv2)
{
  // Two corners at one vertex: a cut through a corner leaves nothing of
  // the face on this side.
  if (v0 == v1 || v1 == v2 || v2 == v0)
    return -1;
  const int face = faces_->AddElement();
  const int corners[3] = {v0, v1, v2};
  faces_->SetFaceVertices(face, corners);
  if (textured_) {
    twLong3 indices;
    const twVec2f* uvs[3] = {&uv0, &uv1, &uv2};
    for (int k = 0; k < 3; ++k) {
      indices[k] = uvPoints_->AddElement();
      uvPoints_->SetAttributeElement(kUVCoordinates, indices[k], uvs[k]);
    }
    faces_->SetValueLong3(kCornerUVs, face, indices);
  }
  return face;
}

void twPlaneFaceSplitter::Split(int face)
{
  const int* stored = faces_->GetFaceVertices(face);
  const int corners[3] = {stored[0], stored[1], stored[2]};
  twVec2f uv[3] = {};
  if (textured_) {
    const twLong3 indices = *faces_->GetValueLong3(kCornerUVs, face);
    for (int k = 0; k < 3; ++k)
      uv[k] = UVPoint(indices[k]);
  }
  int marked = 0;
  bool positive[3];
  for (int k = 0; k < 3; ++k) {
    positive[k] = vertices_->TestUserFlagBit(corners[k], kPositiveMark);
    marked += positive[k] ? 1 : 0;
  }
  if (marked != 1 && marked != 2)
    return;
  // The lone corner is the one whose side the other two do not share.
  int lone = 0;
  while (positive[lone] != (marked == 1))
    ++lone;
  const int ia = (lone + 1) % 3, ib = (lone + 2) % 3;
  const int c = corners[lone], a = corners[ia], b = corners[ib];
  const twVec3f pc = *vertices_->GetPoint(c);
  const twVec3f pa = *vertices_->GetPoint(a);
  const twVec3f pb = *vertices_->GetPoint(b);
  const twVec2f& uvc = uv[lone];
  const twVec2f& uva = uv[ia];
  const twVec2f& uvb = uv[ib];

  const EdgeHit hitA = HitOnEdge(plane_, pc, pa);
  const EdgeHit hitB = HitOnEdge(plane_, pc, pb);
  const EdgeCopies copiesA = CopiesOfEdge(c, a, hitA);
  const EdgeCopies copiesB = CopiesOfEdge(c, b, hitB);
  const twVec2f uvHa = hitA.hasLength ? uvc * (1.0f - hitA.t) + uva * hitA.t : uva;
  const twVec2f uvHb = hitB.hasLength ? uvc * (1.0f - hitB.t) + uvb * hitB.t : uvb;

  const bool makePositive = keep_ != Keep::Negative;
  const bool makeNegative = keep_ != Keep::Positive;
  // The quadrilateral on the side of a and b is always divided along the
  // diagonal from the hit on (c, a) to b; every face keeps f's orientation.
  if (marked == 1) {
    if (makePositive)
      AddFace(c, copiesA.positive, copiesB.positive, uvc, uvHa, uvHb);
    if (makeNegative) {
      AddFace(copiesA.negative, a, b, uvHa, uva, uvb);
      AddFace(copiesA.negative, b, copiesB.negative, uvHa, uvb, uvHb);
    }
  } else {
    if (makePositive) {
      AddFace(copiesA.positive, a, b, uvHa, uva, uvb);
      AddFace(copiesA.positive, b, copiesB.positive, uvHa, uvb, uvHb);
    }
    if (makeNegative)
      AddFace(c, copiesA.negative, copiesB.negative, uvc, uvHa, uvHb);
  }
}
