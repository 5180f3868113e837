// Neighbourhood queries: the walks around a vertex (faces clockwise from
// the first face, neighbours counter-clockwise), the faces of an edge,
// surface-point adjacency, edge chaining, the collections and the growth
// of vertex sets, and what a broken fan answers.
//
// Grid(2), the mesh most cases use (vertices, and faces F0..F7 with the
// diagonal of each quad from lower left to upper right):
//
//   6 --- 7 --- 8
//   | F5 /| F7 /|
//   |  / F4|  / F6
//   3 --- 4 --- 5
//   | F1 /| F3 /|
//   |  / F0|  / F2
//   0 --- 1 --- 2
//
// F0 (0,1,4)  F1 (0,4,3)  F2 (1,2,5)  F3 (1,5,4)
// F4 (3,4,7)  F5 (3,7,6)  F6 (4,5,8)  F7 (4,8,7)

#include "MeshFixture.h"
#include "MeshTestHelpers.h"
#include "MeshTopologyChecker.h"
#include "twMeshNeighbourhood.h"
#include "twPointSet.h"
#include "twTriSetImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Stands for "a hole id" in expected face lists.
constexpr int kHoleInCycle = -1;

// The vertex set's channel value holds the index of the face where the walks around v start, -1
// for a vertex without faces.
int FirstFace(twTriMeshImpl& mesh, int v) { return static_cast<int>(mesh.VertexSet()->GetChannelValue(v)); }

// The vertex after v in the face's own order. The face must hold v: a vertex that is neither t[0]
// nor t[1] is taken to be t[2].
int Next(twTriMeshImpl& mesh, int face, int v)
{
  const int* t = mesh.FaceSet()->GetFaceVertices(face);
  return t[0] == v ? t[1] : t[1] == v ? t[2] : t[0];
}

// The cycle turned to start at `first`; empty when it is not there.
std::vector<int> StartingAt(const std::vector<int>& cycle, int first)
{
  // Turning {6, 7, 4, 1, 0, 3} to start at 4 gives {4, 1, 0, 3, 6, 7}. This lets a case list its
  // cycle from any point, whichever first face the mesh chose.
  const auto at = std::find(cycle.begin(), cycle.end(), first);
  if (at == cycle.end())
    return {};
  std::vector<int> turned(at, cycle.end());
  turned.insert(turned.end(), cycle.begin(), at);
  return turned;
}

// Vertex sets by breadth-first search over the edges of the live faces'
// triples: what ring growth must give, found without the neighbour entries.
class EdgeGraph {
public:
  explicit EdgeGraph(twTriMeshImpl& mesh)
  {
    twTriSetImpl* faces = mesh.FaceSet();
    for (int f = 0; f < faces->GetNumElements(); ++f) {
      if (!faces->IsElementUsed(f))
        continue;
      const int* t = faces->GetFaceVertices(f);
      for (int k = 0; k < 3; ++k) {
        // Each edge is entered both ways, because a boundary edge lies in one face only and would
        // otherwise be passable in one direction.
        edges_[t[k]].insert(t[(k + 1) % 3]);
        edges_[t[(k + 1) % 3]].insert(t[k]);
      }
    }
  }
  // rings < 0: the whole connected piece.
  std::set<int> Grow(std::set<int> seeds, int rings, const std::set<int>& excluded = {}) const
  {
    // The by-value seeds double as the set of visited vertices: insert reports whether a vertex is
    // new, and only new ones form the next front. Excluded vertices are neither added nor crossed,
    // though an excluded seed would stay. A seed without a live face makes at() throw when a ring
    // is grown.
    std::set<int> front = seeds;
    for (int ring = 0; (rings < 0 || ring < rings) && !front.empty(); ++ring) {
      std::set<int> next;
      for (int v : front)
        for (int n : edges_.at(v))
          if (!excluded.count(n) && seeds.insert(n).second)
            next.insert(n);
      front = next;
    }
    return seeds;
  }

  // The number of rings at which each vertex is first reached. Every round grows again from the
  // seeds, and emplace keeps the earlier, smaller ring for vertices already known. It ends when a
  // round adds nothing, so vertices of other pieces have no entry.
  std::map<int, int> Distances(const std::set<int>& seeds) const
  {
    std::map<int, int> distance;
    for (int ring = 0, before = -1; before != static_cast<int>(distance.size()); ++ring) {
      before = static_cast<int>(distance.size());
      for (int v : Grow(seeds, ring))
        distance.emplace(v, ring);
    }
    return distance;
  }

private:
  std::map<int, std::set<int>> edges_;
};

class NeighbourhoodTest : public ::testing::Test {
protected:
  std::unique_ptr<twTriMeshImpl> Make(const MeshShape& shape) { return kernel.Make(shape); }
  // Belongs to the fixture, so it outlives the meshes that a test body holds.
  MeshKernel kernel;
};

// --- Walks around a vertex ----------------------------------------------------------------------

struct FanCase {
  // One vertex with its expected surroundings. Face i of facesCcw lies between neighbours i and i
  // + 1 of neighboursCcw: around vertex 4 of Grid(2), F6 lies between 5 and 8. At a boundary
  // vertex the hole fills the gap between the last neighbour and the first.
  const char* name;
  MeshShape shape;
  int vertex;
  std::vector<int> neighboursCcw;  // as a cycle
  std::vector<int> facesCcw;       // as a cycle; kHoleInCycle where the hole lies
  bool boundary;
};

// The grid cases cover a closed fan, an open fan in the middle of a side, and two opposite
// corners; the cube adds closed fans of three and of five faces.
std::vector<FanCase> FanCases()
{
  return {
      {"GridInterior", MeshShapes::Grid(2), 4, {5, 8, 7, 3, 0, 1}, {6, 7, 4, 1, 0, 3}, false},
      {"GridEdgeMiddle", MeshShapes::Grid(2), 1, {2, 5, 4, 0}, {2, 3, 0, kHoleInCycle}, true},
      {"GridCornerTwoFaces", MeshShapes::Grid(2), 0, {1, 4, 3}, {0, 1, kHoleInCycle}, true},
      {"GridCornerUpperRight", MeshShapes::Grid(2), 8, {7, 4, 5}, {7, 6, kHoleInCycle}, true},
      {"CubeThreeFaces", MeshShapes::Cube(), 0, {2, 1, 4}, {0, 4, 8}, false},
      {"CubeFiveFaces", MeshShapes::Cube(), 1, {0, 2, 3, 5, 4}, {0, 1, 10, 5, 4}, false},
  };
}

TEST_F(NeighbourhoodTest, WalksAroundAVertexInOrderFromItsFirstFace)
{
  for (const FanCase& c : FanCases()) {
    SCOPED_TRACE(c.name);
    auto mesh = Make(c.shape);
    const int first = FirstFace(*mesh, c.vertex);

    // Neighbours: counter-clockwise, starting after v in the first face.
    const std::vector<int> ring = mesh->GetVertexNeighbours(c.vertex);
    ASSERT_FALSE(ring.empty());
    // The ring's start is tied to the first face, so the comparison below checks the order and not
    // just the cycle.
    EXPECT_EQ(ring.front(), Next(*mesh, first, c.vertex));
    EXPECT_EQ(ring, StartingAt(c.neighboursCcw, ring.front()));

    // Faces: the first face, then clockwise, the hole as one element.
    const std::vector<int> faces = mesh->GetVertexFaces(c.vertex);
    ASSERT_EQ(faces.size(), c.facesCcw.size());
    EXPECT_EQ(faces.front(), first);
    std::vector<int> clockwise = StartingAt(c.facesCcw, first);
    // The first face stays in front and the rest is reversed. For vertex 1 with first face 2, {2,
    // 3, 0, hole} becomes {2, hole, 0, 3}.
    std::reverse(clockwise.begin() + 1, clockwise.end());
    for (size_t i = 0; i < faces.size(); ++i) {
      if (clockwise[i] == kHoleInCycle) {
        // The expected list only says that a hole belongs here. The actual id must be below -1,
        // since -1 marks an unlinked edge, and must have a record.
        EXPECT_LT(faces[i], -1) << "entry " << i;
        EXPECT_NE(mesh->FaceSet()->GetHole(faces[i]), nullptr);
      } else {
        EXPECT_EQ(faces[i], clockwise[i]) << "entry " << i;
      }
    }
    // Other tests here rely on this when they take GetVertexFaces(1)[1] as the id of the outer
    // hole.
    if (c.boundary) {
      EXPECT_LT(faces[1], -1) << "a boundary vertex's first face borders the hole clockwise";
    }
  }
}

// A reader made once answers every vertex as the mesh's own queries do, and
// its pass over the faces finds exactly the live faces of the fans.
TEST_F(NeighbourhoodTest, AFanReaderAnswersAsTheQueriesDo)
{
  const std::pair<const char*, MeshShape> shapes[] = {
      {"Grid", MeshShapes::Grid(3)}, {"Cube", MeshShapes::Cube()}, {"Holed", MeshShapes::Grid(4)}};
  for (const auto& [name, shape] : shapes) {
    SCOPED_TRACE(name);
    auto mesh = Make(shape);
    if (std::string(name) == "Holed") {
      // An inner hole: a vertex with a fan open on two sides of it.
      mesh->DeleteFaces(std::set<int>{10, 11}, nullptr, nullptr, true);  // the cell at (1, 1)
      ASSERT_TRUE(CheckTopology(*mesh));
    }
    // Made after the faces are deleted, so the reader is built on the final state of the mesh.
    const twMeshNeighbourhood::FanReader reader(*mesh);
    const int vertices = mesh->VertexSet()->GetNumElements();
    std::vector<int> ring, fan;
    // Runs one past both ends of the valid range: for an index outside the mesh the reader must
    // succeed with an empty list, as distinct from failing on a broken fan.
    for (int v = -1; v <= vertices; ++v) {
      SCOPED_TRACE(v);
      ASSERT_TRUE(reader.Neighbours(v, ring));
      EXPECT_EQ(ring, mesh->GetVertexNeighbours(v));
      ASSERT_TRUE(reader.Faces(v, fan));
      EXPECT_EQ(fan, mesh->GetVertexFaces(v));
    }
    // One vertex, two vertices and none at all; with no marks the list of touching faces must be
    // empty.
    for (const std::vector<int>& marked : {std::vector<int>{0}, std::vector<int>{1, 5}, std::vector<int>{}}) {
      std::vector<uint8_t> marks(static_cast<size_t>(vertices), 0);
      std::set<int> expected;
      for (int v : marked) {
        marks[v] = 1;
        // GetVertexFaces also gives hole ids, which FacesTouching must leave out.
        for (int f : mesh->GetVertexFaces(v))
          if (f >= 0)
            expected.insert(f);
      }
      const std::vector<int> touching = reader.FacesTouching(marks);
      EXPECT_EQ(std::set<int>(touching.begin(), touching.end()), expected);
      EXPECT_TRUE(std::is_sorted(touching.begin(), touching.end()));
    }
  }
}

// A reader reports a broken fan through its return value alone. It neither repairs the mesh nor
// leaves a request for repair, unlike the mesh's neighbourhood queries.
TEST_F(NeighbourhoodTest, AFanReaderMeetingABrokenFanAsksForNoRepair)
{
  auto mesh = Make(MeshShapes::Grid(3));
  const int v = GridVertex(3, 1, 1);
  // Face 17 is the last face of Grid(3), in the cell at (2, 2), and does not hold the vertex at
  // (1, 1).
  mesh->VertexSet()->SetChannelValue(v, 17);
  const twMeshNeighbourhood::FanReader reader(*mesh);
  // Filled beforehand to show that a failed read clears the caller's list instead of leaving old
  // content in it.
  std::vector<int> list{42};
  EXPECT_FALSE(reader.Neighbours(v, list));
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(reader.Faces(v, list));
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(mesh->IsRepairPending()) << "the caller asks the mesh, which repairs";
  EXPECT_EQ(FirstFace(*mesh, v), 17);
}

TEST_F(NeighbourhoodTest, VertexEdgesFollowTheRingWithTheSmallerIndexFirst)
{
  auto mesh = Make(MeshShapes::Grid(2));
  const std::vector<int> ring = mesh->GetVertexNeighbours(4);
  const auto edges = mesh->GetVertexEdges(4);
  ASSERT_EQ(edges.size(), ring.size());
  // Neighbour 3 of vertex 4 gives the pair (3, 4) and neighbour 5 gives (4, 5), in ring order.
  for (size_t i = 0; i < ring.size(); ++i)
    EXPECT_EQ(edges[i], std::make_pair(std::min(4, ring[i]), std::max(4, ring[i])));
}

TEST_F(NeighbourhoodTest, SecondNeighboursAddTheFarCornerOfAQuad)
{
  auto mesh = Make(MeshShapes::Grid(2));
  // Without quad links the answer is just the direct neighbours.
  EXPECT_EQ(mesh->GetVertexNeighbours2(5), (std::set<int>{1, 2, 4, 8}));
  mesh->FaceSet()->CreateAttribute(twTriSetImpl::kQuadLinks);
  // -1 stands for a face without a partner, so that only the pair set below forms a quad.
  for (int f = 0; f < 8; ++f)
    mesh->FaceSet()->SetQuadLink(f, -1);
  // F6 (4,5,8) and F7 (4,8,7) now form the quad 4, 5, 8, 7. Vertex 5 lies only on F6, so 7, the
  // corner opposite to it, is added through the partner.
  mesh->FaceSet()->SetQuadPartners(6, 7);
  EXPECT_EQ(mesh->GetVertexNeighbours2(5), (std::set<int>{1, 2, 4, 7, 8}));
  EXPECT_EQ(mesh->GetVertexNeighbours2(8), (std::set<int>{4, 5, 7})) << "both faces of the quad hold 8";
  // The vector form answers the same, boundary and outside vertices too.
  std::vector<int> collected{42};
  for (int v = -1; v <= 9; ++v) {
    const std::set<int>& ring = mesh->GetVertexNeighbours2(v);
    const std::vector<int> expected(ring.begin(), ring.end());
    // The vector is used again for each vertex, so entries left from the one before would show up
    // as a mismatch.
    mesh->CollectVertexNeighbours2(v, collected);
    EXPECT_EQ(collected, expected) << v;
  }
}

TEST_F(NeighbourhoodTest, QueriesOfAVertexOutsideTheMeshAnswerEmpty)
{
  auto mesh = Make(MeshShapes::Grid(2));
  // Below the range, just past the last vertex 8, and far outside.
  for (int v : {-1, 9, 1 << 30}) {
    EXPECT_TRUE(mesh->GetVertexNeighbours(v).empty()) << v;
    EXPECT_TRUE(mesh->GetVertexFaces(v).empty()) << v;
    EXPECT_TRUE(mesh->GetVertexNeighbours2(v).empty()) << v;
  }
  for (int rings : {1, 21}) {
    // Vertex 4 is a good seed, yet the unusable 99 empties the whole set. The two ring counts go
    // through both ways of growing.
    std::set<int> vertices{4, 99};
    mesh->GrowVertexSet(vertices, rings);
    EXPECT_TRUE(vertices.empty()) << "a seed without neighbours gives up, " << rings << " rings";
  }
  EXPECT_TRUE(mesh->Neighbourhood().GetVertexFaces(-1).empty());
  EXPECT_FALSE(mesh->IsRepairPending()) << "a bad index is no broken fan";
  // The bad queries leave the mesh usable: the closed fan of vertex 4 still answers with its six
  // neighbours.
  EXPECT_EQ(mesh->GetVertexNeighbours(4).size(), 6u);
}

// A first face of -1 is a valid state. The queries must answer empty without counting it as
// damage, since a repair might change the vertex that was kept on purpose.
TEST_F(NeighbourhoodTest, AVertexLeftWithoutFacesIsNoBrokenFan)
{
  auto mesh = Make(MeshShapes::Grid(2));
  const int corner = GridVertex(2, 0, 0);
  // Delete the corner's one face and keep the vertex.
  const std::set<int> faces(mesh->GetVertexFaces(corner).begin(), mesh->GetVertexFaces(corner).end());
  // Vertex 0 lies on F0 and F1 and on the outer hole. Only real faces can be deleted, so the hole
  // id is filtered out.
  std::set<int> live;
  for (int f : faces)
    if (f >= 0)
      live.insert(f);
  mesh->DeleteFaces(live, nullptr, nullptr, true);
  ASSERT_TRUE(mesh->VertexSet()->IsElementUsed(corner));
  ASSERT_EQ(FirstFace(*mesh, corner), -1);

  EXPECT_TRUE(mesh->GetVertexFaces(corner).empty());
  EXPECT_TRUE(mesh->GetVertexNeighbours(corner).empty());
  EXPECT_TRUE(mesh->GetVertexNeighbours2(corner).empty());
  // Counts repairs that have run, so it also catches one that was requested and finished inside a
  // query.
  EXPECT_EQ(mesh->RepairsRun(), 0) << "the kept vertex is not a fault to repair";
  EXPECT_TRUE(mesh->VertexSet()->IsElementUsed(corner));
}

// --- Broken fans ----------------------------------------------------------------------------------

TEST_F(NeighbourhoodTest, ABrokenFanOnlyAsksForARepairWhileTheCallerIsInside)
{
  // Queries made through Neighbourhood() only leave a request for repair. The mesh is not altered
  // under a caller that may still be holding face or vertex numbers.
  auto mesh = Make(MeshShapes::Grid(3));
  const int v = GridVertex(3, 1, 1);
  const int stranger = 17;  // a face far from v
  // Confirms that the face does not hold v; otherwise the fan would still be sound and the test
  // would prove nothing.
  ASSERT_LT(mesh->FaceSet()->GetCornerIndex(stranger, v), 0);
  mesh->VertexSet()->SetChannelValue(v, stranger);

  // Called directly, as the mesh's own operations call it: nothing moves.
  EXPECT_TRUE(mesh->Neighbourhood().GetVertexNeighbours(v).empty());
  EXPECT_TRUE(mesh->Neighbourhood().GetVertexFaces(v).empty());
  EXPECT_TRUE(mesh->IsRepairPending());
  EXPECT_EQ(FirstFace(*mesh, v), stranger) << "the walk itself repairs nothing";
}

// The same queries called on the mesh itself: the first one still answers empty, but the repair it
// asked for has run by the time it returns, and the next one gives the full fan.
TEST_F(NeighbourhoodTest, ABrokenFanAnswersEmptyAndTheMeshIsRepairedAfterwards)
{
  struct Breakage {
    const char* name;
    void (*apply)(twTriMeshImpl& mesh, int v);
  };
  const Breakage breakages[] = {
      {"FirstFaceWithoutTheVertex", [](twTriMeshImpl& m, int v) { m.VertexSet()->SetChannelValue(v, 17); }},
      {"UnlinkedNeighbourEntry",
       [](twTriMeshImpl& m, int v) {
         // Cuts the entry of the edge that starts at v, the first step of the clockwise walk. The
         // face on the other side still points back, so the link is broken in one direction only.
         const int f = FirstFace(m, v);
         m.FaceSet()->SetFaceNeighbour(f, m.FaceSet()->GetCornerIndex(f, v), -1);
       }},
  };
  for (const Breakage& b : breakages) {
    SCOPED_TRACE(b.name);
    auto mesh = Make(MeshShapes::Grid(3));
    const int v = GridVertex(3, 1, 1);
    b.apply(*mesh, v);
    // Taken after the damage and before the query, to show that the repair restores the links
    // without dropping or adding vertices or faces.
    const int vertexCount = mesh->VertexSet()->GetNumLiveElements();
    const int faceCount = mesh->FaceSet()->GetNumLiveElements();

    EXPECT_TRUE(mesh->GetVertexFaces(v).empty());
    EXPECT_FALSE(mesh->IsRepairPending()) << "the repair ran when the query returned";
    EXPECT_TRUE(CheckTopology(*mesh));
    EXPECT_EQ(mesh->VertexSet()->GetNumLiveElements(), vertexCount);
    EXPECT_EQ(mesh->FaceSet()->GetNumLiveElements(), faceCount);
    // Six neighbours and six faces are the whole fan of an inner grid vertex.
    EXPECT_EQ(mesh->GetVertexNeighbours(v).size(), 6u);
    EXPECT_EQ(mesh->GetVertexFaces(v).size(), 6u);
  }
}

// Growth that meets a broken fan must not return a partial set, which a caller could take for a
// complete one.
TEST_F(NeighbourhoodTest, GrowingThroughABrokenFanGivesUpWithAnEmptySet)
{
  auto mesh = Make(MeshShapes::Grid(3));
  const int v = GridVertex(3, 1, 1);
  for (int rings : {1, 21, -1}) {
    SCOPED_TRACE(rings);
    // The fan is broken anew in each round, because the growth before it ends with a repaired
    // mesh.
    mesh->VertexSet()->SetChannelValue(v, 17);
    // Vertex 0 is a sound seed; it is dropped along with the broken one.
    std::set<int> vertices{v, 0};
    mesh->GrowVertexSet(vertices, rings);
    EXPECT_TRUE(vertices.empty());
  }
  mesh->VertexSet()->SetChannelValue(v, 17);
  std::set<int> vertices{v};
  mesh->GrowVertexSetExcluding({}, vertices, 3);
  EXPECT_TRUE(vertices.empty());

  EXPECT_TRUE(CheckTopology(*mesh));
  // Marks left by the abandoned growth would hide vertices now.
  std::set<int> seeds{0};
  mesh->GrowVertexSet(seeds, -1);
  // All 4 x 4 vertices of Grid(3), so none was skipped as already visited.
  EXPECT_EQ(seeds.size(), 16u);
}

// --- Edges ------------------------------------------------------------------------------------------

TEST_F(NeighbourhoodTest, EdgeFacesFollowTheEdgeDirection)
{
  auto mesh = Make(MeshShapes::Grid(2));
  // Entry 1 of a boundary vertex's faces is the hole, as the walk test above establishes.
  const int hole = mesh->GetVertexFaces(1)[1];
  ASSERT_LT(hole, -1);
  // The first result is the face that runs p -> q and the second the one that runs q -> p, so
  // swapping the ends swaps the results. On the boundary the hole takes the place of the absent
  // face.
  struct Row {
    const char* name;
    int p, q;
    bool found;
    int first, second;
  };
  const Row rows[] = {
      {"InteriorForward", 4, 5, true, 6, 3},   // F6 holds 4 -> 5, F3 holds 5 -> 4
      {"InteriorBackward", 5, 4, true, 3, 6},
      {"DiagonalAgainstTheFirstFace", 0, 4, true, 1, 0},  // F0 holds 4 -> 0, F1 0 -> 4
      {"BoundaryForward", 1, 2, true, 2, hole},
      {"BoundaryBackward", 2, 1, true, hole, 2},
      {"NoSuchEdge", 0, 8, false, -1, -1},
      {"SameVertex", 4, 4, false, -1, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Filled with 7 to show that both entries are written even when the edge is not found.
    int out[2] = {7, 7};
    EXPECT_EQ(mesh->FindEdgeFaces(r.p, r.q, out), r.found);
    EXPECT_EQ(out[0], r.first);
    EXPECT_EQ(out[1], r.second);
  }
}

TEST_F(NeighbourhoodTest, ThirdVertexOfAFace)
{
  auto mesh = Make(MeshShapes::Grid(2));
  // F6 is (4,5,8). The answer is its first corner that is neither of the two given vertices, so
  // two strangers give 4. An index that names no face gives -1.
  EXPECT_EQ(mesh->GetThirdVertex(6, 4, 5), 8);
  EXPECT_EQ(mesh->GetThirdVertex(6, 8, 4), 5);
  EXPECT_EQ(mesh->GetThirdVertex(6, 4, 4), 5) << "the first other corner";
  EXPECT_EQ(mesh->GetThirdVertex(6, 0, 1), 4);
  EXPECT_EQ(mesh->GetThirdVertex(-5, 4, 5), -1);
  EXPECT_EQ(mesh->GetThirdVertex(99, 4, 5), -1);
}

TEST_F(NeighbourhoodTest, ChainEdgesGivesThePolylineOfTheirVertices)
{
  // Successive edges share a vertex, which decides how each one is turned: in Mixed, {2,1} and
  // {2,3} share 2, so the chain starts at 1. A single edge keeps the order given.
  const struct {
    const char* name;
    std::deque<std::pair<int, int>> edges;
    std::vector<int> chain;
  } rows[] = {
      {"AsGiven", {{1, 2}, {2, 3}, {3, 4}}, {1, 2, 3, 4}},
      {"Reversed", {{2, 1}, {3, 2}}, {1, 2, 3}},
      {"Mixed", {{2, 1}, {2, 3}, {4, 3}}, {1, 2, 3, 4}},
      {"SingleEdge", {{5, 6}}, {5, 6}},
      {"None", {}, {}},
  };
  auto mesh = Make(MeshShapes::Triangle());
  for (const auto& r : rows)
    EXPECT_EQ(mesh->ChainEdges(r.edges), r.chain) << r.name;
}

// --- Surface points -------------------------------------------------------------------------------

ConstrainedPoint VertexPoint(int v)
{
  // The kind says what element means: 1 a vertex, 2 an edge, 3 a face.
  ConstrainedPoint p;
  p.kind = 1;
  p.element = v;
  return p;
}

ConstrainedPoint EdgePoint(int a, int b)
{
  ConstrainedPoint p;
  p.kind = 2;
  p.element = a;
  // An edge point names one end in element and the other here, together with its place along the
  // edge, in this case the middle.
  p.edge = {b, 0.5f};
  return p;
}

ConstrainedPoint FacePoint(int f)
{
  ConstrainedPoint p;
  p.kind = 3;
  p.element = f;
  p.face = {0.3f, 0.3f};
  return p;
}

// A default-constructed point lies on nothing; the queries below must accept it and find nothing.
ConstrainedPoint NoPoint() { return ConstrainedPoint{}; }

TEST_F(NeighbourhoodTest, SurfacePointAdjacencyByTypes)
{
  auto mesh = Make(MeshShapes::Grid(2));
  // A vertex is adjacent to edges that end in it and to faces that hold it, but not to another
  // vertex or itself. Two edge points need a common live face: edges 0-1 and 1-2 share only the
  // hole and are not adjacent. The hole id is written as a subtraction because 2147483648 does not
  // fit an int before it is negated.
  const struct {
    const char* name;
    ConstrainedPoint a, b;
    bool adjacent;
  } rows[] = {
      {"VertexItself", VertexPoint(4), VertexPoint(4), false},
      {"VertexNeighbours", VertexPoint(4), VertexPoint(5), false},
      {"VertexOnEdge", VertexPoint(4), EdgePoint(5, 4), true},
      {"EdgeThroughOtherVertex", EdgePoint(5, 8), VertexPoint(4), false},
      {"VertexOfFace", FacePoint(6), VertexPoint(8), true},
      {"VertexNotOfFace", VertexPoint(0), FacePoint(6), false},
      {"VertexAndHole", VertexPoint(1), FacePoint(-2147483647 - 1), false},
      {"EdgesOfOneFace", EdgePoint(4, 5), EdgePoint(8, 5), true},
      {"EdgesSharingOnlyAVertex", EdgePoint(4, 5), EdgePoint(4, 7), false},
      {"EdgesSharingOnlyTheHole", EdgePoint(0, 1), EdgePoint(1, 2), false},
      {"BoundaryEdgesOfOneFace", EdgePoint(1, 2), EdgePoint(5, 1), true},
      {"EdgeOfFace", EdgePoint(5, 4), FacePoint(3), true},
      {"EdgeOfOtherFace", FacePoint(2), EdgePoint(4, 5), false},
      {"SameFace", FacePoint(2), FacePoint(2), true},
      {"OtherFace", FacePoint(2), FacePoint(3), false},
      {"NoPoint", NoPoint(), NoPoint(), false},
      {"NoPointAndVertex", NoPoint(), VertexPoint(4), false},
  };
  for (const auto& r : rows)
    EXPECT_EQ(mesh->AreSurfacePointsAdjacent(r.a, r.b), r.adjacent) << r.name;
}

TEST_F(NeighbourhoodTest, CommonFaceOfTwoEdgePoints)
{
  auto mesh = Make(MeshShapes::Grid(2));
  // Unlike adjacency, GetCommonFace accepts a hole as the shared face, so its id is needed for the
  // expected values.
  const int hole = mesh->GetVertexFaces(1)[1];
  EXPECT_EQ(mesh->GetCommonFace(EdgePoint(4, 5), EdgePoint(5, 8)), 6);
  // Edge 4-5 lies on F3 and F6, edge 1-5 on F2 and F3, which leaves 3.
  EXPECT_EQ(mesh->GetCommonFace(EdgePoint(4, 5), EdgePoint(1, 5)), 3);
  EXPECT_EQ(mesh->GetCommonFace(EdgePoint(1, 2), EdgePoint(2, 5)), 2);
  EXPECT_EQ(mesh->GetCommonFace(EdgePoint(0, 1), EdgePoint(1, 2)), hole) << "a shared hole is common too";
  EXPECT_EQ(mesh->GetCommonFace(EdgePoint(0, 1), EdgePoint(7, 8)), hole);
  // Edge 3-4 lies on F1 and F4, edge 4-5 on F3 and F6. A shared end vertex is not enough.
  EXPECT_EQ(mesh->GetCommonFace(EdgePoint(3, 4), EdgePoint(4, 5)), -1);
  EXPECT_EQ(mesh->GetCommonFace(VertexPoint(4), EdgePoint(4, 5)), -1) << "edge points only";
  EXPECT_EQ(mesh->GetCommonFace(EdgePoint(0, 8), EdgePoint(0, 8)), -1) << "no such edge";
}

// --- Collections ----------------------------------------------------------------------------------

TEST_F(NeighbourhoodTest, CollectionsOfFacesAndVertices)
{
  auto mesh = Make(MeshShapes::Grid(2));
  const int hole = mesh->GetVertexFaces(1)[1];

  // F0 (0,1,4) and F6 (4,5,8) share vertex 4, which appears once.
  EXPECT_EQ(mesh->CollectFaceVertices({0, 6}), (std::set<int>{0, 1, 4, 5, 8}));
  EXPECT_EQ(mesh->CollectFaceVertices({hole, 2, 42}), (std::set<int>{1, 2, 5})) << "holes and strangers name no vertices";
  // Both corners lie on the one outer hole, so its id is part of the answer; the inner vertex 4
  // below has none.
  EXPECT_EQ(mesh->CollectFacesOfVertices({0, 8}), (std::set<int>{hole, 0, 1, 6, 7}));
  EXPECT_EQ(mesh->CollectFacesOfVertices({4}), (std::set<int>{0, 1, 3, 4, 6, 7}));

  EXPECT_EQ(mesh->CollectSurfacePointFaces(VertexPoint(1)), (std::set<int>{hole, 0, 2, 3}));
  EXPECT_EQ(mesh->CollectSurfacePointFaces(EdgePoint(4, 5)), (std::set<int>{3, 6}));
  EXPECT_EQ(mesh->CollectSurfacePointFaces(EdgePoint(1, 2)), (std::set<int>{hole, 2}));
  EXPECT_TRUE(mesh->CollectSurfacePointFaces(EdgePoint(0, 8)).empty()) << "a missing edge has no faces";
  EXPECT_EQ(mesh->CollectSurfacePointFaces(FacePoint(5)), (std::set<int>{5}));
  EXPECT_TRUE(mesh->CollectSurfacePointFaces(NoPoint()).empty());

  // A result set handed back as the input of the query that fills it.
  const std::set<int>& vertices = mesh->CollectFaceVertices({6});  // 4, 5, 8
  // The input may be the very set that the query fills, so clearing it before reading would lose
  // the request. Faces 4 and 5 give 3, 4, 6 and 7; there is no face 8.
  EXPECT_EQ(mesh->CollectFaceVertices(vertices), (std::set<int>{3, 4, 6, 7})) << "read as faces 4, 5 and 8";
  const std::set<int>& faces = mesh->CollectFacesOfVertices({0});  // the hole, 0, 1
  // The hole id in the input names no vertex and is passed over, while the hole in the result
  // comes from the boundary vertices 0 and 1.
  EXPECT_EQ(mesh->CollectFacesOfVertices(faces), (std::set<int>{hole, 0, 1, 2, 3})) << "read as vertices 0 and 1";
}

// The corners of a few faces (a brush's footprint) and of many come from
// two ways of marking them; both answer each live face's corners once, in
// ascending order, whatever order the faces lie in.
TEST_F(NeighbourhoodTest, FaceVerticesOfFewAndOfManyFacesAreTheCornersInOrder)
{
  auto mesh = Make(MeshShapes::Grid(40));
  twTriSetImpl* faces = mesh->FaceSet();
  const int faceCount = faces->GetNumElements();
  ASSERT_GT(mesh->VertexSet()->GetNumElements(), 1600);
  // Faces 7, 8 and 9 lie next to each other and share corners, 901 is deleted below, and the last
  // index lies past the end of the face set.
  const twElementSet few{7, 8, 9, 900, 901, 2500, faceCount + 5};
  twElementSet many;
  many.InsertRange(0, faceCount - 1);
  // Deleted after both selections are made, so each of them still names faces that are no longer
  // live.
  ASSERT_TRUE(faces->DeleteElement(901));
  ASSERT_TRUE(faces->DeleteElement(faceCount - 2));

  for (const twElementSet* selected : std::vector<const twElementSet*>{&few, &many}) {
    std::set<int> expected;
    selected->ForEach([&](int f) {
      // The range test keeps the index past the end away from IsElementUsed.
      if (f < faceCount && faces->IsElementUsed(f))
        expected.insert(faces->GetFaceVertices(f), faces->GetFaceVertices(f) + 3);
    });
    const std::vector<int> corners = mesh->FaceVerticesOf(*selected);
    // A std::set is sorted and free of duplicates, so equality with its sequence proves both the
    // order and that each corner comes once.
    EXPECT_EQ(corners, std::vector<int>(expected.begin(), expected.end())) << selected->size() << " faces";
  }
}

// --- Growth ---------------------------------------------------------------------------------------

TEST_F(NeighbourhoodTest, GrowingAddsExactlyTheAskedRings)
{
  const int n = 50;
  auto mesh = Make(MeshShapes::Grid(n));
  const EdgeGraph graph(*mesh);
  // The centre is 25 steps from the nearest side, so its growth stays inside the grid for all the
  // ring counts below. The two corners test growth from several seeds along the boundary.
  const std::set<int> centre{GridVertex(n, 25, 25)};
  const std::set<int> corner{GridVertex(n, 0, 0), GridVertex(n, 50, 50)};
  // 21 rings and more go through the byte marks; the same seeds twice in a
  // row show that no mark outlives its call.
  for (int rings : {1, 2, 20, 21, 24, 21, 0}) {
    for (const std::set<int>& seeds : {centre, corner}) {
      SCOPED_TRACE(testing::Message() << rings << " rings from " << *seeds.begin());
      // GrowVertexSet changes the set in place, so each run gets its own copy of the seeds.
      std::set<int> vertices = seeds;
      mesh->GrowVertexSet(vertices, rings);
      EXPECT_EQ(vertices, graph.Grow(seeds, rings));
    }
  }
  std::set<int> empty;
  // No seeds is a valid request and leaves the set empty.
  mesh->GrowVertexSet(empty, 3);
  EXPECT_TRUE(empty.empty());
  EXPECT_FALSE(mesh->VertexSet()->HasAttribute(11)) << "no scratch attribute is left behind";
}

TEST_F(NeighbourhoodTest, UnlimitedGrowthCoversTheConnectedPieceOnly)
{
  // The apex is split into one vertex per cone: two pieces.
  auto mesh = Make(MeshShapes::ConesTouchingAtApex());
  const EdgeGraph graph(*mesh);
  // Vertices 1 and 4 lie in different cones. The fixed size of 4 is checked beside the graph's
  // answer, so that it does not rest on the graph alone.
  for (int seed : {1, 4}) {
    std::set<int> vertices{seed};
    mesh->GrowVertexSet(vertices, -1);
    EXPECT_EQ(vertices.size(), 4u) << seed;
    EXPECT_EQ(vertices, graph.Grow({seed}, -1)) << seed;
  }
  // With a seed in each piece, both are covered in one call.
  std::set<int> both{1, 4};
  mesh->GrowVertexSet(both, -1);
  EXPECT_EQ(both.size(), 8u);
}

TEST_F(NeighbourhoodTest, GrowingExcludingCountsTheSeedRing)
{
  const int n = 6;
  auto mesh = Make(MeshShapes::Grid(n));
  const EdgeGraph graph(*mesh);
  // A wall down column 3 that growth may not enter or cross.
  std::set<int> wall;
  for (int y = 0; y <= n; ++y)
    wall.insert(GridVertex(n, 3, y));
  const std::set<int> seeds{GridVertex(n, 1, 1)};
  // A count includes the seeds themselves: 1 adds nothing and 3 adds two rings. Zero and negative
  // counts grow without limit, hence the shift to count - 1, or -1, for the graph.
  for (int count : {1, 2, 3, 0, -4}) {
    SCOPED_TRACE(count);
    std::set<int> vertices = seeds;
    mesh->GrowVertexSetExcluding(wall, vertices, count);
    EXPECT_EQ(vertices, graph.Grow(seeds, count <= 0 ? -1 : count - 1, wall));
  }
  std::set<int> vertices = seeds;
  mesh->GrowVertexSetExcluding(wall, vertices, 0);
  // Three columns of seven vertices. The wall itself is not part of the result.
  EXPECT_EQ(vertices.size(), 21u) << "columns 0 to 2";
}

TEST_F(NeighbourhoodTest, RegionFloodStopsAtBarrierFaces)
{
  const int n = 4;
  auto mesh = Make(MeshShapes::Grid(n));
  // Barriers: both faces of every quad in column 2.
  twTriSetImpl* faces = mesh->FaceSet();
  // The quad at (x, y) has the faces 2 * (y * n + x) and the one after it. User flag bit 0 is what
  // makes a face a barrier to GrowVertexRegion.
  for (int y = 0; y < n; ++y)
    for (int f : {2 * (y * n + 2), 2 * (y * n + 2) + 1})
      faces->SetUserFlagBit(f, 0);

  // The seeds are given with the higher index first, so the ascending order checked below cannot
  // come from the input order.
  const std::vector<int> region = mesh->GrowVertexRegion({GridVertex(n, 0, 4), GridVertex(n, 0, 0)});
  // Must hold before the first two entries are read.
  ASSERT_GE(region.size(), 2u);
  EXPECT_EQ(region[0], GridVertex(n, 0, 0)) << "seeds first, ascending";
  EXPECT_EQ(region[1], GridVertex(n, 0, 4));
  std::set<int> expected;
  // Column 2 belongs to the region because its vertices are also corners of the unflagged quads of
  // column 1. Only the vertices beyond the barrier faces stay out.
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= 2; ++x)
      expected.insert(GridVertex(n, x, y));
  EXPECT_EQ(std::set<int>(region.begin(), region.end()), expected);
  // The set comparison above hides duplicates; the equal size rules them out.
  EXPECT_EQ(region.size(), expected.size()) << "each vertex once";
  // Ring by ring: the distance from the seeds never decreases along it.
  const std::map<int, int> distance = EdgeGraph(*mesh).Distances({region[0], region[1]});
  for (size_t i = 1; i < region.size(); ++i)
    EXPECT_LE(distance.at(region[i - 1]), distance.at(region[i])) << "entry " << i;
}

}  // namespace
