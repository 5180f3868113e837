#pragma once
// What the scanner tests measure scans with: the pieces of a scanned mesh,
// points spread over the side of a simulated shape, and how far a point
// lies from that shape.

#include "ZnvScanCodes.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twPointSet.h"
#include "twVec3.h"
#include "twZnvSimReference.h"
#include "twZnvSimSection.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <set>
#include <vector>

// Connected pieces of a mesh's faces (faces sharing a vertex).
inline size_t Pieces(twTriMesh& mesh)
{
  twTriSet& faces = *mesh.GetTriSet();
  std::vector<int> parent(size_t(mesh.GetPointSetSlot(0)->GetNumElements()));
  for (size_t i = 0; i < parent.size(); ++i)
    parent[i] = int(i);
  const std::function<int(int)> root = [&](int v) {
    return parent[size_t(v)] == v ? v : parent[size_t(v)] = root(parent[size_t(v)]);
  };
  std::set<int> used;
  for (int f = 0; f < faces.GetNumElements(); ++f) {
    if (!faces.IsElementUsed(f))
      continue;
    const int* v = faces.GetFaceVertices(f);
    for (int k = 0; k < 3; ++k)
      used.insert(v[k]);
    parent[size_t(root(v[1]))] = root(v[0]);
    parent[size_t(root(v[2]))] = root(v[0]);
  }
  std::set<int> roots;
  for (int v : used)
    roots.insert(root(v));
  return roots.size();
}

// Points of the shape's side (faces a horizontal ray can see), spread by
// area, about `perSquareInch` of them per square inch.
inline std::vector<twVec3d> SideSamples(const twZnvSimReference& shape, double perSquareInch)
{
  std::vector<twVec3d> samples;
  double carry = 0;
  for (const auto& t : shape.Triangles()) {
    if (std::fabs(t.normal.y) > 0.8)
      continue;
    const double area = 0.5 * (t.b - t.a).Cross(t.c - t.a).Length();
    carry += area * perSquareInch;
    for (; carry >= 1; carry -= 1) {
      // A fixed low-discrepancy spread inside the triangle.
      const double k = double(samples.size());
      double u = std::fmod(k * 0.7548776662466927, 1.0), v = std::fmod(k * 0.5698402909980532, 1.0);
      if (u + v > 1) {
        u = 1 - u;
        v = 1 - v;
      }
      samples.push_back(t.a + (t.b - t.a) * u + (t.c - t.a) * v);
    }
  }
  return samples;
}

// Distance of a point (inches) to the shape in the horizontal plane through
// it: every scan ray is horizontal.
inline double DistanceTo(const twZnvSimReference& shape, const twVec3d& p, twZnvSimSection& section)
{
  shape.Slice(p.y, section);
  double best = 1e9;
  for (const twZnvSimSection::Segment& s : section.Segments()) {
    const double dx = s.x1 - s.x0, dz = s.z1 - s.z0;
    const double length2 = dx * dx + dz * dz;
    const double t = length2 > 0 ? std::clamp(((p.x - s.x0) * dx + (p.z - s.z0) * dz) / length2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(p.x - (s.x0 + t * dx), p.z - (s.z0 + t * dz)));
  }
  return best;
}
