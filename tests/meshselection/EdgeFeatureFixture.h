#pragma once
// Quad meshes for the edge feature selection tests: each quad written as
// two counter-clockwise triangles over its diagonal q0-q2 and paired by
// the mesh, on the kernel's task host with the mesh selection module.

#include "MeshFixture.h"
#include "TaskHost.h"
#include "twEdgeKey.h"
#include "twSurfaceMgr.h"
#include "twTaskDataMeshEdgeFeatureSelect.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <array>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

struct EdgeFeatureShape {
  std::vector<twVec3f> points;
  std::vector<std::array<int, 4>> quads;
};

// Edges as unordered pairs: the selection may hold either order.
using EdgeFeatureEdges = std::set<twEdgeKey>;

inline EdgeFeatureEdges EdgeFeatureUndirected(twTriMesh* mesh)
{
  std::set<twEdgeKey> raw;
  mesh->GetSelectedEdges(raw);
  EdgeFeatureEdges out;
  for (const twEdgeKey& e : raw)
    out.insert(twEdgeKey(e.lo, e.hi));
  return out;
}

// A grid of n x n quads in the plane z = 0; vertex (i, j) is j * (n + 1) + i.
inline EdgeFeatureShape EdgeFeatureGrid(int n)
{
  EdgeFeatureShape grid;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      grid.points.emplace_back(float(i), float(j), 0.0f);
  auto v = [n](int i, int j) { return j * (n + 1) + i; };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      grid.quads.push_back({v(i, j), v(i + 1, j), v(i + 1, j + 1), v(i, j + 1)});
  return grid;
}

// A tube of `around` x `rows` quads, open at both ends; vertex (i, j) is
// j * around + i, i counting around the axis.
inline EdgeFeatureShape EdgeFeatureCylinder(int around, int rows)
{
  EdgeFeatureShape tube;
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i < around; ++i) {
      const double a = 2.0 * M_PI * i / around;
      tube.points.emplace_back(float(std::cos(a)), float(std::sin(a)), float(j));
    }
  auto v = [around](int i, int j) { return j * around + (i % around); };
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < around; ++i)
      tube.quads.push_back({v(i, j), v(i + 1, j), v(i + 1, j + 1), v(i, j + 1)});
  return tube;
}

// A disk of quads whose centre has five quads around it: vertex 0 the
// centre, then per sector k (of 5) in blocks of six: r (spoke end), s
// (between two spokes), t (beyond r), m, w, n (the outer ring).  Every
// vertex but the centre and the outer ring has four edges.
struct EdgeFeatureStar {
  static int R(int k) { return 1 + 6 * (k % 5); }
  static int S(int k) { return 2 + 6 * (k % 5); }
  static int T(int k) { return 3 + 6 * (k % 5); }
  static int M(int k) { return 4 + 6 * (k % 5); }
  static int W(int k) { return 5 + 6 * (k % 5); }
  static int N(int k) { return 6 + 6 * (k % 5); }

  static EdgeFeatureShape Shape()
  {
    EdgeFeatureShape star;
    star.points.emplace_back(0.0f, 0.0f, 0.0f);
    auto at = [](double degrees, double radius) {
      const double a = degrees * M_PI / 180.0;
      return twVec3f(float(radius * std::cos(a)), float(radius * std::sin(a)), 0.0f);
    };
    for (int k = 0; k < 5; ++k) {
      const double base = 72.0 * k;
      star.points.push_back(at(base, 1.0));          // r
      star.points.push_back(at(base + 36.0, 1.4));   // s
      star.points.push_back(at(base, 2.0));          // t
      star.points.push_back(at(base + 18.0, 2.2));   // m
      star.points.push_back(at(base + 36.0, 2.6));   // w
      star.points.push_back(at(base + 54.0, 2.2));   // n
    }
    for (int k = 0; k < 5; ++k) {
      star.quads.push_back({0, R(k), S(k), R(k + 1)});
      star.quads.push_back({R(k), T(k), M(k), S(k)});
      star.quads.push_back({S(k), M(k), W(k), N(k)});
      star.quads.push_back({S(k), N(k), T(k + 1), R(k + 1)});
    }
    return star;
  }
};

class EdgeFeatureHost : public TaskHost {
public:
  EdgeFeatureHost() : TaskHost(64, 64, {TW_MESH_SELECTION_PLUGIN}) {}

  // The mesh at `index`, quads paired unless `paired` is false.
  twTriMesh* AddMesh(int index, const EdgeFeatureShape& shape, bool paired = true)
  {
    MeshShape triangles;
    triangles.points = shape.points;
    for (std::array<int, 4> q : shape.quads) {
      const twVec3f& a = shape.points[q[0]];
      const twVec3f& b = shape.points[q[1]];
      const twVec3f& c = shape.points[q[2]];
      // Seen from the outside of the tube or from +z on the plane.
      const twVec3f e1(b.x - a.x, b.y - a.y, b.z - a.z);
      const twVec3f e2(c.x - a.x, c.y - a.y, c.z - a.z);
      const twVec3f normal(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
      const twVec3f out = std::fabs(a.z - c.z) > 0.5f || std::fabs(a.z - b.z) > 0.5f
                              ? twVec3f(a.x + c.x, a.y + c.y, 0.0f)
                              : twVec3f(0.0f, 0.0f, 1.0f);
      if (normal.x * out.x + normal.y * out.y + normal.z * out.z < 0.0f)
        std::swap(q[1], q[3]);
      triangles.faces.push_back({q[0], q[1], q[2]});
      triangles.faces.push_back({q[0], q[2], q[3]});
    }
    twTriMesh* mesh = Meshes()->CreateMesh(index, 0x12000000, nullptr, nullptr);
    if (!mesh)
      return nullptr;
    triangles.WriteTo(*mesh->GetPointSetSlot(0), *mesh->GetTriSet());
    mesh->BuildTopology(1, 0, 100);
    if (paired)
      for (size_t f = 0; f + 1 < triangles.faces.size(); f += 2)
        mesh->MakeQuad(int(f), int(f + 1));
    mesh->UpdateNormals(false, false, false);
    mesh->ResetBoundingBox();
    mesh->SetFlag0(true, false);
    mesh->SetVisible(true, false);
    return mesh;
  }

  // Runs the task with the given fields; the record's path comes back in `path`.
  bool Select(int action, int method, int meshIndex = 0, int v0 = 0, int v1 = 0, int maxSteps = int(0x8FFFFFFFu),
              std::vector<int32_t>* path = nullptr)
  {
    auto* record = static_cast<twTaskDataMeshEdgeFeatureSelect*>(NewRecord(0x2004));
    if (!record)
      return false;
    record->opCode = action;
    record->method = method;
    record->meshIndex = meshIndex;
    record->startV0 = v0;
    record->startV1 = v1;
    record->maxSteps = maxSteps;
    if (path)
      record->pathVertices = *path;
    const bool ok = Run(0x2004, record);
    if (path)
      *path = record->pathVertices;
    record->Release();
    return ok;
  }
};
