// The subdivision's edge-point table against an ordered map: whichever way
// its slots are laid out (after the vertex order when told the vertex
// count, scattered without it or once a fan crowds them) and however far
// past its reserve it grows, every edge entered is found under either
// vertex order with what was stored in it, and no other edge is.

#include "twEdgePointTable.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>
#include <vector>

namespace EdgePointTableTest {

using Edges = std::vector<std::pair<int, int>>;

// A strip of triangles over a grid of `columns` x `rows` vertices: each
// vertex's edges to its right, lower and lower-right neighbours, as a walk
// over the faces in index order meets them.
Edges GridEdges(int columns, int rows)
{
  Edges out;
  for (int r = 0; r + 1 < rows; ++r)
    for (int c = 0; c + 1 < columns; ++c) {
      const int v = r * columns + c;
      out.emplace_back(v, v + 1);
      out.emplace_back(v, v + columns);
      out.emplace_back(v, v + columns + 1);
    }
  return out;
}

// A fan: vertex `hub` joined to `spokes` vertices after it, and the rim.
Edges FanEdges(int hub, int spokes)
{
  Edges out;
  for (int k = 1; k <= spokes; ++k) {
    out.emplace_back(hub, hub + k);
    if (k > 1)
      out.emplace_back(hub + k - 1, hub + k);
  }
  return out;
}

void ExpectLikeMap(const Edges& edges, size_t reserveEdges, size_t reserveVertices)
{
  twEdgePointTable table;
  if (reserveEdges > 0)
    table.Reserve(reserveEdges, reserveVertices);
  std::map<std::pair<int, int>, int> reference;
  int next = 1000000;
  for (const auto& [a, b] : edges) {
    twEdgePoint& entry = table[twEdgeKey(b, a)];
    const auto key = std::minmax(a, b);
    if (reference.count(key)) {
      EXPECT_EQ(entry.point, reference[key]) << a << "-" << b << " entered twice";
      continue;
    }
    EXPECT_EQ(entry.point, -1) << "a fresh entry";
    entry.point = next;
    entry.uv[1][1] = next + 1;
    reference[key] = next;
    next += 2;
  }
  ASSERT_EQ(table.size(), reference.size());
  for (const auto& [key, point] : reference) {
    const twEdgePoint* found = table.Find(twEdgeKey(key.second, key.first));
    ASSERT_NE(found, nullptr) << key.first << "-" << key.second;
    EXPECT_EQ(found->point, point);
    EXPECT_EQ(found->uv[1][1], point + 1);
  }
  // Edges never entered: reversed grid diagonals, far vertices.
  std::mt19937 random(7u);
  for (int k = 0; k < 2000; ++k) {
    const int a = static_cast<int>(random() % 5000);
    const int b = a + 1 + static_cast<int>(random() % 5000);
    if (!reference.count({a, b})) {
      EXPECT_EQ(table.Find(twEdgeKey(a, b)), nullptr) << a << "-" << b;
    }
  }
}

TEST(EdgePointTable, FindsWhatWasEnteredWhateverTheLayout)
{
  const Edges grid = GridEdges(60, 50);
  // In vertex order, reserved exactly; scattered; too small a reserve, so
  // the table grows; no reserve at all.
  ExpectLikeMap(grid, grid.size(), 60 * 50);
  ExpectLikeMap(grid, grid.size(), 0);
  ExpectLikeMap(grid, grid.size() / 10, 60 * 50);
  ExpectLikeMap(grid, 0, 0);
  // Vertices past the count the table was told of.
  ExpectLikeMap(grid, grid.size(), 100);
}

TEST(EdgePointTable, AFanCrowdingTheVertexOrderIsStillFound)
{
  // A sphere's pole: a thousand spokes within the slots of a few
  // vertices; and a fan so large that the table gives up the vertex
  // order for scattered slots part way through.
  Edges pole = FanEdges(0, 1000);
  const Edges grid = GridEdges(40, 40);
  for (const auto& [a, b] : grid)
    pole.emplace_back(a + 1001, b + 1001);
  ExpectLikeMap(pole, pole.size(), 1001 + 40 * 40);
  const Edges hub = FanEdges(3, 60000);
  ExpectLikeMap(hub, hub.size(), 60004);
}

}  // namespace EdgePointTableTest
