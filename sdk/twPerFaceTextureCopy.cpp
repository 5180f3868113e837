/*
 * Gives each face its own three indices into a shared set of texture coordinates, and repairs
 * faces whose corners lie far apart in the texture. BindOutput must succeed first, as it chooses
 * the coordinate set and attribute that the lookups use. Apply then takes one face at a time and
 * sends it to TriangleRule, or together with its partner to QuadRule. Both rules fetch the corner
 * coordinates, turn them into indices through LookUp and measure the edges against limitSquared_.
 * If an edge is too long, they unfold the remaining corners from a short edge, or shrink the face
 * to one coordinate when there is none.
 */
#include "twPerFaceTextureCopy.h"

#include "ConstrainedPoint.h"
#include "twAppearance.h"
#include "twAttributeIds.h"
#include "twAttributeTypes.h"
#include "twDataBaseMgr.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"
#include "twUnfoldPointToUV.h"

#include <algorithm>
#include <cstdint>

namespace twPerFaceTextureCopyDetail {
constexpr int kFaceMark = 6;
constexpr int kSetAUVs = 352;
constexpr int kSetBUVs = 474;
// Any of the top four bits marks a link held by the second face of a quad; the lower 28 bits are
// then the first face. 0xF0000005 points back to face 5.
constexpr uint32_t kSecondFaceBits = 0xF0000000u;
// This value has the second-face bits set too, so it must be ruled out before they are tested.
constexpr uint32_t kNoLink = 0xFFFFFFFFu;

// Left squared because it is only compared with limitSquared_, which spares the root.
float Squared(const twVec2f& a, const twVec2f& b)
{
  const float du = a.x - b.x;
  const float dv = a.y - b.y;
  return du * du + dv * dv;
}

// Distance of a texture coordinate to the border of the unit square.
float BorderDistance(const twVec2f& uv) { return std::min({uv.x, 1.0f - uv.x, uv.y, 1.0f - uv.y}); }
}  // namespace twPerFaceTextureCopyDetail

bool twPerFaceTextureCopy::BindOutput(twPointMgr* pointSets, bool setA, twTriMesh* textureMesh)
{
  using namespace twPerFaceTextureCopyDetail;
  uvAttribute_ = setA ? kSetAUVs : kSetBUVs;

  faceSet->SetElementFlagBitAll(kFaceMark, false);
  faceSet->CreateAttribute(cornerAttribute_);
  // An existing set is reused and keeps its points. A new one is created under a fresh index and
  // then attached to the mesh; if that fails, the face marks and corner attribute have already
  // been touched.
  twPointSet* uvs = setA ? mesh->GetExtraPointSetA() : mesh->GetExtraPointSetB();
  if (!uvs) {
    const int index = pointSets->GetNewObjectIndex();
    uvs = pointSets->CreatePointSet(twPointSetRequest{index, twTypeCode::kMeshes, nullptr, nullptr});
    if (!uvs)
      return false;
    if (setA)
      mesh->SetExtraPointSetA(index);
    else
      mesh->SetExtraPointSetB(index);
  }
  uvs->CreateAttribute(uvAttribute_);

  // The coordinates point into the texture of the mesh they were read on.
  twAppearance* textureLook = textureMesh->GetAppearance();
  // -1 stands for no texture and is passed on to the layer and the appearance as it is.
  const int image = textureLook ? textureLook->GetTextureId(0) : -1;
  uvs->SetLayerValue(uvAttribute_, 0);
  uvs->SetLayerTextureId(uvAttribute_, image);
  if (twAppearance* look = mesh->GetAppearance())
    look->SetTextureId(0, image);

  // Points the set had before this walk are found again like new ones.
  uvs->ClearPositionHash();
  const int count = uvs->GetNumElements();
  int i = 0;
  for (uvs->GetFirstElement(i); i >= 0 && i < count; uvs->GetNextElement(i))
    uvs->SetHashedValue2(uvAttribute_, i, uvs->GetValueVec2f(uvAttribute_, i));

  // Without quad links every face goes through TriangleRule and GetQuadLink is not called.
  quads_ = faceSet->HasAttribute(twFaceAttr::kQuadLinks);
  uvSet_ = uvs;
  return true;
}

// Negative entries are skipped: {-1, 4, 7, 2} gives 4, and 0 is the answer when no entry is
// usable.
int twPerFaceTextureCopy::CollapsedIndex(const int (&index)[4]) const
{
  // The quad's first point, as a triangle shrinks onto its first corner.
  for (const int i : index)
    if (i >= 0)
      return i;
  return 0;
}

// Answers only for the first face of a pair, and only if both links agree: face 4 holding 9 needs
// face 9 holding 0xF0000004. Everything else gives -1, and the caller treats the face as a plain
// triangle.
int twPerFaceTextureCopy::QuadPartner(int face)
{
  using namespace twPerFaceTextureCopyDetail;
  if (!quads_)
    return -1;
  const uint32_t link = static_cast<uint32_t>(faceSet->GetQuadLink(face));
  if (link == kNoLink || (link & kSecondFaceBits) != 0)
    return -1;
  // With the top four bits clear the value fits an int and cannot turn negative, so only the upper
  // bound needs a test.
  const int second = static_cast<int>(link);
  if (second == face || second >= faceSet->GetNumElements() || !faceSet->IsElementUsed(second))
    return -1;
  const uint32_t back = static_cast<uint32_t>(faceSet->GetQuadLink(second));
  if (back == kNoLink || (back & kSecondFaceBits) == 0 || static_cast<int>(back & ~kSecondFaceBits) != face)
    return -1;
  // The two must share one edge, the quad's diagonal.
  const int* f = faceSet->GetFaceVertices(face);
  const int* g = faceSet->GetFaceVertices(second);
  // Counts equal vertex pairs. Two means one common edge, while three would be the same triangle
  // twice.
  int shared = 0;
  for (int j = 0; j < 3; ++j)
    shared += (g[0] == f[j]) + (g[1] == f[j]) + (g[2] == f[j]);
  return shared == 2 ? second : -1;
}

// On failure uv is left unchanged and the rules give the face the indices 0, 0, 0.
bool twPerFaceTextureCopy::TexCoord(int vertex, twVec2f& uv)
{
  float value[2];
  if (!database_->GetSurfacePointUV(SurfacePoint(vertex), value, true, true, 0))
    return false;
  uv = twVec2f(value[0], value[1]);
  return true;
}

// Coordinates within the tolerance share one entry, so the entry returned may differ slightly from
// the one asked for. A new entry is hashed at once so that later faces find it.
int twPerFaceTextureCopy::LookUp(const twVec2f& uv, float tolerance)
{
  const int found = uvSet_->FindHashedValue2(uvAttribute_, &uv, tolerance);
  if (found >= 0)
    return found;
  const int added = uvSet_->AddElement();
  uvSet_->SetHashedValue2(uvAttribute_, added, &uv);
  return added;
}

void twPerFaceTextureCopy::Store(int face, int a, int b, int c)
{
  faceSet->SetValueLong3(cornerAttribute_, face, twLong3{{a, b, c}});
}

void twPerFaceTextureCopy::Apply(int face)
{
  using namespace twPerFaceTextureCopyDetail;
  if (quads_) {
    const uint32_t link = static_cast<uint32_t>(faceSet->GetQuadLink(face));
    if (link != kNoLink && (link & kSecondFaceBits) != 0) {
      // The second face is skipped only if the first one confirms the pair; otherwise no QuadRule
      // call would ever store its corners.
      const int first = static_cast<int>(link & ~kSecondFaceBits);
      // A valid pair is done with its first face; a broken link is no quad.
      if (first < faceSet->GetNumElements() && faceSet->IsElementUsed(first) && QuadPartner(first) == face)
        return;
      TriangleRule(face);
      return;
    }
    const int second = QuadPartner(face);
    if (second >= 0) {
      QuadRule(face, second);
      return;
    }
  }
  TriangleRule(face);
}

void twPerFaceTextureCopy::TriangleRule(int face)
{
  using namespace twPerFaceTextureCopyDetail;
  const int* v = faceSet->GetFaceVertices(face);
  twVec2f uv[3];
  int index[3];
  for (int k = 0; k < 3; ++k) {
    // One missing coordinate is enough to give up the face, though entries added for earlier
    // corners stay in the set.
    if (!TexCoord(v[k], uv[k])) {
      Store(face, 0, 0, 0);
      return;
    }
    index[k] = LookUp(uv[k], kCornerTolerance);
  }
  const float T = limitSquared_;
  const float e01 = Squared(uv[0], uv[1]);
  const float e12 = Squared(uv[1], uv[2]);
  const float e20 = Squared(uv[2], uv[0]);
  // All edges short means the face does not jump across the texture, and its own coordinates are
  // kept.
  if (e01 < T && e12 < T && e20 < T) {
    Store(face, index[0], index[1], index[2]);
    return;
  }
  const twVec3f p[3] = {*vertexSet->GetPoint(v[0]), *vertexSet->GetPoint(v[1]), *vertexSet->GetPoint(v[2])};
  // The first short edge is the base and the corner opposite is placed anew. With u values 0.95,
  // 0.98 and 0.02, equal v and a squared limit of 0.25, edge 0-1 is short (0.0009) and corner 2 is
  // unfolded. With no short edge, all corners take the index of corner 0.
  if (e01 < T)
    index[2] = LookUp(UnfoldPointToUV(p[0], p[1], p[2], uv[0], uv[1]), kCornerTolerance);
  else if (e12 < T)
    index[0] = LookUp(UnfoldPointToUV(p[1], p[2], p[0], uv[1], uv[2]), kCornerTolerance);
  else if (e20 < T)
    index[1] = LookUp(UnfoldPointToUV(p[2], p[0], p[1], uv[2], uv[0]), kCornerTolerance);
  else
    index[1] = index[2] = index[0];
  Store(face, index[0], index[1], index[2]);
}

void twPerFaceTextureCopy::QuadRule(int first, int second)
{
  using namespace twPerFaceTextureCopyDetail;
  const int* f = faceSet->GetFaceVertices(first);
  const int* g = faceSet->GetFaceVertices(second);
  // q1 is the corner of the first face off the diagonal, q3 the second
  // face's; q0 -> q1 -> q2 -> q3 runs round the quad in the first face's
  // sense.  Corners are written back vertex by vertex, so either face may
  // start anywhere in its triple.
  int off = 0;
  // QuadPartner has made sure that exactly two corners are shared, so the search ends on the
  // third. For f = {5, 8, 9} and g = {9, 8, 12} it stops at 5, and q becomes 9, 5, 8, 12.
  while (off < 3 && (f[off] == g[0] || f[off] == g[1] || f[off] == g[2]))
    ++off;
  int q[4];
  q[0] = f[(off + 2) % 3];
  q[1] = f[off];
  q[2] = f[(off + 1) % 3];
  q[3] = g[0];
  for (int j = 0; j < 3; ++j)
    if (g[j] != q[0] && g[j] != q[2])
      q[3] = g[j];

  int index[4];
  // Matching by vertex gives both faces the same index at the two ends of the diagonal, so the
  // quad stays joined there.
  const auto write = [&](const int (&corner)[4]) {
    int a[3] = {0, 0, 0};
    int b[3] = {0, 0, 0};
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 4; ++k) {
        if (f[j] == q[k])
          a[j] = corner[k];
        if (g[j] == q[k])
          b[j] = corner[k];
      }
    Store(first, a[0], a[1], a[2]);
    Store(second, b[0], b[1], b[2]);
  };

  twVec2f uv[4];
  for (int k = 0; k < 4; ++k) {
    if (!TexCoord(q[k], uv[k])) {
      Store(first, 0, 0, 0);
      Store(second, 0, 0, 0);
      return;
    }
    index[k] = LookUp(uv[k], kQuadCornerTolerance);
  }
  const float T = limitSquared_;
  float e[4];
  // e[k] runs from corner k to the next, e[3] back to corner 0; the diagonal is not measured.
  for (int k = 0; k < 4; ++k)
    e[k] = Squared(uv[k], uv[(k + 1) % 4]);
  if (e[0] < T && e[1] < T && e[2] < T && e[3] < T) {
    write(index);
    return;
  }

  float m[4];
  // Negative for a coordinate outside the unit square: (1.01, 0.5) gives -0.01.
  for (int k = 0; k < 4; ++k)
    m[k] = BorderDistance(uv[k]);
  // Picks the edge to unfold from. A corner further from the border than both neighbours is
  // preferred, and one of its two edges is taken if short. With m = {0.02, 0.3, 0.1, 0.02} corner
  // 1 qualifies, so edge 0 is tried before edge 1. Failing that, the first short edge is used.
  int edge = -1;
  if (m[0] > m[1] && m[0] > m[3]) {
    if (e[0] < T)
      edge = 0;
    else if (e[3] < T)
      edge = 3;
  }
  if (edge < 0 && m[1] > m[0] && m[1] > m[2]) {
    if (e[0] < T)
      edge = 0;
    else if (e[1] < T)
      edge = 1;
  }
  if (edge < 0 && m[2] > m[1] && m[2] > m[3]) {
    if (e[1] < T)
      edge = 1;
    else if (e[2] < T)
      edge = 2;
  }
  for (int k = 0; edge < 0 && k < 4; ++k)
    if (e[k] < T)
      edge = k;

  if (edge < 0) {
    // No edge is short enough to unfold from, so both faces shrink to one coordinate.
    const int shared = CollapsedIndex(index);
    const int all[4] = {shared, shared, shared, shared};
    write(all);
    return;
  }

  twVec3f p[4];
  for (int k = 0; k < 4; ++k)
    p[k] = *vertexSet->GetPoint(q[k]);
  const int a = edge;
  const int b = (edge + 1) % 4;
  // Both corners off the base edge are replaced, even if one was close enough. For edge 3 the base
  // runs from corner 3 to 0, and corners 1 and 2 are placed anew.
  for (const int c : {(edge + 2) % 4, (edge + 3) % 4})
    index[c] = LookUp(UnfoldPointToUV(p[a], p[b], p[c], uv[a], uv[b]), kUnfoldedQuadTolerance);
  write(index);
}
