/*
 * Cuts faces along the points found in the edge-point table, which must be filled before the walk
 * starts. Apply sends a face with a valid quad link to SplitQuad together with its partner, and
 * any other face to SplitTriangle. Both copy the source triangles first, describe new corners as
 * Corner values and write through Emit, which finds the UVs from those copies. The original face
 * indices are reused for some of the pieces and the rest are added. End deletes the diagonal
 * points that were set aside.
 */
#include "theSplitFaceFunc.h"

#include "twApp.h"
#include "twAttributeIds.h"
#include "twPointSet.h"
#include "twSubdividePlacement.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTriangle3f.h"

#include <cstdio>
#include <utility>

namespace theSplitFaceDetail {

constexpr int kEdgePointBit = 4;
constexpr int kFacePointBit = 5;
// A quad link other than -1 holds the partner's index in its low 28 bits; any bit set in the top
// four marks the link.
constexpr uint32_t kSecondMark = 0xF0000000u;
constexpr uint32_t kPartnerMask = 0x0FFFFFFFu;
constexpr double kSameUV = 1e-8;
constexpr float kThird = 0.33333334f;

}  // namespace theSplitFaceDetail

void theSplitFaceFunc::Begin()
{
  uvSets_.Fetch(mesh, faceSet);
  hasQuads_ = faceSet && faceSet->HasAttribute(twFaceAttr::kQuadLinks);
  // Worked out from the stored request on each Begin, so a mesh without quads does not switch
  // smoothing off for a later one.
  smooth_ = smoothAsked_ && hasQuads_;
  handled_.assign(faceSet ? static_cast<size_t>(faceSet->GetNumElements()) : 0, 0);
  extra_.clear();
}

void theSplitFaceFunc::End()
{
  std::printf("Found %d extra points\n", static_cast<int>(extra_.size()));
  std::fflush(stdout);
  for (const int p : extra_)
    vertexSet->DeleteElement(p);
  extra_.clear();
}

// A copy is needed because Emit overwrites the face's vertices and UV corners while later pieces
// still have to look up the old ones.
theSplitFaceFunc::Source theSplitFaceFunc::Snapshot(int face) const
{
  Source s;
  s.face = face;
  const int* v = faceSet->GetFaceVertices(face);
  for (int k = 0; k < 3; ++k)
    s.v[k] = v[k];
  for (int set = 0; set < twSubdivideUVSets::kSets; ++set)
    s.uv[set] = uvSets_.Has(set) ? uvSets_.Corners(set, face) : twLong3{{-1, -1, -1}};
  return s;
}

// Answers -1 for an edge without a point. Callers pass the ends in either order and rely on
// twEdgeKey to bring them into one.
int theSplitFaceFunc::PointOn(int a, int b) const
{
  const twEdgePoint* entry = table_->Find(twEdgeKey(a, b));
  return entry ? entry->point : -1;
}

theSplitFaceFunc::Corner theSplitFaceFunc::V(int source, int vertex) const
{
  Corner c;
  c.kind = Corner::kVertex;
  c.vertex = vertex;
  c.source = source;
  return c;
}

theSplitFaceFunc::Corner theSplitFaceFunc::E(int source, int a, int b) const
{
  Corner c;
  c.kind = Corner::kEdge;
  c.vertex = PointOn(a, b);
  c.source = source;
  c.a = a;
  c.b = b;
  return c;
}

theSplitFaceFunc::Corner theSplitFaceFunc::C() const
{
  Corner c;
  c.kind = Corner::kCentre;
  c.vertex = centre_;
  return c;
}

// Finds the UV point for a corner in one UV set: the source triangle's own for an old vertex, the
// blended one for the centre, and the table's for an edge point. Answers -1 when the vertex or the
// edge is not found.
int theSplitFaceFunc::UVOf(int set, const Corner& c) const
{
  using namespace theSplitFaceDetail;
  const Source& s = sources_[c.source];
  const auto cornerOf = [&](int vertex) {
    for (int k = 0; k < 3; ++k)
      if (s.v[k] == vertex)
        return k;
    return -1;
  };
  switch (c.kind) {
  case Corner::kVertex: {
    const int k = cornerOf(c.vertex);
    return k < 0 ? -1 : s.uv[set][k];
  }
  case Corner::kCentre:
    return centreUV_[set];
  case Corner::kEdge:
    break;
  }
  const twEdgePoint* found = table_->Find(twEdgeKey(c.a, c.b));
  if (!found)
    return -1;
  const twEdgePoint& entry = *found;
  // No second UV point means both sides of the edge share the first.
  if (entry.uv[set][1] < 0)
    return entry.uv[set][0];
  // Across a seam each face keeps the UV point that its own corners give,
  // weighted as the point was placed.
  const int lo = c.a < c.b ? c.a : c.b;
  const int hi = c.a < c.b ? c.b : c.a;
  const int kLo = cornerOf(lo), kHi = cornerOf(hi);
  if (kLo < 0 || kHi < 0)
    return entry.uv[set][0];
  // With loWeight 0.25 and corner u values 0 at the smaller end and 1 at the larger, this face
  // expects u = 0.75. If slot 0 holds that UV it is taken, otherwise the point belongs to the
  // other face and slot 1 is used.
  const twVec2f own =
      entry.loWeight * uvSets_.UV(set, s.uv[set][kLo]) + (1.0f - entry.loWeight) * uvSets_.UV(set, s.uv[set][kHi]);
  const twVec2f d = uvSets_.UV(set, entry.uv[set][0]) - own;
  return double(d.x) * d.x + double(d.y) * d.y < kSameUV ? entry.uv[set][0] : entry.uv[set][1];
}

// UVs come from sources_ and not from the mesh, so a source face can be rewritten before the last
// piece is out. The corner order given here is the orientation of the new face.
int theSplitFaceFunc::Emit(int face, const Corner& c0, const Corner& c1, const Corner& c2)
{
  if (face < 0) {
    face = faceSet->AddElement();
    // A new face starts unpaired; the pieces that form a quad are linked afterwards by Partners.
    if (hasQuads_)
      faceSet->ClearQuadLink(face);
  }
  const int v[3] = {c0.vertex, c1.vertex, c2.vertex};
  faceSet->SetFaceVertices(face, v);
  for (int set = 0; set < twSubdivideUVSets::kSets; ++set)
    if (uvSets_.Has(set))
      uvSets_.SetCorners(set, face, twLong3{{UVOf(set, c0), UVOf(set, c1), UVOf(set, c2)}});
  return face;
}

// Both faces must be written so that corners 2 and 0 of one are corners 0 and 2 of the other.
// SplitQuad looks for the diagonal there when the mesh is split again.
void theSplitFaceFunc::Partners(int first, int second)
{
  if (hasQuads_)
    faceSet->SetQuadPartners(first, second);
}

void theSplitFaceFunc::Apply(int face)
{
  using namespace theSplitFaceDetail;
  if (!faceSet || !vertexSet || !faceSet->IsElementUsed(face))
    return;
  if (hasQuads_) {
    // The other half of this quad came first and SplitQuad has already rewritten both, so a second
    // pass would cut a finished piece.
    if (static_cast<size_t>(face) < handled_.size() && handled_[face])
      return;
    const int link = faceSet->GetQuadLink(face);
    if (link != -1) {
      const bool marked = (static_cast<uint32_t>(link) & kSecondMark) != 0;
      const int partner = static_cast<int>(static_cast<uint32_t>(link) & kPartnerMask);
      if (partner != face && partner < faceSet->GetNumElements() && faceSet->IsElementUsed(partner)) {
        // Both halves lead to the same order. If face 5 has link 0xF0000009 it is a and 9 is b; if
        // face 9 has link 5, unmarked, the partner 5 is again a.
        const int a = marked ? face : partner;
        const int b = marked ? partner : face;
        for (const int f : {a, b})
          if (static_cast<size_t>(f) < handled_.size())
            handled_[f] = 1;
        SplitQuad(a, b);
        return;
      }
    }
  }
  // Reached without quad links, and also when the link names the face itself, an index out of
  // range or an unused face.
  SplitTriangle(face);
}

// Adds the centre point for a triangle with all three edges split on a quad mesh. The result stays
// in centre_ and centreUV_, where C and UVOf pick it up, so it must run before C is called.
void theSplitFaceFunc::MakeCentre(const Source& s)
{
  using namespace theSplitFaceDetail;
  centre_ = vertexSet->AddElement();
  const float weights[3] = {kThird, kThird, kThird};
  vertexSet->BlendAttributes(centre_, 3, s.v, weights);
  // The smoothing passes know face points by this bit.
  vertexSet->SetElementFlagBit(centre_, kFacePointBit);
  const twSubdividePlacement placement(app ? app->GetDataBaseMgr() : nullptr, manager, vertexSet);
  if (placement.IsConstrained())
    placement.Place(centre_, s.v, 3, s.v[0]);
  for (int set = 0; set < twSubdivideUVSets::kSets; ++set) {
    centreUV_[set] = -1;
    if (uvSets_.Has(set)) {
      const int corners[3] = {s.uv[set][0], s.uv[set][1], s.uv[set][2]};
      centreUV_[set] = uvSets_.Blend(set, 3, corners, weights);
    }
  }
}

// Splits one triangle by how many of its edges carry a point, none to three. The face f is reused
// for one piece in every case that cuts, so no unused face remains.
void theSplitFaceFunc::SplitTriangle(int f)
{
  sources_[0] = Snapshot(f);
  const Source& s = sources_[0];
  const int points[3] = {PointOn(s.v[0], s.v[1]), PointOn(s.v[1], s.v[2]), PointOn(s.v[2], s.v[0])};
  const bool on[3] = {points[0] >= 0, points[1] >= 0, points[2] >= 0};
  const int count = int(on[0]) + int(on[1]) + int(on[2]);
  // Corner labels turned by `steps`: v(i) is corner i + steps.
  int steps = 0;
  // Both lambdas read `steps` by reference, so it must be set before they are called. Edge i runs
  // from corner i to corner i + 1.
  const auto v = [&](int i) { return V(0, s.v[(i + steps) % 3]); };
  const auto m = [&](int i) {
    Corner c;
    c.kind = Corner::kEdge;
    c.vertex = points[(i + steps) % 3];
    c.a = s.v[(i + steps) % 3];
    c.b = s.v[(i + 1 + steps) % 3];
    return c;
  };

  if (count == 0)
    return;
  if (count == 1) {
    // Turns the labels until the split edge runs from a to b. With only the edge from corner 1 to
    // 2 split, steps is 1, so a is corner 1, b corner 2 and c corner 0.
    steps = on[0] ? 0 : (on[1] ? 1 : 2);
    const Corner M = m(0), a = v(0), b = v(1), c = v(2);
    Emit(f, M, b, c);
    const int added = Emit(-1, c, a, M);
    Partners(f, added);
    return;
  }
  if (count == 2) {
    const int unsplit = !on[0] ? 0 : (!on[1] ? 1 : 2);
    // Makes edge 1 the unsplit one, so v0 lies between the two split edges. If edge 0 is unsplit,
    // steps is 2 and v0 is corner 2. The tip at v0 becomes a lone triangle and the other two
    // pieces pair up as a quad.
    steps = (unsplit + 2) % 3;
    const Corner v0 = v(0), v1 = v(1), v2 = v(2), M0 = m(0), M2 = m(2);
    Emit(-1, M2, v0, M0);
    const int g = Emit(-1, M2, M0, v1);
    Emit(f, v1, v2, M2);
    Partners(f, g);
    return;
  }
  if (!hasQuads_) {
    // The cut through the remaining quadrilateral starts at the widest
    // corner, which keeps the new triangles away from slivers.
    const twTriangle3f t(*vertexSet->GetPoint(s.v[0]), *vertexSet->GetPoint(s.v[1]), *vertexSet->GetPoint(s.v[2]));
    int widest = 0;
    t.GetMaxAngle(&widest);
    steps = widest;
    // The last cut joins v0, the widest corner, to M1 on the opposite edge.
    const Corner v0 = v(0), v1 = v(1), v2 = v(2), M0 = m(0), M1 = m(1), M2 = m(2);
    Emit(-1, M1, v0, M0);
    Emit(-1, M0, v1, M1);
    Emit(-1, M1, v2, M2);
    Emit(f, M2, v0, M1);
    return;
  }
  MakeCentre(s);
  // Three quads meet at the centre, each made of one corner, the points on its two edges and c.
  // Every quad takes two triangles, six in all, with f as one of them.
  const Corner v0 = v(0), v1 = v(1), v2 = v(2), M01 = m(0), M12 = m(1), M20 = m(2), c = C();
  const int b = Emit(-1, c, M20, v0);
  const int l = Emit(-1, M01, v1, M12);
  const int w = Emit(-1, M12, c, M01);
  const int d = Emit(-1, c, M12, v2);
  const int h = Emit(-1, v2, M20, c);
  Emit(f, v0, M01, c);
  Partners(f, b);
  Partners(l, w);
  Partners(d, h);
}

// Turns the diagonal's point into the quad's face point. Corners at (0, 0), (2, 0), (2, 2) and (0,
// 4) give (1, 1.5), where the midpoint of the diagonal from the first to the third is (1, 1).
void theSplitFaceFunc::MoveDiagonalPointToCentre(int d, const int corners[4])
{
  using namespace theSplitFaceDetail;
  twVec3f centre(0.0f, 0.0f, 0.0f);
  for (int k = 0; k < 4; ++k)
    centre = centre + *vertexSet->GetPoint(corners[k]);
  centre = centre * 0.25f;
  vertexSet->SetPointV(d, &centre);
  vertexSet->SetElementFlagBit(d, kFacePointBit);
  // Swapping the bits makes the later passes count this vertex as a face point and keeps them from
  // moving it as an edge point.
  vertexSet->ClearElementFlagBit(d, kEdgePointBit);
  const twSubdividePlacement placement(app ? app->GetDataBaseMgr() : nullptr, manager, vertexSet);
  if (placement.IsConstrained())
    placement.Place(d, &d, 1, d);
}

// Splits two paired triangles as one quad with the rim a0, a1, a2, b1. The case depends on which
// rim edges carry points, and D, the point on the diagonal, serves as the middle where a case
// needs one.
void theSplitFaceFunc::SplitQuad(int fa, int fb)
{
  sources_[0] = Snapshot(fa);
  sources_[1] = Snapshot(fb);
  const Source& A = sources_[0];
  Source& B = sources_[1];
  const int a0 = A.v[0], a1 = A.v[1], a2 = A.v[2];
  // B must run (a2, b1, a0): the diagonal is corner 2 to corner 0 of both.
  int turn = -1;
  // B may start at any corner. If it is stored as (a0, a2, b1), the match is at k = 1 and b1 is
  // read from B.v[2].
  for (int k = 0; k < 3 && turn < 0; ++k)
    if (B.v[k] == a2 && B.v[(k + 2) % 3] == a0)
      turn = k;
  if (turn < 0) {
    // A pair made some other way is no quad these cases can split: each
    // triangle on its own.
    faceSet->ClearQuadLink(fa);
    faceSet->ClearQuadLink(fb);
    // Both halves are split here because Apply has already marked them handled and would skip the
    // second one. Each call takes its own snapshot.
    SplitTriangle(fa);
    SplitTriangle(fb);
    return;
  }
  const int b1 = B.v[(turn + 1) % 3];

  // The points follow the rim: P[0] and P[1] lie on edges of A, P[2] and P[3] on edges of B.
  const int P[4] = {PointOn(a0, a1), PointOn(a1, a2), PointOn(a2, b1), PointOn(b1, a0)};
  const int D = PointOn(a2, a0);
  const int n = int(P[0] >= 0) + int(P[1] >= 0) + int(P[2] >= 0) + int(P[3] >= 0);
  // Two points are opposite as P[0] with P[2] or P[1] with P[3]; every other pair shares a corner,
  // and only then is D needed for two points.
  const bool adjacent = n == 2 && !((P[0] >= 0 && P[2] >= 0) || (P[1] >= 0 && P[3] >= 0));
  const bool needsD = adjacent || n == 4;
  // With four rim points and no D, for example, each triangle is cut as one with two split edges.
  if (needsD && D < 0) {
    // Nothing to meet at in the middle: the two triangles split on their own.
    faceSet->ClearQuadLink(fa);
    faceSet->ClearQuadLink(fb);
    SplitTriangle(fa);
    SplitTriangle(fb);
    return;
  }
  // No case below uses D here, so it is kept for End to delete. This stands before the return for
  // n == 0 because a quad split on its diagonal alone stays whole and still leaves a point behind.
  if (!needsD && D >= 0)
    extra_.push_back(D);
  if (n == 0)
    return;

  // The source number decides whose UVs a corner gets. The ends of the diagonal and D use A's,
  // also in pieces written to fb; only b1 and the points on B's edges use B's.
  const Corner cA0 = V(0, a0), cA1 = V(0, a1), cA2 = V(0, a2), cB1 = V(1, b1);
  const Corner P0 = E(0, a0, a1), P1 = E(0, a1, a2), P2 = E(1, a2, b1), P3 = E(1, b1, a0), cD = E(0, a2, a0);
  const bool p0 = P[0] >= 0, p1 = P[1] >= 0, p2 = P[2] >= 0, p3 = P[3] >= 0;

  // One triangle is cut off at the split edge, and the rest stays a quad with the old diagonal.
  // Only the half that owns the edge is rewritten, and the lone triangle gets no partner.
  if (n == 1) {
    if (p0) {
      Emit(-1, P0, cA1, cA2);
      Emit(fa, cA0, P0, cA2);
      Partners(fa, fb);
    } else if (p1) {
      Emit(-1, cA0, cA1, P1);
      Emit(fa, cA0, P1, cA2);
      Partners(fa, fb);
    } else if (p2) {
      Emit(-1, P2, cB1, cA0);
      Emit(fb, cA2, P2, cA0);
      Partners(fb, fa);
    } else {
      Emit(-1, cA2, cB1, P3);
      Emit(fb, cA2, P3, cA0);
      Partners(fb, fa);
    }
    return;
  }
  if (n == 2) {
    // Opposite points cut the quad straight across into two quads, so the middle is not needed.
    if (p0 && p2) {
      const int c = Emit(-1, P0, cA1, cA2);
      const int d = Emit(-1, cA2, P2, P0);
      Emit(fa, cA0, P0, P2);
      Emit(fb, P2, cB1, cA0);
      Partners(fa, fb);
      Partners(c, d);
    } else if (p1 && p3) {
      const int p = Emit(-1, P3, P1, cA2);
      const int q = Emit(-1, cA2, cB1, P3);
      Emit(fa, cA0, cA1, P1);
      Emit(fb, P1, P3, cA0);
      Partners(fa, fb);
      Partners(p, q);
    } else if (p0 && p1) {
      const int c = Emit(-1, P0, cA1, P1);
      const int d = Emit(-1, P1, cD, P0);
      const int e = Emit(-1, cD, P1, cA2);
      const int g = Emit(-1, cA2, cB1, cD);
      Emit(fa, cA0, P0, cD);
      Emit(fb, cD, cB1, cA0);
      Partners(fa, fb);
      Partners(c, d);
      Partners(e, g);
    } else if (p2 && p3) {
      const int c = Emit(-1, P2, cB1, P3);
      const int d = Emit(-1, P3, cD, P2);
      const int e = Emit(-1, cD, P3, cA0);
      const int g = Emit(-1, cA0, cA1, cD);
      Emit(fb, cA2, P2, cD);
      Emit(fa, cD, cA1, cA2);
      Partners(fb, fa);
      Partners(c, d);
      Partners(e, g);
    } else if (p0 && p3) {
      const int c = Emit(-1, cD, P0, cA1);
      const int d = Emit(-1, cA1, cA2, cD);
      const int e = Emit(-1, cD, cA2, cB1);
      const int g = Emit(-1, cB1, P3, cD);
      Emit(fa, cA0, P0, cD);
      Emit(fb, cD, P3, cA0);
      Partners(fa, fb);
      Partners(c, d);
      Partners(e, g);
    } else {  // P1, P2
      const int c = Emit(-1, cD, P2, cB1);
      const int d = Emit(-1, cB1, cA0, cD);
      const int e = Emit(-1, cD, cA0, cA1);
      const int g = Emit(-1, cA1, P1, cD);
      Emit(fb, cA2, P2, cD);
      Emit(fa, cD, P1, cA2);
      Partners(fb, fa);
      Partners(c, d);
      Partners(e, g);
    }
    return;
  }
  // Three points give two quads and one lone triangle. Going round from the unsplit edge, the
  // triangle sits between the second and third split edges: without P0 that is corner b1, without
  // P1 it is a0.
  if (n == 3) {
    if (!p0) {
      const int c = Emit(-1, P1, cA2, P2);
      const int d = Emit(-1, P2, P3, P1);
      Emit(-1, P2, cB1, P3);
      Emit(fa, cA0, cA1, P1);
      Emit(fb, P1, P3, cA0);
      Partners(fa, fb);
      Partners(c, d);
    } else if (!p1) {
      const int p = Emit(-1, P2, cB1, P3);
      const int q = Emit(-1, P3, P0, P2);
      Emit(-1, P3, cA0, P0);
      Emit(fa, P0, cA1, cA2);
      Emit(fb, cA2, P2, P0);
      Partners(fa, fb);
      Partners(p, q);
    } else if (!p2) {
      const int c = Emit(-1, P3, cA0, P0);
      const int d = Emit(-1, P0, P1, P3);
      Emit(-1, P0, cA1, P1);
      Emit(fb, cA2, cB1, P3);
      Emit(fa, P3, P1, cA2);
      Partners(fb, fa);
      Partners(c, d);
    } else {  // no P3
      const int p = Emit(-1, P0, cA1, P1);
      const int q = Emit(-1, P1, P2, P0);
      Emit(-1, P1, cA2, P2);
      Emit(fb, P2, cB1, cA0);
      Emit(fa, cA0, P0, P2);
      Partners(fb, fa);
      Partners(p, q);
    }
    return;
  }
  // D exists here, since four points need it and a missing one has returned above. Only a full
  // split moves it; in the adjacent cases D keeps its place and its edge-point bit.
  if (smooth_) {
    const int corners[4] = {a0, a1, a2, b1};
    MoveDiagonalPointToCentre(D, corners);
  }
  // Four quads meet at D, one for each corner of the old quad. The diagonals at a0 and a2 run from
  // the corner to D, those at a1 and b1 from one rim point to the next. Hence fa and fb are no
  // longer partners but each pairs with a new face.
  const int c = Emit(-1, cA0, P0, cD);
  const int d = Emit(-1, P0, cA1, P1);
  const int e = Emit(-1, cD, P1, cA2);
  Emit(fa, P1, cD, P0);
  const int h = Emit(-1, cA2, P2, cD);
  const int k = Emit(-1, P2, cB1, P3);
  const int m = Emit(-1, cD, P3, cA0);
  Emit(fb, P3, cD, P2);
  Partners(c, m);
  Partners(h, e);
  Partners(d, fa);
  Partners(k, fb);
}
