// Edge flips, breaks and collapses.  After every edit the topology checker
// must pass and the adjacency must be the one a full rebuild finds; a
// refused edit must leave every array of the mesh as it was.
//
// Grid(n) numbers vertex (x, y) as y (n + 1) + x; cell (x, y) holds faces
// 2 (y n + x) = (a, b, d) and 2 (y n + x) + 1 = (a, d, c) with a at (x, y),
// b right of it, c above it and d diagonally across.

#include "GeomTestSupport.h"
#include "MeshFixture.h"
#include "MeshRebuildOracle.h"
#include "MeshTestHelpers.h"
#include "MeshTopologyChecker.h"
#include "twPointSet.h"
#include "twTriSetImpl.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

using MeshPtr = std::unique_ptr<twTriMeshImpl>;

// Closed surface of rings of `sides` vertices stacked along z (ring k at
// z = k), capped by a bottom apex (index rings * sides) and a top apex (the
// next index).  Vertex i of ring k is k * sides + i.
MeshShape StackedRings(int sides, int rings)
{
  MeshShape shape;
  for (int k = 0; k < rings; ++k)
    for (int i = 0; i < sides; ++i) {
      const double angle = 2.0 * 3.141592653589793 * i / sides;
      shape.points.emplace_back(float(std::cos(angle)), float(std::sin(angle)), float(k));
    }
  const int bottom = rings * sides, top = bottom + 1;
  shape.points.emplace_back(0.0f, 0.0f, -1.0f);
  shape.points.emplace_back(0.0f, 0.0f, float(rings));
  const auto at = [sides](int k, int i) { return k * sides + (i % sides); };
  for (int i = 0; i < sides; ++i) {
    shape.faces.push_back({bottom, at(0, i + 1), at(0, i)});
    for (int k = 0; k + 1 < rings; ++k) {
      shape.faces.push_back({at(k, i), at(k, i + 1), at(k + 1, i + 1)});
      shape.faces.push_back({at(k, i), at(k + 1, i + 1), at(k + 1, i)});
    }
    shape.faces.push_back({at(rings - 1, i), at(rings - 1, i + 1), top});
  }
  return shape;
}

// Two faces on the same three vertices, back to back.
MeshShape Pillow()
{
  MeshShape shape = MeshShapes::Triangle();
  shape.faces.push_back({1, 0, 2});
  return shape;
}

::testing::AssertionResult Verified(MeshKernel& kernel, twTriMeshImpl& mesh)
{
  if (auto checked = CheckTopology(mesh); !checked)
    return checked;
  return MatchesRebuild(kernel, mesh);
}

int TotalHoleLength(twTriMeshImpl& mesh)
{
  int length = 0;
  for (const auto& [id, hole] : mesh.FaceSet()->Holes())
    length += static_cast<int>(hole.vertices.size());
  return length;
}

// Everything an edit may write.
struct WrittenState {
  std::vector<std::array<int, 3>> triples, neighbours;
  std::vector<int> liveFaces, liveVertices, firstFaces, quadLinks;
  std::vector<twVec3f> positions;
  std::map<uint32_t, std::pair<std::deque<int>, std::deque<int>>> holes;
  bool operator==(const WrittenState&) const = default;
};

WrittenState TakeWrittenState(twTriMeshImpl& mesh)
{
  WrittenState s;
  twTriSetImpl* faces = mesh.FaceSet();
  twPointSet* vertices = mesh.VertexSet();
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    const int* t = faces->GetFaceVertices(f);
    const int* e = faces->GetFaceNeighbours(f);
    s.triples.push_back({t[0], t[1], t[2]});
    s.neighbours.push_back({e[0], e[1], e[2]});
    s.liveFaces.push_back(faces->IsElementUsed(f));
    if (faces->HasAttribute(twTriSetImpl::kQuadLinks))
      s.quadLinks.push_back(faces->GetQuadLink(f));
  }
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    s.liveVertices.push_back(vertices->IsElementUsed(v));
    s.firstFaces.push_back(static_cast<int>(vertices->GetChannelValue(v)));
    s.positions.push_back(*vertices->GetPoint(v));
  }
  for (const auto& [id, hole] : faces->Holes())
    s.holes[id] = {hole.vertices, hole.faces};
  return s;
}

// One UV point per vertex at the vertex's (x, y), every corner naming the
// point of its vertex: a corner's UV then always equals its vertex's (x,
// y) as long as edits carry the corners along with the vertices.
struct CornerFamily {
  const char* name;
  int uvAttribute;
  int cornerAttribute;
  void (twTriMeshImpl::*setExtra)(int);
  int (twTriMeshImpl::*cornerUV)(int, int, twVec2f*);
};
const CornerFamily kCornerFamilies[] = {
    {"A", 352, twTriSetImpl::kCornerUVsA, &twTriMeshImpl::SetExtraPointSetA, &twTriMeshImpl::GetCornerUV},
    {"B", 474, twTriSetImpl::kCornerUVsB, &twTriMeshImpl::SetExtraPointSetB, &twTriMeshImpl::GetCornerUV2},
};

void AddVertexUVs(MeshKernel& kernel, twTriMeshImpl& mesh, const CornerFamily& family, int setIndex)
{
  twPointSet* vertices = mesh.VertexSet();
  twPointSet* uvs = kernel.points.CreatePointSet({setIndex, 0x12000000, nullptr, nullptr});
  uvs->SetNumElements(static_cast<uint32_t>(vertices->GetNumElements()));
  uvs->CreateAttribute(family.uvAttribute);
  twVec2f* uv = uvs->GetAttributeArrayVec2f(family.uvAttribute);
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    uv[v] = twVec2f(Position(mesh, v).x, Position(mesh, v).y);
  (mesh.*family.setExtra)(setIndex);
  twTriSetImpl* faces = mesh.FaceSet();
  faces->CreateAttribute(family.cornerAttribute);
  int32_t* corners = faces->GetAttributeArrayLong(family.cornerAttribute);
  for (int f = 0; f < faces->GetNumElements(); ++f)
    for (int k = 0; k < 3; ++k)
      corners[3 * f + k] = faces->GetFaceVertices(f)[k];
}

void ExpectCornersFollowVertices(twTriMeshImpl& mesh, const CornerFamily& family)
{
  twTriSetImpl* faces = mesh.FaceSet();
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    if (!faces->IsElementUsed(f))
      continue;
    for (int k = 0; k < 3; ++k) {
      const int v = faces->GetFaceVertices(f)[k];
      twVec2f uv(-1.0f, -1.0f);
      ASSERT_GE((mesh.*family.cornerUV)(f, v, &uv), 0) << "face " << f << " vertex " << v;
      EXPECT_NEAR(uv.x, Position(mesh, v).x, 1e-6f) << "face " << f << " vertex " << v;
      EXPECT_NEAR(uv.y, Position(mesh, v).y, 1e-6f) << "face " << f << " vertex " << v;
    }
  }
}

// --- Flips ----------------------------------------------------------------------------------------

TEST(SwapEdgeTest, FlipsAnInteriorDiagonalEitherWayRound)
{
  for (const std::array<int, 2> edge : {std::array<int, 2>{5, 10}, std::array<int, 2>{10, 5}}) {
    SCOPED_TRACE(edge[0]);
    MeshKernel kernel;
    MeshPtr mesh = kernel.Make(MeshShapes::Grid(3));
    // The two faces of cell (1, 1) form a quad, which the flip dissolves.
    mesh->FaceSet()->SetQuadPartners(8, 9);
    ASSERT_TRUE(mesh->SwapEdge(edge.data()));
    EXPECT_FALSE(HasEdge(*mesh, 5, 10));
    EXPECT_TRUE(HasEdge(*mesh, 6, 9));
    EXPECT_EQ(mesh->FaceSet()->GetNumLiveElements(), 18);
    EXPECT_EQ(mesh->FaceSet()->GetQuadLink(8), -1);
    EXPECT_EQ(mesh->FaceSet()->GetQuadLink(9), -1);
    EXPECT_TRUE(Verified(kernel, *mesh));
  }
}

TEST(SwapEdgeTest, EdgeBesideAHoleHandsTheHoleToTheFaceNowBorderingIt)
{
  MeshKernel kernel;
  MeshPtr mesh = kernel.Make(MeshShapes::Grid(3));
  // Diagonal 1-6 of cell (1, 0): face 2 (1, 2, 6) borders the hole along
  // 1-2; after the flip face 3 holds that edge.
  const int edge[2] = {1, 6};
  ASSERT_TRUE(mesh->SwapEdge(edge));
  EXPECT_TRUE(HasEdge(*mesh, 2, 5));
  ASSERT_EQ(mesh->FaceSet()->Holes().size(), 1u);
  const twHole& hole = mesh->FaceSet()->Holes().begin()->second;
  const size_t n = hole.vertices.size();
  bool found = false;
  for (size_t i = 0; i < n; ++i)
    if (hole.vertices[i] == 2 && hole.vertices[(i + 1) % n] == 1) {
      EXPECT_EQ(hole.faces[i], 3);
      found = true;
    }
  EXPECT_TRUE(found);
  EXPECT_TRUE(Verified(kernel, *mesh));
}

TEST(SwapEdgeTest, RefusedFlipChangesNothingQuadLinksIncluded)
{
  struct Case {
    const char* name;
    std::function<MeshPtr(MeshKernel&)> make;
    int edge[2];
  };
  const auto grid3 = [](MeshKernel& k) { return k.Make(MeshShapes::Grid(3)); };
  const Case cases[] = {
      {"boundary edge", grid3, {0, 1}},
      {"boundary edge, hole side first", grid3, {1, 0}},
      {"two holes among the outer neighbours", grid3, {0, 5}},
      // The top apex has three faces: two outer neighbours coincide.
      {"end with three faces", [](MeshKernel& k) { return k.Make(StackedRings(3, 1)); }, {4, 0}},
      // After flipping e0-e1 the apexes are joined; e3-e4 has the same
      // apexes and four distinct outer faces.
      {"new diagonal exists already",
       [](MeshKernel& k) {
         MeshPtr mesh = k.Make(StackedRings(6, 1));
         const int first[2] = {0, 1};
         EXPECT_TRUE(mesh->SwapEdge(first));
         return mesh;
       },
       {3, 4}},
      {"both faces on the same three vertices", [](MeshKernel& k) { return k.Make(Pillow()); }, {0, 1}},
      {"no such edge", grid3, {0, 15}},
      {"vertex out of range", grid3, {0, 99}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshKernel kernel;
    MeshPtr mesh = c.make(kernel);
    int pair[2];
    if (mesh->FindEdgeFaces(c.edge[0], c.edge[1], pair) && pair[0] >= 0 && pair[1] >= 0)
      mesh->FaceSet()->SetQuadPartners(pair[0], pair[1]);
    const WrittenState before = TakeWrittenState(*mesh);
    EXPECT_FALSE(mesh->SwapEdge(c.edge));
    EXPECT_TRUE(TakeWrittenState(*mesh) == before);
    EXPECT_TRUE(Verified(kernel, *mesh));
  }
}

TEST(SwapEdgeTest, CornerUVsStayWithTheirVertices)
{
  for (const CornerFamily& family : kCornerFamilies) {
    SCOPED_TRACE(family.name);
    MeshKernel kernel;
    MeshPtr mesh = kernel.Make(MeshShapes::Grid(3));
    AddVertexUVs(kernel, *mesh, family, 900);
    const int edge[2] = {5, 10};
    ASSERT_TRUE(mesh->SwapEdge(edge));
    ExpectCornersFollowVertices(*mesh, family);
  }
}

// --- Breaks ---------------------------------------------------------------------------------------

TEST(BreakEdgeTest, NewVertexSplitsTheEdgeAtTheWeightOfItsFirstEnd)
{
  struct Case {
    const char* name;
    int edge[2];
    float t;
    twVec3f at;
    int newFaces;
    bool interior;
  };
  // Grid(3): 5 (1, 1), 10 (2, 2), 0 (0, 0), 1 (1, 0); 0-1 borders the hole.
  const Case cases[] = {
      {"interior midpoint", {5, 10}, 0.5f, {1.5f, 1.5f, 0.0f}, 2, true},
      {"interior, t = 1 on the first end", {5, 10}, 1.0f, {1.0f, 1.0f, 0.0f}, 2, true},
      {"interior, t = 0 on the second end", {5, 10}, 0.0f, {2.0f, 2.0f, 0.0f}, 2, true},
      {"boundary, face side first", {0, 1}, 0.25f, {0.75f, 0.0f, 0.0f}, 1, false},
      {"boundary, hole side first", {1, 0}, 0.25f, {0.25f, 0.0f, 0.0f}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshKernel kernel;
    MeshPtr mesh = kernel.Make(MeshShapes::Grid(3));
    const int holeLength = TotalHoleLength(*mesh);
    const int m = mesh->BreakEdge(c.edge, c.t);
    ASSERT_GE(m, 16);
    ExpectNear(Position(*mesh, m), c.at, 1e-6f);
    EXPECT_EQ(mesh->FaceSet()->GetNumLiveElements(), 18 + c.newFaces);
    EXPECT_EQ(mesh->GetVertexFanState(m) == 0, c.interior);
    EXPECT_EQ(TotalHoleLength(*mesh), holeLength + (c.interior ? 0 : 1));
    EXPECT_FALSE(HasEdge(*mesh, c.edge[0], c.edge[1]));
    EXPECT_TRUE(HasEdge(*mesh, c.edge[0], m));
    EXPECT_TRUE(HasEdge(*mesh, m, c.edge[1]));
    EXPECT_TRUE(Verified(kernel, *mesh));
  }
}

TEST(BreakEdgeTest, RefusedWithoutAnEdge)
{
  MeshKernel kernel;
  MeshPtr mesh = kernel.Make(MeshShapes::Grid(3));
  const WrittenState before = TakeWrittenState(*mesh);
  for (const std::array<int, 2> edge : {std::array<int, 2>{0, 15}, {3, 3}, {-1, 0}, {0, 16}})
    EXPECT_EQ(mesh->BreakEdge(edge.data(), 0.5f), -1);
  EXPECT_TRUE(TakeWrittenState(*mesh) == before);
}

TEST(BreakEdgeTest, AttributesAndCornerUVsAreBlendedWithTheSameWeight)
{
  for (const CornerFamily& family : kCornerFamilies) {
    SCOPED_TRACE(family.name);
    MeshKernel kernel;
    MeshPtr mesh = kernel.Make(MeshShapes::Grid(3));
    twPointSet* vertices = mesh->VertexSet();
    vertices->CreateAttribute(31);
    vertices->SetAttr31Value(5, 10.0f);
    vertices->SetAttr31Value(10, 20.0f);
    AddVertexUVs(kernel, *mesh, family, 900);
    const int edge[2] = {5, 10};
    const int m = mesh->BreakEdge(edge, 0.25f);
    ASSERT_GE(m, 0);
    EXPECT_FLOAT_EQ(vertices->GetAttr31Value(m), 17.5f);
    ExpectCornersFollowVertices(*mesh, family);
    // The boundary break takes its new UV point from the face side.
    const int boundary[2] = {1, 0};
    ASSERT_GE(mesh->BreakEdge(boundary, 0.5f), 0);
    ExpectCornersFollowVertices(*mesh, family);
    EXPECT_TRUE(Verified(kernel, *mesh));
  }
}

// Corners on the far side of a texture seam: their UV points lie in a
// second chart, `shift` along u from the first.
TEST(BreakEdgeTest, ASeamEdgeGivesEachSideANewCornerUVInItsOwnChart)
{
  for (const CornerFamily& family : kCornerFamilies) {
    SCOPED_TRACE(family.name);
    MeshKernel kernel;
    MeshPtr mesh = kernel.Make(MeshShapes::Grid(3));
    AddVertexUVs(kernel, *mesh, family, 900);
    // Edge 5 -> 10 is held by face 9 (5, 10, 9); face 8 (5, 6, 10) across
    // it gets corners of its own, in the second chart.
    constexpr float shift = 10.0f;
    twPointSet* uvs = kernel.points.GetPointSet(900);
    int32_t* corners = mesh->FaceSet()->GetAttributeArrayLong(family.cornerAttribute);
    for (int k = 0; k < 3; ++k) {
      const int v = mesh->FaceSet()->GetFaceVertices(8)[k];
      const int made = uvs->AddElement();
      uvs->GetAttributeArrayVec2f(family.uvAttribute)[made] = twVec2f(Position(*mesh, v).x + shift, Position(*mesh, v).y);
      corners = mesh->FaceSet()->GetAttributeArrayLong(family.cornerAttribute);
      corners[3 * 8 + k] = made;
    }
    const int edge[2] = {5, 10};
    const int m = mesh->BreakEdge(edge, 0.5f);
    ASSERT_GE(m, 0);
    twTriSetImpl* faces = mesh->FaceSet();
    int seen = 0;
    for (int f = 0; f < faces->GetNumElements(); ++f) {
      if (!faces->IsElementUsed(f) || faces->GetCornerIndex(f, m) < 0)
        continue;
      // The faces beside vertex 6 are the halves of face 8.
      const bool secondChart = faces->GetCornerIndex(f, 6) >= 0;
      twVec2f uv(-1.0f, -1.0f);
      ASSERT_GE((mesh.get()->*family.cornerUV)(f, m, &uv), 0) << "face " << f;
      EXPECT_NEAR(uv.x, 1.5f + (secondChart ? shift : 0.0f), 1e-6f) << "face " << f;
      EXPECT_NEAR(uv.y, 1.5f, 1e-6f) << "face " << f;
      ++seen;
    }
    EXPECT_EQ(seen, 4);
    EXPECT_TRUE(Verified(kernel, *mesh));
  }
}

// Every quad link names a live face that links back and shares an edge.
::testing::AssertionResult QuadsAreAdjacentPairs(twTriMeshImpl& mesh)
{
  twTriSetImpl* faces = mesh.FaceSet();
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    if (!faces->IsElementUsed(f) || faces->GetQuadLink(f) == -1)
      continue;
    const int partner = static_cast<int>(static_cast<uint32_t>(faces->GetQuadLink(f)) & 0x0FFFFFFFu);
    const int* e = faces->GetFaceNeighbours(f);
    const int back = partner < faces->GetNumElements() && faces->IsElementUsed(partner) ? faces->GetQuadLink(partner) : -1;
    if (back == -1 || static_cast<int>(static_cast<uint32_t>(back) & 0x0FFFFFFFu) != f)
      return ::testing::AssertionFailure() << "face " << f << " links " << partner << ", which does not link back";
    if (e[0] != partner && e[1] != partner && e[2] != partner)
      return ::testing::AssertionFailure() << "face " << f << " and its partner " << partner << " share no edge";
  }
  return ::testing::AssertionSuccess();
}

TEST(BreakEdgeTest, QuadPairsThatNoLongerShareAnEdgeAreReleased)
{
  // Every cell of Grid(3) a quad.  Edge 5 -> 6 is held by face 8 (cell
  // (1, 1), partner 9 across 10-5, which face 8 keeps) and 6 -> 5 by face 3
  // (cell (1, 0), partner 2 across 1-6, which passes to the new face).
  MeshKernel kernel;
  MeshPtr mesh = kernel.Make(MeshShapes::Grid(3));
  for (int cell = 0; cell < 9; ++cell)
    mesh->FaceSet()->SetQuadPartners(2 * cell, 2 * cell + 1);
  const int edge[2] = {5, 6};
  ASSERT_GE(mesh->BreakEdge(edge, 0.5f), 0);
  EXPECT_TRUE(QuadsAreAdjacentPairs(*mesh));
  EXPECT_EQ(mesh->FaceSet()->GetQuadPartner(8), 9) << "a pair that still shares its diagonal stays";
  EXPECT_EQ(mesh->FaceSet()->GetQuadLink(2), -1);
  EXPECT_EQ(mesh->FaceSet()->GetQuadLink(3), -1);
  EXPECT_TRUE(Verified(kernel, *mesh));
}

TEST(BreakEdgeTest, PillowIsRefused)
{
  // Both faces of the edge have the same third vertex, so each is the
  // other's outer neighbour too: the halves would be linked to faces that
  // no longer hold the edges they name.
  MeshKernel kernel;
  MeshPtr mesh = kernel.Make(Pillow());
  const WrittenState before = TakeWrittenState(*mesh);
  const int edge[2] = {0, 1};
  EXPECT_EQ(mesh->BreakEdge(edge, 0.5f), -1);
  EXPECT_TRUE(TakeWrittenState(*mesh) == before);
}

// --- Collapses ------------------------------------------------------------------------------------

TEST(CollapseEdgeTest, InteriorEdgeMergesItsSecondEndIntoTheFirst)
{
  MeshKernel kernel;
  MeshPtr mesh = kernel.Make(MeshShapes::Grid(4));
  // 12 (2, 2) and 13 (3, 2), both of valence six.
  EXPECT_EQ(mesh->CollapseEdge(12, 13, twVec3f(2.5f, 2.0f, 0.0f)), 12);
  EXPECT_FALSE(mesh->VertexSet()->IsElementUsed(13));
  EXPECT_EQ(mesh->FaceSet()->GetNumLiveElements(), 30);
  ExpectNear(Position(*mesh, 12), {2.5f, 2.0f, 0.0f}, 1e-6f);
  EXPECT_EQ(mesh->GetVertexNeighbours(12).size(), 8u);
  EXPECT_EQ(mesh->GetVertexFanState(12), 0);
  EXPECT_TRUE(Verified(kernel, *mesh));
}

TEST(CollapseEdgeTest, EdgeFromTheBoundaryInward)
{
  // Flipping 1-7 gives boundary vertex 2 (2, 0) four faces, so its edge to
  // 7 (2, 1) has interior apexes 6 and 8.
  struct Case {
    const char* name;
    int kept, merged;
  };
  for (const Case& c : {Case{"boundary end merged into the interior one", 7, 2},
                        Case{"interior end merged into the boundary one", 2, 7}}) {
    SCOPED_TRACE(c.name);
    MeshKernel kernel;
    MeshPtr mesh = kernel.Make(MeshShapes::Grid(4));
    const int flip[2] = {1, 7};
    ASSERT_TRUE(mesh->SwapEdge(flip));
    const int holeLength = TotalHoleLength(*mesh);
    ASSERT_EQ(mesh->CollapseEdge(c.kept, c.merged, twVec3f(2.0f, 0.0f, 0.0f)), c.kept);
    EXPECT_LT(mesh->GetVertexFanState(c.kept), -1) << "the kept vertex lies on the hole";
    EXPECT_EQ(TotalHoleLength(*mesh), holeLength);
    EXPECT_TRUE(Verified(kernel, *mesh));
  }
}

TEST(CollapseEdgeTest, RefusedCollapseChangesNothing)
{
  struct Case {
    const char* name;
    std::function<MeshPtr(MeshKernel&)> make;
    int a, b;
  };
  const auto grid = [](int n) { return [n](MeshKernel& k) { return k.Make(MeshShapes::Grid(n)); }; };
  const Case cases[] = {
      {"boundary edge", grid(4), 0, 1},
      // Cell (1, 0) of Grid(2): its diagonal 1-5 joins two boundary vertices.
      {"both ends on the boundary", grid(2), 1, 5},
      // 2-7 of Grid(4): the face beyond apex 1 is the hole.
      {"a face around the edge is a hole", grid(4), 7, 2},
      // The waist ring of three: its third vertex is next to both ends.
      {"link condition", [](MeshKernel& k) { return k.Make(StackedRings(3, 3)); }, 3, 4},
      // Flipping top-e0 leaves e0 with three faces; it is an apex of e1-e5.
      {"apex with three faces",
       [](MeshKernel& k) {
         MeshPtr mesh = k.Make(StackedRings(6, 1));
         const int flip[2] = {7, 0};
         EXPECT_TRUE(mesh->SwapEdge(flip));
         return mesh;
       },
       1, 5},
      {"end with three faces", [](MeshKernel& k) { return k.Make(StackedRings(3, 1)); }, 4, 0},
      {"no such edge", grid(4), 0, 24},
      {"same vertex twice", grid(4), 12, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshKernel kernel;
    MeshPtr mesh = c.make(kernel);
    const WrittenState before = TakeWrittenState(*mesh);
    EXPECT_EQ(mesh->CollapseEdge(c.a, c.b, Position(*mesh, c.a)), -1);
    EXPECT_TRUE(TakeWrittenState(*mesh) == before);
    EXPECT_TRUE(Verified(kernel, *mesh));
  }
}

TEST(CollapseEdgeTest, AttributesBlendByWherePositionDividesTheEdge)
{
  struct Case {
    const char* name;
    bool zeroLength;
    twVec3f position;
    float value;
    twVec3f normal;
  };
  const float h = std::sqrt(0.5f);
  const Case cases[] = {
      {"at the kept end", false, {2.0f, 2.0f, 0.0f}, 10.0f, {1.0f, 0.0f, 0.0f}},
      {"at the merged end", false, {3.0f, 2.0f, 0.0f}, 20.0f, {0.0f, 1.0f, 0.0f}},
      {"a quarter of the way", false, {2.25f, 2.0f, 0.0f}, 12.5f, twVec3f(3.0f, 1.0f, 0.0f).Normalized()},
      {"zero-length edge halves", true, {2.0f, 2.0f, 0.0f}, 15.0f, {h, h, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshKernel kernel;
    MeshPtr mesh = kernel.Make(MeshShapes::Grid(4));
    twPointSet* vertices = mesh->VertexSet();
    vertices->CreateAttribute(31);
    vertices->SetAttr31Value(12, 10.0f);
    vertices->SetAttr31Value(13, 20.0f);
    const twVec3f x(1.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f);
    vertices->SetNormal(12, &x);
    vertices->SetNormal(13, &y);
    if (c.zeroLength)
      vertices->SetPointXYZ(13, 2.0f, 2.0f, 0.0f);
    ASSERT_EQ(mesh->CollapseEdge(12, 13, c.position), 12);
    EXPECT_FLOAT_EQ(vertices->GetAttr31Value(12), c.value);
    ExpectNear(Position(*mesh, 12), c.position, 1e-6f);
    ExpectNear(vertices->GetNormal(12, 0), c.normal, 1e-6f);
  }
}

TEST(CollapseEdgeTest, QuadPartnerOfAVanishedFaceIsReleased)
{
  MeshKernel kernel;
  MeshPtr mesh = kernel.Make(MeshShapes::Grid(4));
  // Face 20 (12, 13, 18) goes with the collapse of 12-13; face 21 stays.
  mesh->FaceSet()->SetQuadPartners(20, 21);
  ASSERT_EQ(mesh->CollapseEdge(12, 13, Position(*mesh, 12)), 12);
  EXPECT_FALSE(mesh->FaceSet()->IsElementUsed(20));
  EXPECT_EQ(mesh->FaceSet()->GetQuadLink(21), -1);
  // A face made in the freed slot is nobody's partner.
  const int edge[2] = {0, 1};
  ASSERT_GE(mesh->BreakEdge(edge, 0.5f), 0);
  EXPECT_EQ(mesh->FaceSet()->GetQuadLink(21), -1);
  EXPECT_TRUE(Verified(kernel, *mesh));
}

TEST(CollapseEdgeExTest, SpreadAndNormalGuards)
{
  struct Case {
    const char* name;
    float bump;  // z of vertex 18, next to both ends
    twVec3f position;
    float minSpread, minNormalDot;
    bool collapses;
  };
  const Case cases[] = {
      {"flat region passes an exact spread of 1", 0.0f, {2.5f, 2.0f, 0.0f}, 1.0f, 0.9f, true},
      {"a bump fails an exact spread of 1", 0.3f, {2.5f, 2.0f, 0.0f}, 1.0f, 0.0f, false},
      {"a bump passes a looser spread", 0.3f, {2.5f, 2.0f, 0.0f}, 0.5f, 0.0f, true},
      {"a position beyond the ring folds faces over", 0.0f, {10.0f, 2.0f, 0.0f}, -1.0f, 0.0f, false},
      {"the same fold passes without the normal guard", 0.0f, {10.0f, 2.0f, 0.0f}, -1.0f, -2.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshKernel kernel;
    MeshShape shape = MeshShapes::Grid(4);
    shape.points[18].z = c.bump;
    MeshPtr mesh = kernel.Make(shape);
    const WrittenState before = TakeWrittenState(*mesh);
    const int kept = mesh->CollapseEdgeEx(12, 13, c.position, c.minSpread, c.minNormalDot);
    EXPECT_EQ(kept, c.collapses ? 12 : -1);
    if (!c.collapses) {
      EXPECT_TRUE(TakeWrittenState(*mesh) == before);
    }
    EXPECT_TRUE(Verified(kernel, *mesh));
  }
}

TEST(CollapseEdgeExTest, BoundaryEndIsRefusedEvenWhereThePlainCollapseWorks)
{
  MeshKernel kernel;
  MeshPtr mesh = kernel.Make(MeshShapes::Grid(4));
  const int flip[2] = {1, 7};
  ASSERT_TRUE(mesh->SwapEdge(flip));
  EXPECT_EQ(mesh->CollapseEdgeEx(7, 2, Position(*mesh, 2), -1.0f, -2.0f), -1);
  EXPECT_EQ(mesh->CollapseEdge(7, 2, Position(*mesh, 2)), 7);
}

// --- Many edits in a row --------------------------------------------------------------------------

TEST(EdgeEditsTest, SeededSequenceOfEditsKeepsTheTopologyOfARebuild)
{
  MeshKernel kernel;
  MeshPtr mesh = kernel.Make(MeshShapes::Grid(6));
  uint32_t state = 12345;
  const auto next = [&state](uint32_t bound) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % bound;
  };
  int done = 0;
  for (int step = 0; step < 400; ++step) {
    twTriSetImpl* faces = mesh->FaceSet();
    const int f = static_cast<int>(next(static_cast<uint32_t>(faces->GetNumElements())));
    if (!faces->IsElementUsed(f))
      continue;
    const int* t = faces->GetFaceVertices(f);
    const int k = static_cast<int>(next(3));
    const int edge[2] = {t[k], t[(k + 1) % 3]};
    bool changed = false;
    switch (next(3)) {
      case 0: changed = mesh->SwapEdge(edge); break;
      case 1: changed = mesh->BreakEdge(edge, 0.3f) >= 0; break;
      default: changed = mesh->CollapseEdge(edge[0], edge[1], Position(*mesh, edge[1])) >= 0; break;
    }
    done += changed ? 1 : 0;
    ASSERT_TRUE(Verified(kernel, *mesh)) << "after step " << step;
  }
  EXPECT_GT(done, 100);
}

}  // namespace
