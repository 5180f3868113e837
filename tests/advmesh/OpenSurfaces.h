#pragma once
// Open surfaces as scans leave them, for the decimation tests: a noisy
// height grid, a sphere cap with a hole, and frames of a scanned wavy
// surface (regular grids with jagged rims, a hole, a one-cell strip and a
// small island), kept apart or joined into one mesh, and the shared scan's
// meshes as shapes; and the measures a decimated surface is judged by:
// doubled faces, edges of three or more faces, thin faces, faces turned
// over (against +z, the origin or the original surface), and how far its
// boundary moved.

#include "DecimateFixture.h"
#include "MeshFixture.h"
#include "ScannedMeshShape.h"
#include "twScannedShape.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace OpenSurfaces {

// The same numbers on every run: a small linear congruential generator
// giving values in [-0.5, 0.5).
class Noise {
public:
  explicit Noise(unsigned seed) : state_(seed) {}
  float Next()
  {
    state_ = state_ * 1664525u + 1013904223u;
    return float(state_ >> 8) / float(1u << 24) - 0.5f;
  }

private:
  unsigned state_;
};

// Drops the points no face uses and numbers the rest in order.
inline MeshShape Compacted(const MeshShape& s)
{
  std::vector<int> number(s.points.size(), -1);
  MeshShape out;
  for (const auto& f : s.faces)
    for (int v : f)
      if (number[v] < 0) {
        number[v] = 0;
      }
  for (size_t v = 0; v < s.points.size(); ++v)
    if (number[v] == 0) {
      number[v] = int(out.points.size());
      out.points.push_back(s.points[v]);
    }
  for (const auto& f : s.faces)
    out.faces.push_back({number[f[0]], number[f[1]], number[f[2]]});
  return out;
}

// A w x h grid of unit cells over a rolling height field with noise of
// `noise` in height, two faces a cell, counter-clockwise from above.
inline MeshShape NoisyGrid(int w, int h, float noise)
{
  Noise n(7u);
  MeshShape s;
  for (int j = 0; j <= h; ++j)
    for (int i = 0; i <= w; ++i)
      s.points.emplace_back(float(i), float(j),
                            2.0f * std::sin(0.15f * i) * std::cos(0.11f * j) + noise * n.Next());
  Decimate::AddGridFaces(s, w, h);
  return s;
}

// The upper part of a unit sphere (an icosahedron split `level` times)
// down to z = -0.3, with a round hole around (0.6, 0, 0.8); faces
// counter-clockwise from outside.
inline MeshShape CapWithHole(int level)
{
  MeshShape s = Decimate::Sphere(level);
  const twVec3f hole(0.6f, 0.0f, 0.8f);
  std::vector<std::array<int, 3>> kept;
  for (const auto& f : s.faces) {
    const twVec3f c = (s.points[f[0]] + s.points[f[1]] + s.points[f[2]]) * (1.0f / 3.0f);
    if (c.z > -0.3f && (c - hole).Length() > 0.3f)
      kept.push_back(f);
  }
  s.faces = std::move(kept);
  return Compacted(s);
}

// The scanned surface: a wavy sheet z = f(x, y) in millimetres.
inline float Sheet(float x, float y) { return 3.0f * std::sin(0.09f * x) * std::cos(0.07f * y) + 0.02f * x; }

// One frame of a scan: a grid of pitch 0.25 in the frame's own axes
// (turned by `angle` about z, its centre at cx, cy), the cells inside a
// wobbly disc of radius r kept, so the rim is a staircase; heights of the
// sheet with noise.  `holeRadius` > 0 cuts a round hole at the centre.
inline MeshShape Frame(float cx, float cy, float angle, float r, float holeRadius, unsigned seed)
{
  const float pitch = 0.25f;
  const int n = int(2.0f * r / pitch) + 2;
  Noise noise(seed);
  MeshShape s;
  const float ca = std::cos(angle), sa = std::sin(angle);
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const float u = -r + pitch * i, v = -r + pitch * j;
      const float x = cx + ca * u - sa * v, y = cy + sa * u + ca * v;
      s.points.emplace_back(x, y, Sheet(x, y) + 0.01f * noise.Next());
    }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const float u = -r + pitch * (i + 0.5f), v = -r + pitch * (j + 0.5f);
      const float d = std::sqrt(u * u + v * v);
      const float wobble = r * (0.85f + 0.1f * std::sin(3.0f * std::atan2(v, u) + float(seed)));
      if (d > wobble || d < holeRadius)
        continue;
      const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, e = c + 1;
      s.faces.push_back({a, b, e});
      s.faces.push_back({a, e, c});
    }
  return Compacted(s);
}

// A strip one cell wide and a small island of a few cells, of the same
// sheet: the pieces a scan leaves at its edges.
inline MeshShape StripAndIsland()
{
  MeshShape s;
  const auto add = [&](float x0, float y0, int cellsX, int cellsY) {
    const int base = int(s.points.size());
    for (int j = 0; j <= cellsY; ++j)
      for (int i = 0; i <= cellsX; ++i) {
        const float x = x0 + 0.5f * i, y = y0 + 0.5f * j;
        s.points.emplace_back(x, y, Sheet(x, y));
      }
    for (int j = 0; j < cellsY; ++j)
      for (int i = 0; i < cellsX; ++i) {
        const int a = base + j * (cellsX + 1) + i, b = a + 1, c = a + cellsX + 1, d = c + 1;
        s.faces.push_back({a, b, d});
        s.faces.push_back({a, d, c});
      }
  };
  add(-14.0f, -14.0f, 40, 1);
  add(14.0f, 12.0f, 2, 2);
  return s;
}

// The frames of a scan of the sheet from three places, one with a hole,
// and the strip and island beside them.
inline std::vector<MeshShape> ScanFrames()
{
  return {Frame(0.0f, 0.0f, 0.0f, 9.0f, 2.0f, 11u), Frame(7.0f, 3.0f, 0.4f, 8.0f, 0.0f, 12u),
          Frame(-4.0f, 6.0f, -0.3f, 7.0f, 0.0f, 13u), StripAndIsland()};
}

// Several shapes as one mesh, their pieces untouched.
inline MeshShape Joined(const std::vector<MeshShape>& shapes)
{
  MeshShape out;
  for (const auto& s : shapes) {
    const int base = int(out.points.size());
    out.points.insert(out.points.end(), s.points.begin(), s.points.end());
    for (const auto& f : s.faces)
      out.faces.push_back({f[0] + base, f[1] + base, f[2] + base});
  }
  return out;
}

// A mesh of the shared scan (its frames or their join) as a shape.
inline MeshShape FromArrays(const twScannedShape::Mesh& mesh) { return ScannedMeshShape(mesh); }

// A mesh's live faces as a shape (its vertex numbering kept).
inline MeshShape ShapeOf(twTriMesh* mesh)
{
  MeshShape s;
  twPointSet* v = mesh->GetPointSetSlot(0);
  twTriSet* f = mesh->GetTriSet();
  for (int i = 0; i < v->GetNumElements(); ++i)
    s.points.push_back(*v->GetPoint(i));
  for (int i = 0; i < f->GetNumElements(); ++i)
    if (f->IsElementUsed(i)) {
      const int* t = f->GetFaceVertices(i);
      s.faces.push_back({t[0], t[1], t[2]});
    }
  return s;
}

inline double Compactness(const twVec3f& a, const twVec3f& b, const twVec3f& c)
{
  const double ab[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
  const double ac[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
  const double bc[3] = {double(c.x) - b.x, double(c.y) - b.y, double(c.z) - b.z};
  const double n[3] = {ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2], ab[0] * ac[1] - ab[1] * ac[0]};
  const auto sq = [](const double* v) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; };
  const double sides = sq(ab) + sq(ac) + sq(bc);
  return sides > 0.0 ? 3.4641016151377544 * std::sqrt(sq(n)) / sides : 0.0;
}

// What a decimated surface must not have, and its boundary.
struct Verdict {
  int doubledFaces = 0;
  int edgesOfThreeFaces = 0;
  int thinFaces = 0;  // compactness below 1e-3 (corners nearly on one line)
  double leastCompactness = 1.0;
  std::vector<std::pair<int, int>> boundary;  // edges of one face
};

inline Verdict Judge(const MeshShape& s)
{
  Verdict v;
  std::set<std::array<int, 3>> seen;
  std::map<std::pair<int, int>, int> edges;
  for (const auto& f : s.faces) {
    std::array<int, 3> key = f;
    std::sort(key.begin(), key.end());
    if (!seen.insert(key).second)
      ++v.doubledFaces;
    for (int k = 0; k < 3; ++k)
      ++edges[std::minmax(f[k], f[(k + 1) % 3])];
    const double c = Compactness(s.points[f[0]], s.points[f[1]], s.points[f[2]]);
    v.leastCompactness = std::min(v.leastCompactness, c);
    if (c < 1e-3)
      ++v.thinFaces;
  }
  for (const auto& [e, count] : edges) {
    if (count >= 3)
      ++v.edgesOfThreeFaces;
    if (count == 1)
      v.boundary.push_back(e);
  }
  return v;
}

inline double SegmentDistance(const twVec3f& p, const twVec3f& a, const twVec3f& b)
{
  const twVec3f ab = b - a;
  const float l2 = ab.Dot(ab);
  float t = l2 > 0.0f ? (p - a).Dot(ab) / l2 : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  return (a + ab * t - p).Length();
}

// The farthest any vertex of `from`'s boundary lies from `to`'s boundary
// (its edges as segments).
inline double BoundaryDistance(const MeshShape& from, const Verdict& fromVerdict, const MeshShape& to,
                               const Verdict& toVerdict)
{
  std::set<int> ends;
  for (const auto& [a, b] : fromVerdict.boundary)
    ends.insert(a), ends.insert(b);
  double farthest = 0.0;
  for (int v : ends) {
    double nearest = 1e30;
    for (const auto& [a, b] : toVerdict.boundary)
      nearest = std::min(nearest, SegmentDistance(from.points[v], to.points[a], to.points[b]));
    farthest = std::max(farthest, nearest);
  }
  return farthest;
}

inline double Diagonal(const MeshShape& s)
{
  twVec3f lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
  for (const auto& p : s.points) {
    lo = twVec3f(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
    hi = twVec3f(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
  }
  return (hi - lo).Length();
}

// Faces whose normal points against `up` (a height field's +z), or, with
// `outwards`, towards the origin (a sphere's).
inline int TurnedFaces(const MeshShape& s, bool outwards)
{
  int turned = 0;
  for (const auto& f : s.faces) {
    const twVec3f &a = s.points[f[0]], &b = s.points[f[1]], &c = s.points[f[2]];
    const twVec3f n = (b - a).Cross(c - a);
    const float side = outwards ? n.Dot(a + b + c) : n.z;
    turned += side > 0.0f ? 0 : 1;
  }
  return turned;
}

// Faces of `result` that face against the surface they replace: against
// both the original face whose centre lies nearest to theirs and the
// area-weighted normal of the original faces whose centres lie within
// their reach (the longest distance from their centre to a corner, at
// least two mean sides of the original).  For surfaces that are neither
// height fields nor spheres: a scan of a shape with a handle and a fin,
// where either measure alone can be misled beside a thin part whose other
// side lies within reach.
inline int TurnedAgainst(const MeshShape& result, const MeshShape& original)
{
  const auto centre = [](const MeshShape& s, const std::array<int, 3>& f) {
    return (s.points[f[0]] + s.points[f[1]] + s.points[f[2]]) * (1.0f / 3.0f);
  };
  const auto normal = [](const MeshShape& s, const std::array<int, 3>& f) {
    return (s.points[f[1]] - s.points[f[0]]).Cross(s.points[f[2]] - s.points[f[0]]);
  };
  double sides = 0.0;
  for (const auto& f : original.faces)
    sides += (original.points[f[1]] - original.points[f[0]]).Length();
  const float cell = original.faces.empty() ? 1.0f : float(2.0 * sides / double(original.faces.size()));
  const auto key = [](int i, int j, int k) {
    return (int64_t(i) & 0x1FFFFF) | ((int64_t(j) & 0x1FFFFF) << 21) | ((int64_t(k) & 0x1FFFFF) << 42);
  };
  std::unordered_map<int64_t, std::vector<int>> cells;
  for (size_t f = 0; f < original.faces.size(); ++f) {
    const twVec3f c = centre(original, original.faces[f]);
    cells[key(int(std::floor(c.x / cell)), int(std::floor(c.y / cell)), int(std::floor(c.z / cell)))].push_back(int(f));
  }
  int turned = 0;
  for (const auto& f : result.faces) {
    const twVec3f c = centre(result, f);
    float reach = cell;
    for (int k = 0; k < 3; ++k)
      reach = std::max(reach, (result.points[f[k]] - c).Length());
    const int r = int(std::ceil(reach / cell));
    const int ci = int(std::floor(c.x / cell)), cj = int(std::floor(c.y / cell)), ck = int(std::floor(c.z / cell));
    twVec3f around(0.0f, 0.0f, 0.0f);
    twVec3f nearest(0.0f, 0.0f, 0.0f);
    float best = 1e30f;
    for (int i = ci - r; i <= ci + r; ++i)
      for (int j = cj - r; j <= cj + r; ++j)
        for (int k = ck - r; k <= ck + r; ++k) {
          const auto it = cells.find(key(i, j, k));
          if (it == cells.end())
            continue;
          for (int g : it->second) {
            const float d = (centre(original, original.faces[g]) - c).Length();
            if (d > reach)
              continue;
            around = around + normal(original, original.faces[g]);
            if (d < best)
              best = d, nearest = normal(original, original.faces[g]);
          }
        }
    const twVec3f n = normal(result, f);
    if (n.Dot(around) < 0.0f && n.Dot(nearest) < 0.0f)
      ++turned;
  }
  return turned;
}

}  // namespace OpenSurfaces
