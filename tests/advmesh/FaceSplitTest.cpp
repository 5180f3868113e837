// The face split's cases on hand-built quads and triangles: points are put
// on chosen edges by the task's edge functor (through the selected-edge
// walk), the faces split by theSplitFaceFunc over every face, and the
// result must keep the topology, the faces' turn, and quad pairs that
// share their edge from corner 2 to corner 0.

#include "MeshTaskHelpers.h"
#include "SubdivideFixture.h"
#include "theInsertPointAndPerFaceTextureOnEdgeFunc.h"
#include "theSplitFaceFunc.h"

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace FaceSplitTestDetail {

using namespace Subdivide;
using Edge = std::pair<int, int>;

// Points on the edges, then the split over every face; answers what the
// split printed.
std::string SplitAt(twTriMesh* mesh, const std::vector<Edge>& edges, bool smooth = false)
{
  twEdgePointTable table;
  for (const auto& [a, b] : edges)
    mesh->AddSelectedEdge(a, b);
  theInsertPointAndPerFaceTextureOnEdgeFunc insert(&table, {});
  mesh->ForEachEdge(&insert, 10, 0, 0x12000000, nullptr, 1);
  mesh->ClearSelectedEdges();
  theSplitFaceFunc split(&table, smooth);
  ::testing::internal::CaptureStdout();
  mesh->ForEachFace(&split, 4, 0, 0x12000000, nullptr, 1);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  mesh->BuildTopology(0, 0, 0);
  return printed;
}

// Every row of the quad table on the unit quad A = (0, 1, 2), B = (2, 3,
// 0): outer edges e0 = (0, 1), e1 = (1, 2), e2 = (2, 3), e3 = (3, 0), the
// diagonal (2, 0).  Rows that need the diagonal's point and lack it split
// the two triangles on their own.
TEST(FaceSplit, QuadRows)
{
  struct Row {
    const char* name;
    std::vector<Edge> edges;
    int faces, pairs, extra;
  };
  const Edge e0{0, 1}, e1{1, 2}, e2{2, 3}, e3{3, 0}, d{2, 0};
  const Row rows[] = {
      {"none", {}, 2, 1, 0},
      {"diagonal only: its point is deleted", {d}, 2, 1, 1},
      {"P0", {e0, d}, 3, 1, 1},
      {"P1", {e1, d}, 3, 1, 1},
      {"P2", {e2, d}, 3, 1, 1},
      {"P3", {e3}, 3, 1, 0},
      {"P0 P2", {e0, e2, d}, 4, 2, 1},
      {"P1 P3", {e1, e3}, 4, 2, 0},
      {"P0 P1", {e0, e1, d}, 6, 3, 0},
      {"P2 P3", {e2, e3, d}, 6, 3, 0},
      {"P0 P3", {e0, e3, d}, 6, 3, 0},
      {"P1 P2", {e1, e2, d}, 6, 3, 0},
      {"no P0", {e1, e2, e3, d}, 5, 2, 1},
      {"no P1", {e0, e2, e3, d}, 5, 2, 1},
      {"no P2", {e0, e1, e3, d}, 5, 2, 1},
      {"no P3", {e0, e1, e2}, 5, 2, 0},
      {"all", {e0, e1, e2, e3, d}, 8, 4, 0},
      // Without the diagonal's point: each triangle splits by itself.
      {"P0 P1 without D", {e0, e1}, 4, 1, 0},
      {"P0 P3 without D", {e0, e3}, 4, 2, 0},
      {"all without D", {e0, e1, e2, e3}, 6, 2, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Host host;
    twTriMesh* mesh = host.AddMesh(1, UnitQuad());
    PairFaces(mesh, 1, 0);
    const std::string printed = SplitAt(mesh, row.edges);
    EXPECT_EQ(LiveFaceCount(mesh), row.faces);
    EXPECT_TRUE(CheckTopology(*mesh));
    EXPECT_TRUE(AllFaceUp(mesh));
    int pairs = -1;
    EXPECT_TRUE(PairsShareDiagonal(mesh, &pairs));
    EXPECT_EQ(pairs, row.pairs);
    EXPECT_EQ(printed, "Found " + std::to_string(row.extra) + " extra points\n");
    // No vertex is left without faces: the points the faces use, and the
    // quad's corners, are all the live vertices.
    std::set<int> used;
    for (const auto& t : MeshTaskHost::LiveFaceTriples(mesh))
      used.insert(t.begin(), t.end());
    EXPECT_EQ(used, MeshTaskHost::LiveVertices(mesh));
  }
}

TEST(FaceSplit, FourPointsWithSmoothingCentreTheDiagonalPoint)
{
  Host host;
  twTriMesh* mesh = host.AddMesh(1, Shape({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {2, 3, 0}}));
  PairFaces(mesh, 1, 0);
  SplitAt(mesh, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {2, 0}}, true);
  EXPECT_EQ(LiveFaceCount(mesh), 8);
  EXPECT_TRUE(CheckTopology(*mesh));
  int centre = -1;
  for (int v : MeshTaskHost::LiveVertices(mesh))
    if (Distance(PositionOf(mesh, v), twVec3f(1.0f, 0.5f, 0)) < 1e-6f)
      centre = v;
  ASSERT_GE(centre, 0);
  EXPECT_TRUE(Vertices(mesh)->TestElementFlagBit(centre, 5));
  EXPECT_FALSE(Vertices(mesh)->TestElementFlagBit(centre, 4));
}

// The triangle rows on a right triangle whose widest corner is corner 1:
// one point on each edge, two points, three without quad links (the cut
// runs from the widest corner) and three with quad links (three quads
// around a centre face point).
TEST(FaceSplit, TriangleRows)
{
  struct Row {
    const char* name;
    std::vector<Edge> edges;
    bool quads;
    int faces, pairs;
  };
  const Row rows[] = {
      {"edge 0", {{0, 1}}, false, 2, 0},
      {"edge 1", {{1, 2}}, false, 2, 0},
      {"edge 2 with links", {{2, 0}}, true, 2, 1},
      {"edges 0 and 1", {{0, 1}, {1, 2}}, false, 3, 0},
      {"edges 1 and 2 with links", {{1, 2}, {2, 0}}, true, 3, 1},
      {"edges 2 and 0", {{2, 0}, {0, 1}}, false, 3, 0},
      {"three", {{0, 1}, {1, 2}, {2, 0}}, false, 4, 0},
      {"three with links", {{0, 1}, {1, 2}, {2, 0}}, true, 6, 3},
  };
  const twVec3f p0(4, 0, 0), p1(0, 0, 0), p2(0, -3, 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Host host;
    twTriMesh* mesh = host.AddMesh(1, Shape({p0, p1, p2}, {{0, 1, 2}}));
    if (row.quads) {
      mesh->GetTriSet()->CreateAttribute(36);
      mesh->GetTriSet()->FillAttribute(36, 0xFF);
    }
    SplitAt(mesh, row.edges);
    EXPECT_EQ(LiveFaceCount(mesh), row.faces);
    EXPECT_TRUE(CheckTopology(*mesh));
    EXPECT_TRUE(AllFaceUp(mesh));
    int pairs = -1;
    EXPECT_TRUE(PairsShareDiagonal(mesh, &pairs));
    EXPECT_EQ(pairs, row.pairs);
    if (row.edges.size() == 3 && !row.quads) {
      // The cut from corner 1 to the middle of edge (2, 0): a face holds
      // both.
      bool cut = false;
      for (const auto& t : MeshTaskHost::LiveFaceTriples(mesh))
        for (int k = 0; k < 3; ++k)
          cut = cut || (t[k] == 1 && Distance(PositionOf(mesh, t[(k + 1) % 3]), (p2 + p0) * 0.5f) < 1e-6f) ||
                (t[k] == 1 && Distance(PositionOf(mesh, t[(k + 2) % 3]), (p2 + p0) * 0.5f) < 1e-6f);
      EXPECT_TRUE(cut);
    }
    if (row.quads && row.edges.size() == 3) {
      int centres = 0;
      for (int v : MeshTaskHost::LiveVertices(mesh))
        if (Vertices(mesh)->TestElementFlagBit(v, 5)) {
          ++centres;
          ExpectNear(PositionOf(mesh, v), (p0 + p1 + p2) * (1.0f / 3.0f));
        }
      EXPECT_EQ(centres, 1);
    }
  }
}

// Each face written takes the UV corners of its own side: on fixtures
// whose UV set maps every vertex to its place (shifted by 10 on the far
// side of a texture seam), every corner's UV is its vertex's place plus one
// offset per face, for every choice of split edges.  The quad's edge e0 is
// a seam (the triangle below it maps elsewhere); the lone triangle with
// quad links covers the centre point.
TEST(FaceSplit, CornerUVsFollowEverySplit)
{
  struct Fixture {
    const char* name;
    MeshShape shape;
    std::vector<twVec2f> uvs;
    std::vector<twLong3> corners;
    bool pairQuad, quadLinks;
    std::vector<Edge> edges;  // each subset of these is split
  };
  const Fixture fixtures[] = {
      {"quad with a seam on e0",
       Shape({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, -1, 0}}, {{0, 1, 2}, {2, 3, 0}, {1, 0, 4}}),
       {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {11, 10}, {10, 10}, {10.5f, 9}},
       {twLong3{{0, 1, 2}}, twLong3{{2, 3, 0}}, twLong3{{4, 5, 6}}},
       true,
       true,
       {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {2, 0}}},
      {"triangle without links", Shape({{0, 0, 0}, {4, 0, 0}, {1, 3, 0}}, {{0, 1, 2}}), {{0, 0}, {4, 0}, {1, 3}},
       {twLong3{{0, 1, 2}}}, false, false, {{0, 1}, {1, 2}, {2, 0}}},
      {"triangle with links", Shape({{0, 0, 0}, {4, 0, 0}, {1, 3, 0}}, {{0, 1, 2}}), {{0, 0}, {4, 0}, {1, 3}},
       {twLong3{{0, 1, 2}}}, false, true, {{0, 1}, {1, 2}, {2, 0}}},
  };
  for (const Fixture& fixture : fixtures) {
    for (unsigned mask = 0; mask < (1u << fixture.edges.size()); ++mask) {
      SCOPED_TRACE(std::string(fixture.name) + ", edges " + std::to_string(mask));
      Host host;
      twTriMesh* mesh = host.AddMesh(1, fixture.shape);
      if (fixture.pairQuad)
        PairFaces(mesh, 1, 0);
      else if (fixture.quadLinks) {
        mesh->GetTriSet()->CreateAttribute(36);
        mesh->GetTriSet()->FillAttribute(36, 0xFF);
      }
      twPointSet* uvs = host.AddUVSet(mesh, 0, fixture.uvs, fixture.corners);
      ASSERT_NE(uvs, nullptr);
      std::vector<Edge> edges;
      for (size_t k = 0; k < fixture.edges.size(); ++k)
        if (mask & (1u << k))
          edges.push_back(fixture.edges[k]);
      SplitAt(mesh, edges);
      EXPECT_TRUE(CheckTopology(*mesh));
      EXPECT_TRUE(AllFaceUp(mesh));
      EXPECT_TRUE(PairsShareDiagonal(mesh));
      for (const int f : LiveFaceList(mesh)) {
        const twLong3 c = *mesh->GetTriSet()->GetValueLong3(40, f);
        const int* v = mesh->GetTriSet()->GetFaceVertices(f);
        twVec2f offset[3];
        for (int k = 0; k < 3; ++k) {
          ASSERT_TRUE(c[k] >= 0 && c[k] < uvs->GetNumElements()) << "face " << f << " corner " << k;
          const twVec3f p = PositionOf(mesh, v[k]);
          offset[k] = *uvs->GetValueVec2f(352, int(c[k])) - twVec2f(p.x, p.y);
        }
        const float side = offset[0].x > 5.0f ? 10.0f : 0.0f;
        for (int k = 0; k < 3; ++k) {
          EXPECT_NEAR(offset[k].x, side, 1e-5f) << "face " << f << " corner " << k;
          EXPECT_NEAR(offset[k].y, side, 1e-5f) << "face " << f << " corner " << k;
        }
      }
    }
  }
}

// A face visited after its partner changes nothing more: the quad splits
// once, whichever of its faces the walk meets first.
TEST(FaceSplit, QuadSplitsOnceWhicheverFaceComesFirst)
{
  for (const bool markedFirst : {false, true}) {
    SCOPED_TRACE(markedFirst ? "marked face first" : "first face first");
    Host host;
    // The same quad with its faces listed the other way round.
    twTriMesh* mesh = markedFirst ? host.AddMesh(1, UnitQuad()) : host.AddMesh(1, Shape(UnitQuad().points, {{2, 3, 0}, {0, 1, 2}}));
    if (markedFirst)
      PairFaces(mesh, 1, 0);
    else
      PairFaces(mesh, 0, 1);
    SplitAt(mesh, {{0, 1}, {2, 3}, {2, 0}});
    EXPECT_EQ(LiveFaceCount(mesh), 4);
    int pairs = 0;
    EXPECT_TRUE(PairsShareDiagonal(mesh, &pairs));
    EXPECT_EQ(pairs, 2);
    EXPECT_TRUE(CheckTopology(*mesh));
  }
}

}  // namespace FaceSplitTestDetail
