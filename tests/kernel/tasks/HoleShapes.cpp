/*
 * Builds small test meshes as plain lists of points and index triples, and inspects finished
 * meshes. The generators return their shape by value; every face index is a position in the
 * shape's point list, so the order in which points are appended fixes the vertex ids that callers
 * rely on. The two inspecting functions work on a live mesh instead: one walks its hole loops to
 * find the hole at a vertex, the other tallies degenerate, repeated and over-shared geometry among
 * its used faces.
 */
#include "HoleShapes.h"

#include "twHole.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include "twPointSet.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <random>
#include <vector>

namespace hole_shapes {

std::set<Cut> Cells(int i0, int i1, int j)
{
  // An i0 above i1 gives the empty set, which cuts nothing.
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
  // Points are shared by their integer coordinates, so neighbouring sides meet in the same vertex
  // and the cube closes. The id offered to the map is the point count before the append, hence the
  // position the new point takes.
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
  // The bottom side, for example, has u = (0, 1, 0) and v = (1, 0, 0), whose cross product is (0,
  // 0, -1), out of the cube at z = 0.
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
        // On the top side u is x and v is y, so (i, j) matches a Cut directly. The corners were
        // made before this test, so a point whose faces are all cut away still exists and
        // TopVertex finds it.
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
    // The remainder closes the ring: for i = 11, b is 0 and outerB is 12.
    const int a = i, b = (i + 1) % n, outerA = n + i, outerB = n + (i + 1) % n;
    shape.faces.push_back({a, outerA, outerB});
    shape.faces.push_back({a, outerB, b});
  }
  return shape;
}

MeshShape Sliver(int corners)
{
  const int n = corners;
  // P1 and P4 sit halfway along the line; four corners give x = 1.5.
  const float middle = 0.5f * float(n - 1);
  MeshShape shape;
  for (int i = 0; i < n; ++i)
    shape.points.emplace_back(float(i), 0.0f, 0.0f);
  const float ring[6][2] = {{-1, -1}, {middle, -1}, {float(n), -1}, {float(n), 1}, {middle, 1}, {-1, 1}};
  for (const auto& p : ring)
    shape.points.emplace_back(p[0], p[1], 0.0f);
  const int first = 0, last = n - 1, p0 = n, p1 = n + 1, p2 = n + 2, p3 = n + 3, p4 = n + 4, p5 = n + 5;
  shape.faces.push_back({first, p0, p1});
  // Each short edge gets a face on its lower side only, while the long edge from first to last
  // gets one above. With two corners both would be the same edge and no hole would remain, so at
  // least three are needed.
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
      // Only cell (1, 2) takes the duplicate, id 25, where cell (2, 2) uses id 12. Both use vertex
      // 17 at (2, 3), so the crack ends there.
      const bool leftOfCrack = i == 1 && j == 2;
      const auto v = [&](int x, int y) { return x == 2 && y == 2 && leftOfCrack ? crackSide : at(x, y); };
      shape.faces.push_back({v(i, j), v(i + 1, j), v(i + 1, j + 1)});
      shape.faces.push_back({v(i, j), v(i + 1, j + 1), v(i, j + 1)});
    }
  return shape;
}

int HoleAt(twTriMesh* mesh, int vertex)
{
  // The first loop met that holds the vertex wins, which matters where holes touch.
  twTriSet* faces = mesh->GetTriSet();
  int hole = -1;
  for (faces->GetFirstHoleId(&hole); hole != faces->GetHoleEndId(); faces->GetNextHoleId(&hole))
    for (const int v : faces->GetHole(hole)->vertices)
      if (v == vertex)
        return hole;
  return 0;
}

MeshShape RaggedPieces(unsigned seed)
{
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  MeshShape shape;
  // Seed 6, for example, gives 1 + 6 % 4 = 3 pieces.
  const int pieces = 1 + static_cast<int>(seed % 4);
  for (int piece = 0; piece < pieces; ++piece) {
    // All draws come from one generator in a fixed order, so adding, dropping or moving a draw
    // changes the mesh of every seed.
    const int nx = 2 + static_cast<int>(unit(random) * 12.0f), ny = 2 + static_cast<int>(unit(random) * 12.0f);
    const float missing = unit(random) * 0.35f;
    const float phase = unit(random);
    // Turned about z by 30 degrees and about x by 20, so that no rim runs
    // along an axis.
    const float cz = 0.8660254f, sz = 0.5f, cx = 0.9396926f, sx = 0.3420201f;
    const int base = static_cast<int>(shape.points.size());
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i) {
        // Pieces start 3 apart and are at most about 1.4 wide, so they do not overlap.
        const float x = 3.0f * static_cast<float>(piece) + 0.1f * static_cast<float>(i);
        const float y = 0.1f * static_cast<float>(j);
        const float z = 0.02f * std::sin(0.7f * static_cast<float>(i) + phase) * std::cos(0.5f * static_cast<float>(j)) +
                        0.01f * unit(random);
        const float x1 = cz * x - sz * y, y1 = sz * x + cz * y;
        shape.points.emplace_back(x1, cx * y1 - sx * z, sx * y1 + cx * z);
      }
    const auto at = [&](int i, int j) { return base + j * (nx + 1) + i; };
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        // Both triangles draw a number whether kept or not. Points stay even when all their faces
        // are missing, which keeps the index formula valid.
        if (unit(random) >= missing)
          shape.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
        if (unit(random) >= missing)
          shape.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
      }
  }
  return shape;
}

MeshShape WeldedPatch()
{
  MeshShape shape;
  shape.points = {{0.0f, 0.0f, 0.0121665f}, {0.1f, 0.0f, 0.0241791f},  {0.1f, 0.1f, 0.0234677f},
                  {0.0f, 0.1f, 0.0126589f}, {0.2f, 0.1f, 0.0221182f},  {0.1f, 0.2f, 0.0174820f},
                  {0.2f, 0.2f, 0.0197732f}, {0.2f, 0.3f, 0.00331455f}, {0.3f, 0.2f, 0.00863763f},
                  {0.3f, 0.3f, 0.00151691f}, {0.3f, 0.1f, 0.0158990f}, {0.4f, 0.2f, 0.00480369f}};
  // Edge 2-4 lies in {1, 4, 2}, {2, 4, 6} and {2, 4, 8}; edge 2-6 also has three faces, {2, 4, 6},
  // {2, 6, 5} and {2, 8, 6}.
  shape.faces = {{0, 1, 2}, {0, 2, 3}, {1, 4, 2}, {3, 2, 5}, {2, 4, 6}, {2, 6, 5},   {5, 6, 7},
                 {6, 8, 9}, {6, 9, 7}, {1, 10, 4}, {2, 4, 8}, {2, 8, 6}, {4, 10, 11}, {4, 11, 8}};
  return shape;
}

FaceFaults CountFaceFaults(twTriMesh& mesh)
{
  FaceFaults faults;
  twTriSet& faces = *mesh.GetTriSet();
  twPointSet& vertices = *mesh.GetPointSetSlot(0);
  std::map<std::array<int, 3>, int> corners;
  std::map<std::pair<int, int>, int> edges;
  for (int f = 0; f < faces.GetNumElements(); ++f) {
    if (!faces.IsElementUsed(f))
      continue;
    const int* t = faces.GetFaceVertices(f);
    const twVec3f a = *vertices.GetPoint(t[0]), b = *vertices.GetPoint(t[1]), c = *vertices.GetPoint(t[2]);
    // On one line: the height over the longest side is below a millionth
    // of it, or below the float steps of the coordinates.
    const double longest = std::max({(b - a).Length(), (c - b).Length(), (a - c).Length()});
    // The cross product's length is twice the area, so dividing by the longest side gives the
    // height over it.
    const double height = longest > 0.0 ? twVec3d(b - a).Cross(twVec3d(c - a)).Length() / longest : 0.0;
    const double magnitude = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z), std::fabs(b.x), std::fabs(b.y),
                                       std::fabs(b.z), std::fabs(c.x), std::fabs(c.y), std::fabs(c.z)});
    // The last bound is eight float epsilons of the largest coordinate: at magnitude 4 it is about
    // 3.8e-6.
    if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2] || !(longest > 0.0) || height <= 1e-6 * longest ||
        height <= 8.0 * 1.1920928955078125e-7 * magnitude)
      ++faults.flat;
    // Sorted corners make two faces match whatever their winding or starting corner. Counting at
    // exactly 2 reports each corner set once, even if a third copy follows.
    std::array<int, 3> key = {t[0], t[1], t[2]};
    std::sort(key.begin(), key.end());
    if (++corners[key] == 2)
      ++faults.doubled;
    for (int k = 0; k < 3; ++k) {
      const int u = std::min(t[k], t[(k + 1) % 3]), v = std::max(t[k], t[(k + 1) % 3]);
      // An edge is counted when its third face arrives, so a fourth adds nothing. Repeated corners
      // give no edge.
      if (u != v && ++edges[{u, v}] == 3)
        ++faults.overfullEdges;
    }
  }
  return faults;
}

}  // namespace hole_shapes
