/*
 * Builds an error quadric for each vertex. Setup first adds every valid face's plane to the
 * quadrics of its three corners, then, with a positive boundaryWeight, walks the ring of each
 * valid vertex and adds a further plane to both ends of each edge found to have a single face. The
 * ring walk marks vertices with stamp values kept in the model, which is why the constructor
 * zeroes them before any walk.
 */
#include "twQuadricSimplifier.h"

#include "twQuadricGeometry.h"

#include <algorithm>
#include <cmath>

twQuadricSimplifier::twQuadricSimplifier(twStdModel& model)
    : twSimplifierBase(model), quadrics_(model.VertexCount()), ringFace_(model.VertexCount()) {
  // Fresh arrays are all zero bytes: zero quadrics, no vertex stamped.
  quadrics_.resize(model.VertexCount());
  ringFace_.resize(model.VertexCount());
  // The stamps live in the model's vertex words, which an earlier user may
  // have left marked.
  for (int v = 0; v < model.VertexCount(); ++v)
    model.VertexStamp(v) = 0;
  ring_.reserve(6);
}

uint32_t twQuadricSimplifier::NewStamps(uint32_t count) const {
  // Testing against UINT32_MAX - count avoids overflowing the sum. With count 1, the last stamp
  // handed out is UINT32_MAX; the next call clears the stamps and returns 1. Zero is never handed
  // out, so it means unmarked, and marks from earlier calls may vanish here.
  if (lastStamp_ > UINT32_MAX - count) {
    for (int v = 0; v < model_.VertexCount(); ++v)
      model_.VertexStamp(v) = 0;
    lastStamp_ = 0;
  }
  const uint32_t first = lastStamp_ + 1;
  lastStamp_ += count;
  return first;
}

void twQuadricSimplifier::CollectRing(int v) {
  ring_.clear();
  const uint32_t mark = NewStamps(1);
  Stamp(v) = mark;
  for (int c : model_.Corners(v)) {
    const int f = c / 3;
    const int* corners = model_.Face(f);
    for (int k = 0; k < 3; ++k) {
      const int u = corners[k];
      // A vertex repeated within one face counts once: in face (7, 9, 9) around 7, the second 9 is
      // skipped, or it would look like a second face on edge 7-9.
      if (u == v || (k > 0 && u == corners[0]) || (k > 1 && u == corners[1]))
        continue;
      if (Stamp(u) != mark) {
        Stamp(u) = mark;
        ringFace_[u] = f;
        ring_.push_back(u);
      } else {
        // A third face leaves it at -1 too. Entries for vertices outside the current ring are
        // stale and must not be read.
        ringFace_[u] = -1;
      }
    }
  }
}

void twQuadricSimplifier::Setup() {
  CollectQuadrics();
  if (boundaryWeight > 0.0)
    ConstrainBoundaries();
  initialized_ = 1;
}

void twQuadricSimplifier::CollectQuadrics() {
  for (int f = 0; f < model_.FaceCount(); ++f) {
    if (!model_.IsFaceValid(f))
      continue;
    const int* corners = model_.Face(f);
    double p[3][3];
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k)
        p[i][k] = model_.Vertex(corners[i])[k];
    // One raw normal serves the plane and the area (the plane's unit
    // normal and the face area take the same squared length).
    double plane[4];
    twQuadricGeometry::RawNormal(p[0], p[1], p[2], plane);
    const double squared = plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2];
    const double area = 0.5 * std::sqrt(squared);
    if (quadricWeighting != 5)
      twQuadricGeometry::Unitize(plane);
    // Computed from the normal as it now stands, unit or raw, so that p[0] lies on the plane in
    // either case.
    plane[3] = -(plane[0] * p[0][0] + plane[1] * p[0][1] + plane[2] * p[0][2]);
    twErrorQuadric q(plane[0], plane[1], plane[2], plane[3], area);

    if (quadricWeighting == 1 || quadricWeighting == 4) {
      q *= area;
      for (int i = 0; i < 3; ++i)
        quadrics_[corners[i]] += q;
    } else if (quadricWeighting == 2) {
      for (int i = 0; i < 3; ++i) {
        // A fresh copy per corner keeps one corner's angle from scaling the next; a right angle
        // weighs about 1.571.
        twErrorQuadric corner = q;
        corner *= model_.CornerAngle(f, i);
        quadrics_[corners[i]] += corner;
      }
    } else {
      for (int i = 0; i < 3; ++i)
        quadrics_[corners[i]] += q;
    }

    for (int i = 0; i < 3; ++i)
      if (model_.IsVertexLocked(corners[i]))
        quadrics_[corners[i]] *= boundaryWeight;
  }
}

void twQuadricSimplifier::ConstrainBoundaries() {
  for (int i = 0; i < model_.VertexCount(); ++i) {
    if (!model_.IsVertexValid(i))
      continue;
    // Both ends of an edge see it, so only the lower index adds its plane. The next call
    // overwrites ring_, so it is used up first.
    CollectRing(i);
    for (int j : ring_)
      if (j > i && ringFace_[j] >= 0)
        AddBoundaryPlane(i, j, ringFace_[j]);
  }
}

void twQuadricSimplifier::AddBoundaryPlane(int i, int j, int face) {
  double n[3];
  model_.FaceNormalD(face, n, true);
  const float* pi = model_.Vertex(i);
  const float* pj = model_.Vertex(j);
  const double e[3] = {static_cast<double>(pj[0]) - pi[0], static_cast<double>(pj[1]) - pi[1],
                       static_cast<double>(pj[2]) - pi[2]};
  // Edge cross face normal: this lies in the face's plane at right angles to the edge, so sliding
  // along the edge costs nothing while moving sideways does.
  double m[3] = {e[1] * n[2] - e[2] * n[1], e[2] * n[0] - e[0] * n[2], e[0] * n[1] - e[1] * n[0]};
  twQuadricGeometry::Unitize(m);
  const double d = -(m[0] * pi[0] + m[1] * pi[1] + m[2] * pi[2]);
  twErrorQuadric q(m[0], m[1], m[2], d, 1.0);
  q *= boundaryWeight;
  if (quadricWeighting == 1 || quadricWeighting == 4) {
    const double length2 = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
    // Squared length gives the plane an area-like scale, in keeping with the area-weighted faces:
    // an edge of length 2 counts 4 times one of length 1.
    q.SetWeight(length2);
    q *= length2;
  }
  quadrics_[i] += q;
  quadrics_[j] += q;
}
