// Edge rings and loops of the edge feature selection task on quad meshes,
// run through the kernel's task manager from the built module.

#include "EdgeFeatureFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kGrid = 6;
int G(int i, int j) { return j * (kGrid + 1) + i; }

// Every edge of row j between columns i and i + 1, for i in [from, to).
EdgeFeatureEdges RowEdges(int j, int from = 0, int to = kGrid)
{
  EdgeFeatureEdges out;
  for (int i = from; i < to; ++i)
    out.insert(twEdgeKey(G(i, j), G(i + 1, j)));
  return out;
}

// The horizontal edge of column i in every row.
EdgeFeatureEdges Column(int i)
{
  EdgeFeatureEdges out;
  for (int j = 0; j <= kGrid; ++j)
    out.insert(twEdgeKey(G(i, j), G(i + 1, j)));
  return out;
}

EdgeFeatureEdges Join(EdgeFeatureEdges a, const EdgeFeatureEdges& b)
{
  a.insert(b.begin(), b.end());
  return a;
}

struct GridCase {
  std::string name;
  int action;
  int method;
  std::pair<int, int> edge;  // selected before the run (methods 2-5) or the start edge (6-8)
  int maxSteps;
  EdgeFeatureEdges expected;
};

}  // namespace

TEST(EdgeFeatureSelect, GridRingsAndLoopsStopAtTheBoundary)
{
  const int kDefault = int(0x8FFFFFFFu);
  const std::vector<GridCase> cases = {
      {"ring 2 from an interior edge", 0, 2, {G(2, 3), G(3, 3)}, kDefault, Column(2)},
      {"ring 4 from the edge given backwards", 0, 4, {G(3, 3), G(2, 3)}, kDefault, Column(2)},
      {"ring 2 from a boundary edge", 0, 2, {G(4, 0), G(5, 0)}, kDefault, Column(4)},
      {"loop 3 through an interior row", 0, 3, {G(2, 3), G(3, 3)}, kDefault, RowEdges(3)},
      {"loop 3 from a boundary edge stays put", 0, 3, {G(2, 0), G(3, 0)}, kDefault, RowEdges(0, 2, 3)},
      {"loop 5 with the default limit walks nothing", 0, 5, {G(2, 3), G(3, 3)}, kDefault, RowEdges(3, 2, 3)},
      {"loop 5 with limit 0 takes one pass", 0, 5, {G(2, 3), G(3, 3)}, 0, RowEdges(3, 1, 4)},
      {"loop 5 with a large limit is loop 3", 0, 5, {G(2, 3), G(3, 3)}, 100, RowEdges(3)},
      {"ring 6 from the start edge", 0, 6, {G(2, 3), G(3, 3)}, kDefault, Column(2)},
      {"ring 6 from a boundary start edge", 1, 6, {G(5, 6), G(4, 6)}, kDefault, Column(4)},
      {"loop 7 from the start edge", 1, 7, {G(2, 3), G(3, 3)}, kDefault, RowEdges(3)},
      {"loop 7 from a boundary start edge", 0, 7, {G(2, 6), G(3, 6)}, kDefault, RowEdges(6, 2, 3)},
      {"path 8 runs to the boundary", 0, 8, {G(2, 3), G(1, 3)}, 100, RowEdges(3, 1, 6)},
  };
  for (const GridCase& c : cases) {
    SCOPED_TRACE(c.name);
    EdgeFeatureHost host;
    ASSERT_TRUE(host.Started());
    twTriMesh* mesh = host.AddMesh(0, EdgeFeatureGrid(kGrid));
    ASSERT_NE(mesh, nullptr);
    if (c.method <= 5)
      mesh->AddSelectedEdge(c.edge.first, c.edge.second);
    EXPECT_TRUE(host.Select(c.action, c.method, 0, c.edge.first, c.edge.second, c.maxSteps));
    EXPECT_EQ(EdgeFeatureUndirected(mesh), c.expected);
    // An edge met from its other end is not added a second time, reversed.
    std::set<twEdgeKey> raw;
    mesh->GetSelectedEdges(raw);
    EXPECT_EQ(raw.size(), c.expected.size());
  }
}

TEST(EdgeFeatureSelect, RingsAndLoopsCloseAroundACylinder)
{
  constexpr int kAround = 8;
  auto v = [](int i, int j) { return j * kAround + (i % kAround); };
  EdgeFeatureEdges ring;  // the edges along the axis between rings 0 and 1
  EdgeFeatureEdges loop;  // the edges around the axis at ring 1
  for (int i = 0; i < kAround; ++i) {
    ring.insert(twEdgeKey(v(i, 0), v(i, 1)));
    loop.insert(twEdgeKey(v(i, 1), v(i + 1, 1)));
  }
  {
    EdgeFeatureHost host;
    twTriMesh* tube = host.AddMesh(0, EdgeFeatureCylinder(kAround, 3));
    ASSERT_NE(tube, nullptr);
    tube->AddSelectedEdge(v(3, 1), v(3, 0));
    tube->AddSelectedEdge(v(5, 1), v(6, 1));
    EXPECT_TRUE(host.Select(0, 2));
    EdgeFeatureEdges across;  // the ring of the second edge runs along the axis
    for (int j = 0; j <= 3; ++j)
      across.insert(twEdgeKey(v(5, j), v(6, j)));
    EXPECT_EQ(EdgeFeatureUndirected(tube), Join(ring, across));
    EXPECT_TRUE(host.Select(1, 7, 0, v(5, 1), v(6, 1)));
    EXPECT_EQ(EdgeFeatureUndirected(tube), loop);
  }
  {
    // The path goes round once from startV0, away from startV1, and ends
    // back beside the start edge.
    EdgeFeatureHost host;
    twTriMesh* tube = host.AddMesh(0, EdgeFeatureCylinder(kAround, 3));
    std::vector<int32_t> path;
    EXPECT_TRUE(host.Select(0, 8, 0, v(1, 1), v(0, 1), 1000, &path));
    EXPECT_EQ(EdgeFeatureUndirected(tube), loop);
    std::vector<int32_t> expected;
    for (int i = 1; i <= kAround; ++i)
      expected.push_back(v(i, 1));
    EXPECT_EQ(path, expected);
  }
}

TEST(EdgeFeatureSelect, LoopsStopAtAFiveQuadVertex)
{
  using S = EdgeFeatureStar;
  EdgeFeatureHost host;
  twTriMesh* star = host.AddMesh(0, S::Shape());
  ASSERT_NE(star, nullptr);
  // Through the regular vertices s0, r0 and s4 the loop runs on until it
  // meets the rim.
  star->AddSelectedEdge(S::R(0), S::S(0));
  EXPECT_TRUE(host.Select(0, 3));
  EXPECT_EQ(EdgeFeatureUndirected(star), (EdgeFeatureEdges{twEdgeKey(S::R(0), S::S(0)), twEdgeKey(S::S(0), S::N(0)),
                                                           twEdgeKey(S::R(0), S::S(4)), twEdgeKey(S::S(4), S::M(4))}));

  // A spoke's loop stops at the centre, where five edges meet.

  EXPECT_TRUE(host.Select(1, 7, 0, 0, S::R(2)));
  EXPECT_EQ(EdgeFeatureUndirected(star), (EdgeFeatureEdges{twEdgeKey(0, S::R(2)), twEdgeKey(S::R(2), S::T(2))}));

  std::vector<int32_t> path;
  EXPECT_TRUE(host.Select(1, 8, 0, S::R(3), 0, 100, &path));
  EXPECT_EQ(path, (std::vector<int32_t>{S::R(3), S::T(3)}));
  path.clear();
  EXPECT_TRUE(host.Select(1, 8, 0, 0, S::R(3), 100, &path));
  EXPECT_EQ(path, (std::vector<int32_t>{0}));
  EXPECT_EQ(EdgeFeatureUndirected(star), (EdgeFeatureEdges{twEdgeKey(0, S::R(3))}));
}

TEST(EdgeFeatureSelect, UnpairedTrianglesGiveNothingNew)
{
  for (int method : {2, 3, 4, 6, 7}) {
    SCOPED_TRACE(method);
    EdgeFeatureHost host;
    twTriMesh* mesh = host.AddMesh(0, EdgeFeatureGrid(kGrid), false);
    ASSERT_NE(mesh, nullptr);
    mesh->AddSelectedEdge(G(2, 3), G(3, 3));
    EXPECT_TRUE(host.Select(0, method, 0, G(2, 3), G(3, 3)));
    EXPECT_EQ(EdgeFeatureUndirected(mesh), RowEdges(3, 2, 3));
  }
}

TEST(EdgeFeatureSelect, PathWithThreeStepsRecordsFourVertices)
{
  EdgeFeatureHost host;
  twTriMesh* mesh = host.AddMesh(0, EdgeFeatureGrid(kGrid));
  ASSERT_NE(mesh, nullptr);
  std::vector<int32_t> path{42};
  EXPECT_TRUE(host.Select(0, 8, 0, G(2, 3), G(1, 3), 3, &path));
  EXPECT_EQ(path, (std::vector<int32_t>{G(2, 3), G(3, 3), G(4, 3), G(5, 3)}));
  EXPECT_EQ(EdgeFeatureUndirected(mesh), RowEdges(3, 1, 5));

  // A limit that is not positive still takes one step.
  mesh->ClearSelectedEdges();
  EXPECT_TRUE(host.Select(0, 8, 0, G(3, 2), G(3, 1), 0, &path));
  EXPECT_EQ(path, (std::vector<int32_t>{G(3, 2), G(3, 3)}));
  EXPECT_EQ(EdgeFeatureUndirected(mesh), (EdgeFeatureEdges{twEdgeKey(G(3, 1), G(3, 2)), twEdgeKey(G(3, 2), G(3, 3))}));
}

TEST(EdgeFeatureSelect, DeselectingALoopRemovesEitherOrder)
{
  EdgeFeatureHost host;
  twTriMesh* mesh = host.AddMesh(0, EdgeFeatureGrid(kGrid));
  ASSERT_NE(mesh, nullptr);
  for (int i = 0; i < kGrid; ++i)
    mesh->AddSelectedEdge(G(i, 3), G(i + 1, 3));
  mesh->AddSelectedEdge(G(5, 3), G(4, 3));  // the same edge once more, reversed
  mesh->AddSelectedEdge(G(2, 2), G(3, 2));
  EXPECT_TRUE(host.Select(2, 7, 0, G(3, 3), G(2, 3)));
  std::set<twEdgeKey> raw;
  mesh->GetSelectedEdges(raw);
  EXPECT_EQ(raw, (std::set<twEdgeKey>{twEdgeKey::AsGiven(G(2, 2), G(3, 2))}));

  // Deselecting a ring, and methods from the selection always select.
  mesh->ClearSelectedEdges();
  for (int j = 0; j <= kGrid; ++j)
    mesh->AddSelectedEdge(G(1, j), G(2, j));
  EXPECT_TRUE(host.Select(2, 6, 0, G(1, 4), G(2, 4)));
  EXPECT_TRUE(EdgeFeatureUndirected(mesh).empty());
  mesh->AddSelectedEdge(G(1, 4), G(2, 4));
  EXPECT_TRUE(host.Select(2, 2));
  EXPECT_EQ(EdgeFeatureUndirected(mesh), Column(1));
}

TEST(EdgeFeatureSelect, ClearingTouchesOnlyEdgeSelections)
{
  EdgeFeatureHost host;
  twTriMesh* first = host.AddMesh(0, EdgeFeatureGrid(kGrid));
  twTriMesh* second = host.AddMesh(1, EdgeFeatureCylinder(6, 2));
  ASSERT_TRUE(first && second);
  first->AddSelectedEdge(G(0, 0), G(1, 0));
  second->AddSelectedEdge(1, 7);
  first->GetTriSet()->SelectElement(3, true);
  EXPECT_TRUE(host.Select(4, 3));  // the method does not matter
  EXPECT_TRUE(EdgeFeatureUndirected(first).empty());
  EXPECT_TRUE(EdgeFeatureUndirected(second).empty());
  EXPECT_TRUE(first->GetTriSet()->IsElementSelected(3));

  // Action 1 clears even when its method has no rule; action 3 does nothing.
  first->AddSelectedEdge(G(0, 0), G(1, 0));
  EXPECT_TRUE(host.Select(3, 2));
  EXPECT_EQ(EdgeFeatureUndirected(first), RowEdges(0, 0, 1));
  for (int method : {0, 1, 9, -1}) {
    first->AddSelectedEdge(G(0, 0), G(1, 0));
    second->AddSelectedEdge(1, 7);
    EXPECT_TRUE(host.Select(1, method)) << method;
    EXPECT_TRUE(EdgeFeatureUndirected(first).empty()) << method;
    EXPECT_TRUE(EdgeFeatureUndirected(second).empty()) << method;
  }
}

TEST(EdgeFeatureSelect, AStartEdgeThatIsNoEdgeSelectsNothing)
{
  struct Start {
    int meshIndex, v0, v1;
  };
  const std::vector<Start> starts = {
      {0, G(0, 0), G(2, 2)},  // two vertices of the mesh, no edge between them
      {0, G(0, 0), G(1, 1)},  // a quad's diagonal is an edge of the mesh, see below
      {0, G(3, 3), G(3, 3)},
      {0, -1, G(0, 0)},
      {0, G(0, 0), 100000},
      {5, G(2, 3), G(3, 3)},  // no such mesh
  };
  for (size_t s = 0; s < starts.size(); ++s)
    for (int method : {6, 7, 8}) {
      SCOPED_TRACE(std::to_string(s) + " method " + std::to_string(method));
      EdgeFeatureHost host;
      twTriMesh* mesh = host.AddMesh(0, EdgeFeatureGrid(kGrid));
      ASSERT_NE(mesh, nullptr);
      mesh->AddSelectedEdge(G(5, 5), G(6, 5));
      std::vector<int32_t> path{7, 8};
      const Start& start = starts[s];
      const bool ok = host.Select(0, method, start.meshIndex, start.v0, start.v1, 10, &path);
      if (s == 1) {
        // The diagonal exists, but nothing runs along or across it.
        EXPECT_TRUE(ok);
        EXPECT_EQ(EdgeFeatureUndirected(mesh),
                  (EdgeFeatureEdges{twEdgeKey(G(5, 5), G(6, 5)), twEdgeKey(G(0, 0), G(1, 1))}));
        continue;
      }
      EXPECT_FALSE(ok);
      EXPECT_EQ(EdgeFeatureUndirected(mesh), (EdgeFeatureEdges{twEdgeKey(G(5, 5), G(6, 5))}));
      if (method == 8)
        EXPECT_TRUE(path.empty());
      else
        EXPECT_EQ(path, (std::vector<int32_t>{7, 8}));
    }
}

TEST(EdgeFeatureSelect, ARecordOfAnotherTaskIsRefused)
{
  EdgeFeatureHost host;
  twTriMesh* mesh = host.AddMesh(0, EdgeFeatureGrid(kGrid));
  ASSERT_NE(mesh, nullptr);
  mesh->AddSelectedEdge(G(0, 0), G(1, 0));
  twTaskData* foreign = host.NewRecord(0x2003);
  ASSERT_NE(foreign, nullptr);
  foreign->opCode = 4;  // would clear, read as an edge request
  EXPECT_FALSE(host.Run(0x2004, foreign));
  foreign->Release();
  EXPECT_EQ(EdgeFeatureUndirected(mesh), RowEdges(0, 0, 1));
}
