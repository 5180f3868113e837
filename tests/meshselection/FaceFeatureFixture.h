#pragma once
// Small meshes for the face feature selection tests and a host that puts
// them into the real mesh manager: visible, selectable, topology and
// normals built, as a scan or an import leaves them.

#include "MeshFixture.h"
#include "TaskHost.h"
#include "twSurfaceMgr.h"
#include "twTaskDataMeshFaceFeatureSelect.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <cmath>
#include <set>
#include <vector>

namespace FaceFeature {

inline constexpr int kTask = 0x2003;

// Appends a shape's points and faces to another, its vertices renumbered.
inline void Append(MeshShape& to, const MeshShape& part, twVec3f offset = {0, 0, 0})
{
  const int base = static_cast<int>(to.points.size());
  for (const auto& p : part.points)
    to.points.emplace_back(p.x + offset.x, p.y + offset.y, p.z + offset.z);
  for (const auto& f : part.faces)
    to.faces.push_back({f[0] + base, f[1] + base, f[2] + base});
}

// A strip of `count` triangles along x, one piece.
inline MeshShape Strip(int count)
{
  MeshShape strip;
  const int columns = count / 2 + 2;
  for (int x = 0; x < columns; ++x) {
    strip.points.emplace_back(float(x), 0.0f, 0.0f);
    strip.points.emplace_back(float(x), 1.0f, 0.0f);
  }
  for (int i = 0; i < count; ++i) {
    const int x = i / 2;
    const int a = 2 * x, b = a + 2, c = a + 1, d = a + 3;
    // Each face shares an edge with the one before.
    if (i % 2 == 0)
      strip.faces.push_back({a, d, c});
    else
      strip.faces.push_back({a, b, d});
  }
  return strip;
}

// A grid whose columns right of x = n / 2 rise at 60 degrees: the edges
// on that line carry a 60 degree crease.
inline MeshShape Crease(int n)
{
  MeshShape grid = MeshShapes::Grid(n);
  const float fold = float(n / 2);
  for (auto& p : grid.points)
    if (p.x > fold) {
      const float run = p.x - fold;
      p.x = fold + run * 0.5f;
      p.z = run * std::sqrt(3.0f) * 0.5f;
    }
  return grid;
}

// Separate named triangles: equilateral, a 5 degree sliver, a 150 degree
// blunt one, one of aspect 10, one with a zero-length edge.
enum Named { kEquilateral, kSliver, kBlunt, kLong, kCollapsed };
inline MeshShape NamedTriangles()
{
  MeshShape shape;
  const double deg = 0.017453292519943295;
  const auto add = [&](twVec3f a, twVec3f b, twVec3f c) {
    const int base = static_cast<int>(shape.points.size());
    shape.points.insert(shape.points.end(), {a, b, c});
    shape.faces.push_back({base, base + 1, base + 2});
  };
  add({0, 0, 0}, {1, 0, 0}, {0.5f, float(std::sqrt(3.0) / 2), 0});
  // Isosceles with a 5 degree apex: angles 5, 87.5, 87.5.
  add({10, 0, 0}, {10 + float(std::cos(2.5 * deg)) * 4, float(std::sin(2.5 * deg)) * 4, 0},
      {10 + float(std::cos(2.5 * deg)) * 4, -float(std::sin(2.5 * deg)) * 4, 0});
  // Apex 150: angles 150, 15, 15.
  add({20, 0, 0}, {20 + 2 * float(std::cos(15 * deg)), 2 * float(std::sin(15 * deg)), 0},
      {20 - 2 * float(std::cos(15 * deg)), 2 * float(std::sin(15 * deg)), 0});
  // Right triangle 10 x 1: longest/shortest a little over 10, angles 90, 84.3, 5.7.
  add({30, 0, 0}, {40, 0, 0}, {30, 1, 0});
  add({50, 0, 0}, {50, 0, 0}, {51, 1, 0});
  return shape;
}

// A 40 x 40 height field rising from z 0 to 1 along x, with one vertex
// lifted to z 100 (under 0.1 % of the vertices).
inline MeshShape SpikedField()
{
  MeshShape grid = MeshShapes::Grid(40);
  for (auto& p : grid.points)
    p.z = p.x / 40.0f;
  grid.points[20 * 41 + 20].z = 100.0f;
  return grid;
}

// Faces touching a vertex the test picks.
template <class Pick>
std::set<int> FacesAround(const MeshShape& shape, Pick pick)
{
  std::set<int> out;
  for (int f = 0; f < int(shape.faces.size()); ++f)
    for (const int v : shape.faces[f])
      if (pick(v)) {
        out.insert(f);
        break;
      }
  return out;
}

class Host : public TaskHost {
public:
  Host() : TaskHost(64, 64, {TW_MESH_SELECTION_PLUGIN}) {}

  twTriMesh* Add(int index, const MeshShape& shape, bool quads = false)
  {
    twTriMesh* mesh = shape.AddTo(*Meshes(), index);
    if (mesh && quads)
      for (int f = 0; f + 1 < int(shape.faces.size()); f += 2)
        mesh->GetTriSet()->SetQuadPartners(f, f + 1);
    return mesh;
  }

  // Runs the task with a fresh record; the answer of the run.
  bool Select(int mode, float threshold, int scope = 0, float threshold2 = 0.0f, int meshIndex = 0,
              int kind = 0x12000000)
  {
    auto* record = dynamic_cast<twTaskDataMeshFaceFeatureSelect*>(NewRecord(kTask));
    if (!record)
      return false;
    record->opCode = scope;
    record->selectionMode = mode;
    record->threshold = threshold;
    record->threshold2 = threshold2;
    record->meshIndex = meshIndex;
    record->targetKind = kind;
    const bool ok = Run(kTask, record);
    record->Release();
    return ok;
  }

  static std::set<int> Selected(twTriMesh* mesh)
  {
    const twElementSet* s = mesh->GetTriSet()->GetSelectedElements();
    return s ? s->ToStdSet() : std::set<int>{};
  }
};

}  // namespace FaceFeature
