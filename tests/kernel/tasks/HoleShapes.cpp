#include "HoleShapes.h"

#include "twHole.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace hole_shapes {

std::set<Cut> Cells(int i0, int i1, int j)
{
  std::set<Cut> cells;
  for (int i = i0; i <= i1; ++i) {
    cells.insert({i, j, 0});
    cells.insert({i, j, 1});
  }
  return cells;
}

CutCube MakeCutCube(int k, const std::set<Cut>& cuts)
{
  CutCube cube;
  cube.k = k;
  const auto vertex = [&cube](const std::array<int, 3>& p) {
    const auto [found, added] = cube.index.try_emplace(p, static_cast<int>(cube.shape.points.size()));
    if (added)
      cube.shape.points.emplace_back(float(p[0]), float(p[1]), float(p[2]));
    return found->second;
  };
  // Each side by its origin and its axes u, v with u x v pointing out.
  struct Side {
    std::array<int, 3> origin, u, v;
    bool top;
  };
  const Side sides[] = {
      {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, false}, {{0, 0, k}, {1, 0, 0}, {0, 1, 0}, true},
      {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, false}, {{0, k, 0}, {0, 0, 1}, {1, 0, 0}, false},
      {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, false}, {{k, 0, 0}, {0, 1, 0}, {0, 0, 1}, false},
  };
  for (const Side& s : sides)
    for (int j = 0; j < k; ++j)
      for (int i = 0; i < k; ++i) {
        const auto at = [&](int a, int b) {
          return vertex({s.origin[0] + a * s.u[0] + b * s.v[0], s.origin[1] + a * s.u[1] + b * s.v[1],
                         s.origin[2] + a * s.u[2] + b * s.v[2]});
        };
        const int a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
        if (!(s.top && cuts.count({i, j, 0})))
          cube.shape.faces.push_back({a, b, c});
        if (!(s.top && cuts.count({i, j, 1})))
          cube.shape.faces.push_back({a, c, d});
      }
  return cube;
}

MeshShape Annulus()
{
  constexpr int n = 12;
  MeshShape shape;
  for (const float radius : {1.0f, 2.0f})
    for (int i = 0; i < n; ++i) {
      const double angle = 2.0 * std::numbers::pi * i / n;
      shape.points.emplace_back(radius * float(std::cos(angle)), radius * float(std::sin(angle)), 0.0f);
    }
  for (int i = 0; i < n; ++i) {
    const int a = i, b = (i + 1) % n, outerA = n + i, outerB = n + (i + 1) % n;
    shape.faces.push_back({a, outerA, outerB});
    shape.faces.push_back({a, outerB, b});
  }
  return shape;
}

MeshShape Sliver(int corners)
{
  const int n = corners;
  const float middle = 0.5f * float(n - 1);
  MeshShape shape;
  for (int i = 0; i < n; ++i)
    shape.points.emplace_back(float(i), 0.0f, 0.0f);
  const float ring[6][2] = {{-1, -1}, {middle, -1}, {float(n), -1}, {float(n), 1}, {middle, 1}, {-1, 1}};
  for (const auto& p : ring)
    shape.points.emplace_back(p[0], p[1], 0.0f);
  const int first = 0, last = n - 1, p0 = n, p1 = n + 1, p2 = n + 2, p3 = n + 3, p4 = n + 4, p5 = n + 5;
  shape.faces.push_back({first, p0, p1});
  for (int i = 0; i + 1 < n; ++i)
    shape.faces.push_back({i, p1, i + 1});
  for (const std::array<int, 3>& t : std::vector<std::array<int, 3>>{
           {last, p1, p2}, {last, p2, p3}, {last, p3, p4}, {first, last, p4}, {first, p4, p5}, {first, p5, p0}})
    shape.faces.push_back(t);
  return shape;
}

MeshShape CrackedGrid()
{
  constexpr int n = 4;
  MeshShape shape;
  const auto at = [](int i, int j) { return j * (n + 1) + i; };
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      shape.points.emplace_back(float(i), float(j), 0.0f);
  const int crackSide = static_cast<int>(shape.points.size());
  shape.points.emplace_back(2.0f, 2.0f, 0.0f);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      if (i == 1 && j == 1)
        continue;
      const bool leftOfCrack = i == 1 && j == 2;
      const auto v = [&](int x, int y) { return x == 2 && y == 2 && leftOfCrack ? crackSide : at(x, y); };
      shape.faces.push_back({v(i, j), v(i + 1, j), v(i + 1, j + 1)});
      shape.faces.push_back({v(i, j), v(i + 1, j + 1), v(i, j + 1)});
    }
  return shape;
}

int HoleAt(twTriMesh* mesh, int vertex)
{
  twTriSet* faces = mesh->GetTriSet();
  int hole = -1;
  for (faces->GetFirstHoleId(&hole); hole != faces->GetHoleEndId(); faces->GetNextHoleId(&hole))
    for (const int v : faces->GetHole(hole)->vertices)
      if (v == vertex)
        return hole;
  return 0;
}

}  // namespace hole_shapes
