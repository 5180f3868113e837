#include "twQuadricEdgeCollapse.h"

#include "twQuadricGeometry.h"
#include "twSimplifierMessages.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

#include <emmintrin.h>

namespace twQuadricEdgeCollapseDetail {

inline double Dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline void ToDouble(const float* p, double* out) {
  out[0] = p[0];
  out[1] = p[1];
  out[2] = p[2];
}

} // namespace twQuadricEdgeCollapseDetail

twQuadricEdgeCollapse::twQuadricEdgeCollapse(twStdModel& model)
    : twQuadricSimplifier(model) {
  edgeLists_.Reserve(model.VertexCount());
  for (int v = 0; v < model.VertexCount(); ++v)
    edgeLists_.AddList();
  record_.deltaFaces.reserve(6);
  record_.deadFaces.reserve(6);
}

void twQuadricEdgeCollapse::SetContractionCallback(ContractionCallback callback, void* context) {
  callback_ = callback;
  callbackContext_ = context;
}

void twQuadricEdgeCollapse::Setup() {
  CollectQuadrics();
  // One walk over the rings finds the boundary (planes and flags) and makes
  // the candidates; rating waits until every boundary plane is in, and then
  // goes in the order the candidates were made.
  edges_.reserve(3 * static_cast<size_t>(model_.VertexCount()) + 16);
  heap_.Reserve(edges_.capacity());
  for (int i = 0; i < model_.VertexCount(); ++i)
    model_.VertexInfo(i).mark2 = 0;
  facing_.resize(3 * static_cast<size_t>(model_.FaceCount()));
  for (int f = 0; f < model_.FaceCount(); ++f) {
    const int* corners = model_.Face(f);
    double p[3][3];
    for (int i = 0; i < 3; ++i)
      twQuadricEdgeCollapseDetail::ToDouble(model_.Vertex(corners[i]), p[i]);
    double n[3];
    twQuadricGeometry::RawNormal(p[0], p[1], p[2], n);
    for (int k = 0; k < 3; ++k)
      facing_[3 * static_cast<size_t>(f) + k] = static_cast<float>(n[k]);
  }
  for (int i = 0; i < model_.VertexCount(); ++i) {
    if (!model_.IsVertexValid(i))
      continue;
    CollectRing(i);
    for (int j : ring_) {
      if (j <= i)
        continue;
      if (ringFace_[j] >= 0) {
        model_.VertexInfo(i).mark2 = model_.VertexInfo(j).mark2 = 1;
        if (boundaryWeight > 0.0)
          AddBoundaryPlane(i, j, ringFace_[j]);
      }
      if (!model_.IsVertexLocked(i) && !model_.IsVertexLocked(j))
        AddEdge(i, j);
    }
  }
  initialized_ = 1;
  // Rated in batches: keys first, then the heap in edge order, as rating
  // one by one would.
  constexpr int kBatch = 256;
  int ids[kBatch];
  float keys[kBatch];
  for (int first = 0; first < static_cast<int>(edges_.size()); first += kBatch) {
    const int count = std::min(kBatch, static_cast<int>(edges_.size()) - first);
    for (int i = 0; i < count; ++i)
      ids[i] = first + i;
    RateKeys(ids, count, 0, keys);
    for (int i = 0; i < count; ++i)
      PlaceInHeap(first + i, keys[i]);
  }
}

int twQuadricEdgeCollapse::AddEdge(int i, int j) {
  // Its ends are list nodes 2e and 2e + 1, which must stay ints.
  if (edges_.size() >= static_cast<size_t>(INT_MAX / 2))
    throw std::length_error("twQuadricEdgeCollapse: too many candidate edges");
  const int edge = static_cast<int>(edges_.size());
  edges_.push_back(twCandidateEdge());
  edges_[edge].v[0] = i;
  edges_[edge].v[1] = j;
  edgeLists_.Append(i, 2 * edge);
  edgeLists_.Append(j, 2 * edge + 1);
  return edge;
}

void twQuadricEdgeCollapse::DeleteEdge(int edge) {
  heap_.Remove(edge);
  for (int k = 0; k < 2; ++k)
    if (edges_[edge].v[k] >= 0)
      UnlinkNode(edges_[edge].v[k], 2 * edge + k);
  edges_[edge].v[0] = edges_[edge].v[1] = -1;
}

bool twQuadricEdgeCollapse::UnlinkNode(int v, int node) {
  const int at = edgeLists_.Find(v, node);
  if (at < 0)
    return false;
  edgeLists_.RemoveKeepOrder(v, at);
  return true;
}

void twQuadricEdgeCollapse::OptimalKeys(int edge0, int edge1, float keys[2], bool ok[2]) const {
  const twErrorQuadric& a0 = quadrics_[edges_[edge0].v[0]];
  const twErrorQuadric& b0 = quadrics_[edges_[edge0].v[1]];
  const twErrorQuadric& a1 = quadrics_[edges_[edge1].v[0]];
  const twErrorQuadric& b1 = quadrics_[edges_[edge1].v[1]];
  // Lane 0 is the first candidate, lane 1 the second.  Every packed step
  // below is the step twErrorQuadric::Optimize and Evaluate take, in the
  // same order, and a packed operation rounds each lane exactly as the
  // scalar one does, so the keys are the ones PlaceTarget gives.
  const auto sum = [](double x0, double y0, double x1, double y1) {
    return _mm_add_pd(_mm_set_pd(x1, x0), _mm_set_pd(y1, y0));
  };
  const __m128d a2 = sum(a0.a2, b0.a2, a1.a2, b1.a2);
  const __m128d ab = sum(a0.ab, b0.ab, a1.ab, b1.ab);
  const __m128d ac = sum(a0.ac, b0.ac, a1.ac, b1.ac);
  const __m128d ad = sum(a0.ad, b0.ad, a1.ad, b1.ad);
  const __m128d b2 = sum(a0.b2, b0.b2, a1.b2, b1.b2);
  const __m128d bc = sum(a0.bc, b0.bc, a1.bc, b1.bc);
  const __m128d bd = sum(a0.bd, b0.bd, a1.bd, b1.bd);
  const __m128d c2 = sum(a0.c2, b0.c2, a1.c2, b1.c2);
  const __m128d cd = sum(a0.cd, b0.cd, a1.cd, b1.cd);
  const __m128d d2 = sum(a0.d2, b0.d2, a1.d2, b1.d2);
  const auto mul = [](__m128d x, __m128d y) { return _mm_mul_pd(x, y); };
  const auto add = [](__m128d x, __m128d y) { return _mm_add_pd(x, y); };
  const auto subtract = [](__m128d x, __m128d y) { return _mm_sub_pd(x, y); };
  const __m128d signBit = _mm_set1_pd(-0.0);

  const __m128d j00 = subtract(mul(b2, c2), mul(bc, bc));
  const __m128d j01 = subtract(mul(bc, ac), mul(ab, c2));
  const __m128d j02 = subtract(mul(ab, bc), mul(b2, ac));
  const __m128d det = add(add(mul(j00, a2), mul(j01, ab)), mul(j02, ac));
  const int singular = _mm_movemask_pd(_mm_cmplt_pd(_mm_andnot_pd(signBit, det), _mm_set1_pd(1e-12)));
  ok[0] = (singular & 1) == 0;
  ok[1] = (singular & 2) == 0;
  if (singular == 3)
    return;
  const __m128d j11 = subtract(mul(c2, a2), mul(ac, ac));
  const __m128d j12 = subtract(mul(ac, ab), mul(bc, a2));
  const __m128d j22 = subtract(mul(a2, b2), mul(ab, ab));
  const __m128d s = _mm_div_pd(_mm_set1_pd(1.0), det);
  const __m128d s00 = mul(j00, s), s01 = mul(j01, s), s02 = mul(j02, s);
  const __m128d s11 = mul(j11, s), s12 = mul(j12, s), s22 = mul(j22, s);
  const __m128d x = _mm_xor_pd(signBit, add(add(mul(s00, ad), mul(s01, bd)), mul(s02, cd)));
  const __m128d y = _mm_xor_pd(signBit, add(add(mul(s01, ad), mul(s11, bd)), mul(s12, cd)));
  const __m128d z = _mm_xor_pd(signBit, add(add(mul(s02, ad), mul(s12, bd)), mul(s22, cd)));

  const __m128d squares = add(add(mul(mul(a2, x), x), mul(mul(b2, y), y)), mul(mul(c2, z), z));
  const __m128d cross = add(
      add(add(add(add(mul(mul(ab, x), y), mul(mul(ac, x), z)), mul(mul(bc, y), z)), mul(ad, x)), mul(bd, y)),
      mul(cd, z));
  const __m128d error = add(add(squares, mul(_mm_set1_pd(2.0), cross)), d2);
  alignas(16) float lanes[4];
  _mm_store_ps(lanes, _mm_cvtpd_ps(_mm_xor_pd(signBit, error)));
  keys[0] = lanes[0];
  keys[1] = lanes[1];
}

void twQuadricEdgeCollapse::RateKeys(const int* ids, int count, int shift, float* keys) {
  int i = 0;
  // The paired path covers the usual settings; the others take the
  // candidates one at a time.
  if (targetPlacement == 3 && quadricWeighting != 4 && penaltyFactor <= 1.0) {
    for (; i < count; i += 2) {
      // An odd one out shares the pass with itself.
      const int pair = std::min(2, count - i);
      float two[2];
      bool ok[2];
      OptimalKeys(ids[i] >> shift, ids[i + pair - 1] >> shift, two, ok);
      for (int k = 0; k < pair; ++k) {
        float target[3];
        const int edge = ids[i + k] >> shift;
        keys[i + k] = ok[k] && !KeepsBoundaryEnd(edge) ? two[k] : PlaceTarget(edge, target);
      }
    }
  }
  for (; i < count; ++i) {
    const int edge = ids[i] >> shift;
    float target[3];
    keys[i] = PlaceTarget(edge, target);
    if (penaltyFactor > 1.0)
      keys[i] = ApplyPenalties(edge, keys[i], target);
  }
}

void twQuadricEdgeCollapse::PlaceInHeap(int edge, float key) {
  if (heap_.Position(edge) == twCandidateHeap::kNotInHeap)
    heap_.Insert(edge, key);
  else
    heap_.Update(edge, key);
}

float twQuadricEdgeCollapse::PlaceTarget(int edge, float target[3]) const {
  const twCandidateEdge& e = edges_[edge];
  twErrorQuadric q = quadrics_[e.v[0]];
  q += quadrics_[e.v[1]];
  if (KeepsBoundaryEnd(edge))
    return PlaceOnBoundary(edge, q, target);
  double best[3];
  // The optimum exists almost everywhere on a scan; the fallbacks are kept
  // out of this path.
  if (targetPlacement != 3 || !q.Optimize(best))
    return PlaceOnEdge(edge, q, target);
  return Placed(q, best, q.Evaluate(best), target);
}

float twQuadricEdgeCollapse::Placed(const twErrorQuadric& q, const double best[3], double error,
                                    float target[3]) const {
  // Without any area behind it the quadric has no weight to divide by;
  // the plain error keeps the key a number.
  if (quadricWeighting == 4 && q.Weight() > 0.0)
    error /= q.Weight();
  for (int i = 0; i < 3; ++i)
    target[i] = static_cast<float>(best[i]);
  return static_cast<float>(-error);
}

float twQuadricEdgeCollapse::PlaceOnBoundary(int edge, const twErrorQuadric& q, float target[3]) const {
  using namespace twQuadricEdgeCollapseDetail;
  // The optimum of the boundary planes of a jagged or curving rim lies off
  // the outline (inside a bend, or far along nearly parallel planes), and
  // a corner pulled there stands the faces along the rim up across the
  // surface.  Keeping a boundary end in place keeps the rim on its
  // outline; the planes still rate the candidates and pick the end.
  const twCandidateEdge& e = edges_[edge];
  double p1[3];
  double p2[3];
  ToDouble(model_.Vertex(e.v[0]), p1);
  ToDouble(model_.Vertex(e.v[1]), p2);
  const bool rim1 = OnBoundary(e.v[0]);
  const bool rim2 = OnBoundary(e.v[1]);
  const double e1 = q.Evaluate(p1);
  const double e2 = q.Evaluate(p2);
  if (rim1 && (!rim2 || e2 > e1))
    return Placed(q, p1, e1, target);
  return Placed(q, p2, e2, target);
}

float twQuadricEdgeCollapse::PlaceOnEdge(int edge, const twErrorQuadric& q, float target[3]) const {
  using namespace twQuadricEdgeCollapseDetail;
  const twCandidateEdge& e = edges_[edge];
  double best[3];
  double error = 0.0;
  double p1[3];
  double p2[3];
  ToDouble(model_.Vertex(e.v[0]), p1);
  ToDouble(model_.Vertex(e.v[1]), p2);
  if (targetPlacement > 1) {
    // The least error on p2 + t·(p1 - p2), t in [0, 1].
    const twMatrix3 a = q.Tensor();
    double b[3];
    q.Vector(b);
    const double d[3] = {p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2]};
    double ad[3];
    double ap2[3];
    for (int i = 0; i < 3; ++i) {
      ad[i] = Dot3(a.Row(i), d);
      ap2[i] = Dot3(a.Row(i), p2);
    }
    const double denominator = 2.0 * Dot3(d, ad);
    if (std::fabs(denominator) >= 1e-12) {
      double t = -(2.0 * Dot3(b, d) + Dot3(d, ap2) + Dot3(ad, p2)) / denominator;
      t = std::clamp(t, 0.0, 1.0);
      for (int i = 0; i < 3; ++i)
        best[i] = p2[i] + t * d[i];
      return Placed(q, best, q.Evaluate(best), target);
    }
  }

  // The better end (the second on a tie), or the midpoint when allowed
  // and better still.
  const double e1 = q.Evaluate(p1);
  const double e2 = q.Evaluate(p2);
  if (e2 > e1) {
    std::copy(p1, p1 + 3, best);
    error = e1;
  } else {
    std::copy(p2, p2 + 3, best);
    error = e2;
  }
  if (targetPlacement > 0) {
    const double mid[3] = {0.5 * (p1[0] + p2[0]), 0.5 * (p1[1] + p2[1]), 0.5 * (p1[2] + p2[2])};
    const double em = q.Evaluate(mid);
    if (em < error) {
      std::copy(mid, mid + 3, best);
      error = em;
    }
  }
  return Placed(q, best, error, target);
}

float twQuadricEdgeCollapse::ApplyPenalties(int edge, float key, const float placed[3]) {
  const twCandidateEdge& e = edges_[edge];
  const int v1 = e.v[0];
  const int v2 = e.v[1];
  // mark2: 2 on the faces around the edge, 1 on the other faces of either end.
  for (int c : model_.Corners(v2))
    model_.FaceInfo(c / 3).mark2 = 0;
  for (int c : model_.Corners(v1))
    model_.FaceInfo(c / 3).mark2 = 1;
  for (int c : model_.Corners(v2))
    model_.FaceInfo(c / 3).mark2 += 1;

  double penalty = 0.0;
  const int degree = std::max(model_.FaceListSize(v1), model_.FaceListSize(v2));
  if (degree > degreeLimit)
    penalty += penaltyFactor * (degree - degreeLimit) * 0.001;

  const double target[3] = {placed[0], placed[1], placed[2]};
  penalty += penaltyFactor * (CountFlips(v1, target) + CountFlips(v2, target));

  if (compactnessThreshold > 0.0) {
    const double smallest = std::min({1.0, SmallestCompactness(v1, target), SmallestCompactness(v2, target)});
    if (smallest < compactnessThreshold)
      penalty += 1.0 - smallest;
  }
  return static_cast<float>(key - penalty);
}

int twQuadricEdgeCollapse::CountFlips(int v, const double* target) const {
  using namespace twQuadricEdgeCollapseDetail;
  double p[3];
  ToDouble(model_.Vertex(v), p);
  int flips = 0;
  for (int c : model_.Corners(v)) {
    const int f = c / 3;
    if (model_.FaceInfo(f).mark2 != 1)
      continue;
    const int* corners = model_.Face(f);
    const int k = c % 3;
    double a[3];
    double b[3];
    ToDouble(model_.Vertex(corners[(k + 1) % 3]), a);
    ToDouble(model_.Vertex(corners[(k + 2) % 3]), b);
    const double ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double ap[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
    const double at[3] = {target[0] - a[0], target[1] - a[1], target[2] - a[2]};
    const double n[3] = {ab[1] * ap[2] - ab[2] * ap[1], ab[2] * ap[0] - ab[0] * ap[2], ab[0] * ap[1] - ab[1] * ap[0]};
    double m[3] = {n[1] * ab[2] - n[2] * ab[1], n[2] * ab[0] - n[0] * ab[2], n[0] * ab[1] - n[1] * ab[0]};
    twQuadricGeometry::Unitize(m);
    if (Dot3(m, ap) * flipThreshold > Dot3(m, at))
      ++flips;
  }
  return flips;
}

double twQuadricEdgeCollapse::SmallestCompactness(int v, const double* target) const {
  using namespace twQuadricEdgeCollapseDetail;
  double smallest = 1.0;
  for (int c : model_.Corners(v)) {
    const int f = c / 3;
    if (model_.FaceInfo(f).mark2 != 1)
      continue;
    const int* corners = model_.Face(f);
    double q[3][3];
    for (int i = 0; i < 3; ++i) {
      if (corners[i] == v)
        std::copy(target, target + 3, q[i]);
      else
        ToDouble(model_.Vertex(corners[i]), q[i]);
    }
    smallest = std::min(smallest, twQuadricGeometry::Compactness(q[0], q[1], q[2]));
  }
  return smallest;
}

bool twQuadricEdgeCollapse::Refuses(const twEdgeContraction& record) const {
  using namespace twQuadricEdgeCollapseDetail;
  const int v1 = record.v1;
  const int v2 = record.v2;
  const size_t dead = record.deadFaces.size();
  // An edge of more than two faces is already broken; contracting it
  // would only spread the damage.
  if (dead > 2)
    return true;
  // Neither end would keep a face: the contraction removes the last face of
  // a piece (a lone triangle), and the piece with it.
  if (record.deltaFaces.empty())
    return true;
  // An inner edge (or a join) between two boundary vertices pinches the
  // surface into two sheets meeting at one vertex.
  if (dead != 1 && OnBoundary(v1) && OnBoundary(v2))
    return true;

  // Link condition: the ends may share no neighbour but the corners
  // opposite the edge, or the surface folds onto itself.  Both ends'
  // faces are walked once, which also answers whether each end already
  // makes a face with both opposite corners.
  int opposite[2] = {-1, -1};
  int opposites = 0;
  for (int f : record.deadFaces) {
    const int* corners = model_.Face(f);
    for (int k = 0; k < 3; ++k) {
      const int u = corners[k];
      if (u != v1 && u != v2 && (opposites == 0 || opposite[0] != u))
        opposite[opposites++] = u;
    }
  }
  // Corners of v1's faces get `near`; those of v2's faces that have it are
  // counted once each, turning to `near + 1`.
  const uint32_t near = NewStamps(2);
  // A face with both opposite corners (a corner matches at most one of
  // them, the two being distinct).
  const auto opposed = [&](const int* corners) {
    const int o0 = opposite[0];
    const int o1 = opposite[1];
    return (corners[0] == o0) + (corners[0] == o1) + (corners[1] == o0) + (corners[1] == o1) + (corners[2] == o0) +
               (corners[2] == o1) ==
           2;
  };
  bool faceWith[2] = {false, false};
  for (int c : model_.Corners(v1)) {
    const int* corners = model_.Face(c / 3);
    for (int k = 0; k < 3; ++k)
      Stamp(corners[k]) = near;
    faceWith[0] = faceWith[0] || (opposites == 2 && opposed(corners));
  }
  int common = 0;
  for (int c : model_.Corners(v2)) {
    const int* corners = model_.Face(c / 3);
    for (int k = 0; k < 3; ++k) {
      const int u = corners[k];
      if (u == v1 || u == v2 || Stamp(u) != near)
        continue;
      Stamp(u) = near + 1;
      ++common;
    }
    // Only both ends together refuse, so v2's faces are looked at only
    // when v1 has such a face.
    faceWith[1] = faceWith[1] || (faceWith[0] && opposed(corners));
  }
  if (common != opposites)
    return true;
  // Both ends already make a face with the two opposite corners: the edge
  // is inside a tetrahedron, and contracting it doubles a face.
  if (faceWith[0] && faceWith[1])
    return true;

  // Should the contraction go ahead it edits the lists of the opposite
  // corners and moves the ends' candidates in the heap; the list heads and
  // slot numbers were asked for with the neighbourhood.
  for (int k = 0; k < opposites; ++k) {
    model_.PrefetchFaceList(opposite[k]);
    edgeLists_.PrefetchValues(opposite[k]);
  }
  for (const int v : {v1, v2})
    for (int node : edgeLists_.Values(v))
      heap_.PrefetchSlot(node >> 1);

  // No surviving face may turn over or end with its corners on one line.
  // The faces are judged at the position the contraction will give v1, the
  // float sum of its position and its move, not at the exact target: the
  // rounding alone can take a face that is just thin to no area at all.
  double target[3];
  for (int k = 0; k < 3; ++k)
    target[k] = static_cast<float>(model_.Vertex(v1)[k] + record.dv1[k]);
  for (size_t i = 0; i < record.deltaFaces.size(); ++i) {
    const int f = record.deltaFaces[i];
    const int moved = static_cast<int>(i) < record.deltaPivot ? v1 : v2;
    const int* corners = model_.Face(f);
    double p[3][3];
    const double* q[3];
    for (int k = 0; k < 3; ++k) {
      ToDouble(model_.Vertex(corners[k]), p[k]);
      q[k] = corners[k] == moved ? target : p[k];
    }
    double before[3];
    double after[3];
    twQuadricGeometry::RawNormal(p[0], p[1], p[2], before);
    twQuadricGeometry::RawNormal(q[0], q[1], q[2], after);
    if (Dot3(before, before) > 0.0 && Dot3(before, after) <= 0.0)
      return true;
    // Nor may it lean far from the original surface it stands for: faces
    // turned a little at each of a few steps end up facing against the
    // surface (a fold) without ever being turned over by one.
    const float* stands = &facing_[3 * static_cast<size_t>(f)];
    const double facing[3] = {stands[0], stands[1], stands[2]};
    if (Dot3(facing, after) < kFacingCosine * std::sqrt(Dot3(facing, facing) * Dot3(after, after)))
      return true;
    // A face already below the compactness floor may not get thinner, nor
    // fall to (almost) no area; any other face may not sink below it.
    const double sidesAfter = twQuadricGeometry::SquaredSides(q[0], q[1], q[2]);
    const double lengthAfter = std::sqrt(Dot3(after, after));
    if (lengthAfter <= 1e-10 * sidesAfter)
      return true;
    if (twQuadricGeometry::LeftTooThin(std::sqrt(Dot3(before, before)),
                                       twQuadricGeometry::SquaredSides(p[0], p[1], p[2]), lengthAfter, sidesAfter))
      return true;
  }
  return false;
}

void twQuadricEdgeCollapse::PrefetchCandidate(int edge) const {
  if (edge < 0)
    return;
  for (const int v : edges_[edge].v) {
    if (v < 0)
      continue;
    model_.PrefetchVertex(v);
    edgeLists_.PrefetchHead(v);
    const char* q = reinterpret_cast<const char*>(&quadrics_[v]);
    __builtin_prefetch(q);
    __builtin_prefetch(q + sizeof(twErrorQuadric) - 1);
  }
}

void twQuadricEdgeCollapse::PrefetchNeighbourhood(const twEdgeContraction& record) const {
  // The checks read the stamp and position (one line) of every corner
  // around the edge; the contraction then edits the lists of the corners opposite it,
  // and merging reads the candidates of both ends.
  for (const auto* faces : {&record.deltaFaces, &record.deadFaces})
    for (int f : *faces) {
      const int* corners = model_.Face(f);
      for (int k = 0; k < 3; ++k)
        model_.PrefetchVertexRecord(corners[k]);
    }
  for (int f : record.deadFaces) {
    const int* corners = model_.Face(f);
    for (int k = 0; k < 3; ++k) {
      model_.PrefetchVertex(corners[k]);
      edgeLists_.PrefetchHead(corners[k]);
    }
  }
  // Every candidate of either end is about to be re-keyed or removed.
  for (const int v : {record.v1, record.v2})
    for (int node : edgeLists_.Values(v)) {
      __builtin_prefetch(&edges_[node >> 1]);
      heap_.PrefetchPosition(node >> 1);
    }
}

bool twQuadricEdgeCollapse::ReduceTo(int targetFaces) {
  while (liveFaces_ > targetFaces) {
    // The top is the edge Extract hands out: its vertices' memory is on the
    // way while the heap sifts.
    PrefetchCandidate(heap_.Top());
    const float key = heap_.TopKey();
    const int edge = heap_.Extract();
    if (edge < 0)
      return false;
    // The new top is the likely next candidate (unless a re-rating below
    // beats it): its record is asked for now and its vertices once the
    // checks are through, so the next round rarely starts on a cold miss.
    const int next = heap_.Top();
    if (next >= 0)
      __builtin_prefetch(&edges_[next]);
    const int v1 = edges_[edge].v[0];
    const int v2 = edges_[edge].v[1];
    if (model_.IsVertexValid(v1) && model_.IsVertexValid(v2)) {
      model_.PrefetchFaceList(v1);
      model_.PrefetchFaceList(v2);
      edgeLists_.PrefetchValues(v1);
      edgeLists_.PrefetchValues(v2);
      float target[3];
      PlaceTarget(edge, target);
      model_.PrepareContraction(v1, v2, record_, target);
      PrefetchNeighbourhood(record_);
      // Skipped and refused candidates stay in their vertices' lists, out of
      // the heap until a neighbouring contraction rates them again.
      if (joinOnly && !record_.deadFaces.empty())
        continue;
      if (Refuses(record_))
        continue;
      PrefetchCandidate(next);
      if (callback_)
        callback_(record_, -key, callbackContext_);
      ApplyContraction(record_);
    }
    DeleteEdge(edge);
  }
  return true;
}

void twQuadricEdgeCollapse::ApplyContraction(const twEdgeContraction& record) {
  liveVertices_ -= 1;
  liveFaces_ -= static_cast<int>(record.deadFaces.size());
  quadrics_[record.v1] += quadrics_[record.v2];
  HandOverFacing(record);
  MergeEdgeLists(record);
  model_.PerformContraction(record);
  model_.VertexInfo(record.v1).mark2 |= model_.VertexInfo(record.v2).mark2;
  AfterMerge(record);
  // Rating moves no list entry, so the run can be read in place.  Each
  // candidate's far end and heap slot lie somewhere cold; asking for all of
  // them before rating the first lets the misses overlap instead of
  // queueing one behind the other.  Placement reads no heap, so rating in
  // two passes (all targets, then all heap moves in list order) leaves the
  // heap exactly as rating one candidate after the other would.
  const int* nodes = edgeLists_.Data(record.v1);
  const int n = edgeLists_.Size(record.v1);
  for (int i = 0; i < n; ++i) {
    const int u = OtherEnd(nodes[i]);
    const char* q = reinterpret_cast<const char*>(&quadrics_[u]);
    __builtin_prefetch(q);
    __builtin_prefetch(q + sizeof(twErrorQuadric) - 1);
    __builtin_prefetch(model_.Vertex(u));
    heap_.PrefetchPosition(nodes[i] >> 1);
  }
  if (rateKeys_.size() < static_cast<size_t>(n))
    rateKeys_.resize(n);
  RateKeys(nodes, n, 1, rateKeys_.data());
  for (int i = 0; i < n; ++i)
    heap_.PrefetchSlot(nodes[i] >> 1);
  for (int i = 0; i < n; ++i)
    PlaceInHeap(nodes[i] >> 1, rateKeys_[i]);
}

void twQuadricEdgeCollapse::HandOverFacing(const twEdgeContraction& record) {
  const auto dead = [&](int g) {
    return std::find(record.deadFaces.begin(), record.deadFaces.end(), g) != record.deadFaces.end();
  };
  for (int d : record.deadFaces) {
    const int* corners = model_.Face(d);
    int opposite = -1;
    for (int k = 0; k < 3; ++k)
      if (corners[k] != record.v1 && corners[k] != record.v2)
        opposite = corners[k];
    if (opposite < 0)
      continue;
    // The faces across (v1, opposite) and (v2, opposite); a side on the
    // boundary has none, and the other face takes all.
    int beside[2];
    int found = 0;
    for (int c : model_.Corners(opposite)) {
      const int g = c / 3;
      if (dead(g))
        continue;
      const int* gc = model_.Face(g);
      const bool touches = gc[0] == record.v1 || gc[1] == record.v1 || gc[2] == record.v1 || gc[0] == record.v2 ||
                           gc[1] == record.v2 || gc[2] == record.v2;
      if (touches && found < 2)
        beside[found++] = g;
    }
    const float share = found > 0 ? 1.0f / static_cast<float>(found) : 0.0f;
    for (int i = 0; i < found; ++i)
      for (int k = 0; k < 3; ++k)
        facing_[3 * static_cast<size_t>(beside[i]) + k] += share * facing_[3 * static_cast<size_t>(d) + k];
  }
}

void twQuadricEdgeCollapse::MergeEdgeLists(const twEdgeContraction& record) {
  const int v1 = record.v1;
  const int v2 = record.v2;
  const uint32_t near = NewStamps(1);
  for (int node : edgeLists_.Values(v1))
    Stamp(OtherEnd(node)) = near;

  // Appending to v1 may move the pool, so v2's run is read afresh for each
  // node; it is dropped as a whole at the end.
  for (int i = 0; i < edgeLists_.Size(v2); ++i) {
    const int node = edgeLists_.Data(v2)[i];
    const int edge = node >> 1;
    const int u = OtherEnd(node);
    if (u == v1 || Stamp(u) == near) {
      // v1 already has this neighbour (or is it): the candidate goes.
      if (!UnlinkNode(u, node ^ 1))
        twSimplifierMessages::Signal(twSimplifierMessages::kAssert, "found", nullptr, __FILE__, __LINE__);
      heap_.Remove(edge);
      // The contracted edge itself is out of both lists now and is deleted
      // by the caller.
      edges_[edge].v[0] = edges_[edge].v[1] = -1;
    } else {
      edges_[edge].v[node & 1] = v1;
      edgeLists_.Append(v1, node);
    }
  }
  edgeLists_.Clear(v2);
}

void twQuadricEdgeCollapse::AfterMerge(const twEdgeContraction&) {}

void twQuadricEdgeCollapse::RedistributeEdges(const twEdgeContraction& record) {
  const int v1 = record.v1;
  const int v2 = record.v2;
  // The neighbours as the faces have them now; the rings are short, so a
  // plain search answers membership (the stamps hold one mark at a time).
  std::vector<int> ring1;
  std::vector<int> ring2;
  model_.GetVertexRing(v1, ring1);
  model_.GetVertexRing(v2, ring2);
  const auto in = [](const std::vector<int>& ring, int u) { return std::find(ring.begin(), ring.end(), u) != ring.end(); };
  // v2's ends so far, so that no pair is listed twice.
  std::vector<int> ends2;
  for (int node : edgeLists_.Values(v2))
    ends2.push_back(OtherEnd(node));
  const bool v2Free = !model_.IsVertexLocked(v2);

  std::vector<int> visited;
  bool joined = false;
  // The list changes under the walk: walk a copy.
  const std::vector<int> nodes(edgeLists_.Values(v1).begin(), edgeLists_.Values(v1).end());
  for (const int node : nodes) {
    const int edge = node >> 1;
    const int u = OtherEnd(node);
    if (u == v2) {
      if (in(ring1, v2) && !joined) {
        joined = true;
        visited.push_back(edge);
      } else {
        DeleteEdge(edge);
      }
      continue;
    }
    if (!in(ring1, u)) {
      if (v2Free && in(ring2, u) && !in(ends2, u)) {
        UnlinkNode(v1, node);
        edges_[edge].v[node & 1] = v2;
        edgeLists_.Append(v2, node);
        ends2.push_back(u);
        visited.push_back(edge);
      } else {
        // A neighbour of neither end (or already v2's): the candidate
        // describes no edge of the surface any more.
        DeleteEdge(edge);
      }
      continue;
    }
    visited.push_back(edge);
    if (v2Free && in(ring2, u) && !in(ends2, u)) {
      visited.push_back(AddEdge(v2, u));
      ends2.push_back(u);
    }
  }
  if (!joined && v2Free && !model_.IsVertexLocked(v1) && in(ring1, v2) && !in(ends2, v1))
    visited.push_back(AddEdge(v1, v2));

  if (rateKeys_.size() < visited.size())
    rateKeys_.resize(visited.size());
  RateKeys(visited.data(), static_cast<int>(visited.size()), 0, rateKeys_.data());
  for (size_t i = 0; i < visited.size(); ++i)
    PlaceInHeap(visited[i], rateKeys_[i]);
}
