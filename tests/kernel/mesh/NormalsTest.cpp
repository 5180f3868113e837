// Face and vertex normals (full and local updates, the repair of vanishing
// normals), quad pairs and quad-grid navigation, the face and vertex regions
// grown over fans, and the facing weights.

#include "MeshFixture.h"
#include "MeshTopologyChecker.h"
#include "twPointSet.h"
#include "twTriSetImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks normals, quad pairs and fan regions of triangle meshes on small shapes whose answers can
// be worked out by hand. Each test has the fixture's kernel build its meshes, sets up attributes,
// quad links or faulty entries on them, runs one operation and compares the stored data with
// literal values or a brute-force count. Two conventions carry through the tests: a vertex's
// channel value names the first face of its fan, and a quad is known by the index of its second
// triangle. Face normals are stored only where the attribute with this id was created before the
// update, so tests that read them back after a full update create it first.
constexpr int kFaceNormals = twTriSetImpl::kNormals;

::testing::AssertionResult Near(const twVec3f& actual, const twVec3f& expected, float tolerance = 1e-5f)
{
  // The tolerance applies to each component on its own, not to the length of the difference. A NaN
  // component fails too, since a comparison with NaN is false.
  if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
      std::fabs(actual.z - expected.z) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") instead of ("
                                       << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// Lets expected corner normals be written as sums of face directions: Unit(1, -2, -2) is (1, -2,
// -2) / 3.
twVec3f Unit(float x, float y, float z) { return twVec3f(x, y, z).Normalized(); }

// Returns -1 when the mesh has no hole, because the id keeps its starting value unless the face
// set writes one. Tests use the id to check how a hole is treated where face ids are expected.
int FirstHole(twTriMeshImpl& mesh)
{
  int id = -1;
  mesh.FaceSet()->GetFirstHoleId(&id);
  return id;
}

class NormalsTest : public ::testing::Test {
protected:
  MeshKernel kernel;
};

// --- Full update ----------------------------------------------------------------------------------

TEST_F(NormalsTest, CubeFacesPointOutAndCornersWeighTheirFacesByArea)
{
  // The cube has two triangles per side, so f / 2 below turns a face index into its side: faces 4
  // and 5 both belong to side 2, which looks along -y.
  auto mesh = kernel.Make(MeshShapes::Cube());
  mesh->FaceSet()->CreateAttribute(kFaceNormals);
  mesh->UpdateNormals(false, false, false);

  const twVec3f sides[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  for (int f = 0; f < 12; ++f) {
    EXPECT_TRUE(Near(mesh->GetFaceNormal(f), sides[f / 2])) << "face " << f;
    // The cross product is not normalized. Half of a unit side has area 1/2, so its length is 1
    // and it happens to equal the unit normal.
    EXPECT_TRUE(Near(mesh->GetFaceCrossProduct(f), sides[f / 2])) << "twice the area of a half side, face " << f;
  }
  twPointSet* v = mesh->VertexSet();
  // Corner 0 has one triangle on each of its sides; corner 1 two on the
  // bottom and the front and one on the right: area weighting tells them apart.
  EXPECT_TRUE(Near(v->GetNormal(0, 0), Unit(-1, -1, -1)));
  // The sum is two bottom triangles (0, 0, -2), two front ones (0, -2, 0) and one on the right (1,
  // 0, 0). Counting each side once would give (1, -1, -1) instead.
  EXPECT_TRUE(Near(v->GetNormal(1, 0), Unit(1, -2, -2)));
  EXPECT_TRUE(Near(v->GetNormal(7, 0), Unit(1, 1, 1))) << "one triangle on each side at corner 7";
}

TEST_F(NormalsTest, FlatGridHasUpNormalsEverywhere)
{
  // Grid(3) has 3 x 3 cells, which makes 18 triangles over 4 x 4 = 16 vertices.
  auto mesh = kernel.Make(MeshShapes::Grid(3));
  mesh->FaceSet()->CreateAttribute(kFaceNormals);
  mesh->UpdateNormals(false, false, false);
  for (int f = 0; f < 18; ++f)
    EXPECT_TRUE(Near(mesh->GetFaceNormal(f), {0, 0, 1})) << "face " << f;
  for (int v = 0; v < 16; ++v)
    EXPECT_TRUE(Near(mesh->VertexSet()->GetNormal(v, 0), {0, 0, 1})) << "vertex " << v;
}

// A flat square with a sliver on its lower edge: vertex 4 lies on the edge
// 0-1, so its only face has no area.
MeshShape SquareWithSliver()
{
  MeshShape s;
  s.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 0, 0}};
  // The sliver runs along the edge as 1-0 while face 0 runs 0-1, so the two are properly oriented
  // neighbours and the fan of vertex 0 passes through both.
  s.faces = {{0, 1, 2}, {0, 2, 3}, {1, 0, 4}};
  return s;
}

// Runs the same shape with and without repair. A face without area adds nothing to a sum, so
// vertex 4 has no direction of its own, while vertex 0 still gets one from its two sound faces.
TEST_F(NormalsTest, DegenerateFaceAndItsLoneVertexTakeTheNeighbourhoodNormal)
{
  struct Case {
    const char* name;
    bool repair;
    twVec3f sliverVertex;
    twVec3f sliverFace;
  };
  const Case cases[] = {
      {"repaired from the rings", true, {0, 0, 1}, {0, 0, 1}},
      {"fallbacks without repair", false, {1, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = kernel.Make(SquareWithSliver());
    mesh->FaceSet()->CreateAttribute(kFaceNormals);
    // The first flag deletes isolated vertices, and the other two ask for repair. They are
    // switched together here, so this test does not tell their separate effects apart.
    mesh->UpdateNormals(false, c.repair, c.repair);
    // Straight up, not leaning towards the placeholder (1, 0, 0) of the
    // vertex being repaired.
    EXPECT_TRUE(Near(mesh->VertexSet()->GetNormal(4, 0), c.sliverVertex));
    EXPECT_TRUE(Near(mesh->GetFaceNormal(2), c.sliverFace));
    EXPECT_TRUE(Near(mesh->VertexSet()->GetNormal(0, 0), {0, 0, 1}));
  }
}

// Damages the fan of one of two vertices that need repair, then looks at the mesh twice: inside
// the outer operation, where the damage is still there, and after it, where the mesh has been
// mended.
TEST_F(NormalsTest, RepairGoesOnPastABrokenFanThatTheMeshMendsAfterwards)
{
  // Slivers on the lower and the upper edge of the square: vertices 4 and 5
  // each have one face without area.
  MeshShape shape = SquareWithSliver();
  shape.points.push_back({0.5f, 1, 0});
  shape.faces.push_back({3, 2, 5});
  auto mesh = kernel.Make(shape);
  mesh->FaceSet()->CreateAttribute(kFaceNormals);
  twPointSet* vertices = mesh->VertexSet();
  // Face 1 is {0, 2, 3}, so a walk around vertex 4 that starts there cannot find the vertex.
  vertices->SetChannelValue(4, 1);  // a first face that does not hold vertex 4
  {
    // Inside one operation the broken fan answers empty and waits.
    twTriMeshImpl::OperationScope outer(*mesh);
    mesh->UpdateNormals(false, true, true);
    EXPECT_TRUE(Near(vertices->GetNormal(4, 0), {1, 0, 0})) << "its ring came back empty";
    EXPECT_TRUE(Near(vertices->GetNormal(5, 0), {0, 0, 1})) << "the next bad vertex is still repaired";
    EXPECT_TRUE(Near(mesh->GetFaceNormal(3), {0, 0, 1})) << "and so are the bad faces";
  }
  EXPECT_TRUE(CheckTopology(*mesh));
  EXPECT_TRUE(Near(vertices->GetNormal(4, 0), {0, 0, 1})) << "mended when the outer operation returned";
}

// Saves the good normals, overwrites them with a stale one and breaks the fan of vertex 2. The
// first local update has to serve the sound vertices and trigger the mending, and a second one
// then has to bring vertex 2 back.
TEST_F(NormalsTest, LocalUpdateReadsABrokenFanAsEmptyAndHasTheMeshMendIt)
{
  auto mesh = kernel.Make(MeshShapes::OpenBox());
  twPointSet* vertices = mesh->VertexSet();
  std::vector<twVec3f> fresh;
  for (int i = 0; i < 8; ++i)
    fresh.push_back(vertices->GetNormal(i, 0));
  // Planting a known wrong normal shows whether a vertex was recomputed. Without it an update that
  // did nothing would pass, as the old normals were already right.
  const twVec3f stale(0, 1, 0);
  for (int i = 0; i < 8; ++i)
    vertices->SetNormal(i, &stale);
  // A first face that does not hold the vertex breaks its fan.
  const int broken = 2;
  // Searches for a face without the vertex instead of naming one, so the test does not depend on
  // how the box numbers its faces. The ASSERT below stops the test if there is none.
  int foreign = -1;
  for (int f = 0; f < mesh->FaceSet()->GetNumElements() && foreign < 0; ++f) {
    const int* t = mesh->FaceSet()->GetFaceVertices(f);
    if (t[0] != broken && t[1] != broken && t[2] != broken)
      foreign = f;
  }
  ASSERT_GE(foreign, 0);
  vertices->SetChannelValue(broken, foreign);
  mesh->UpdateNormalsAtVertices(std::vector<int>{0, broken, 6});
  EXPECT_TRUE(CheckTopology(*mesh)) << "mended when the update returned";
  EXPECT_TRUE(Near(vertices->GetNormal(0, 0), fresh[0])) << "the vertices around it are still updated";
  EXPECT_TRUE(Near(vertices->GetNormal(6, 0), fresh[6]));
  // The first call mended the topology as it returned, after the normals were computed, so the
  // normal of the broken vertex is asked for again here.
  mesh->UpdateNormalsAtVertices(std::vector<int>{broken});
  EXPECT_TRUE(Near(vertices->GetNormal(broken, 0), fresh[broken])) << "and the mended fan reads whole";
}

// One grid cell with vertices 0 to 3, plus vertex 4, which belongs to no face.
MeshShape GridWithLoosePoint()
{
  MeshShape s = MeshShapes::Grid(1);
  s.points.push_back({5, 5, 5});
  return s;
}

TEST_F(NormalsTest, IsolatedVertexIsDeletedOnlyWhenAsked)
{
  auto kept = kernel.Make(GridWithLoosePoint(), MeshKernel::kNoTopology);
  kept->UpdateNormals(false, false, false);
  ASSERT_EQ(kept->VertexSet()->GetNumElements(), 5);
  // A vertex without faces gets a zero normal, unlike one whose faces have no area, which falls
  // back to (1, 0, 0) when it is not repaired.
  EXPECT_TRUE(Near(kept->VertexSet()->GetNormal(4, 0), {0, 0, 0}));
  EXPECT_TRUE(Near(kept->VertexSet()->GetNormal(0, 0), {0, 0, 1}));

  auto dropped = kernel.Make(GridWithLoosePoint(), MeshKernel::kNoTopology);
  dropped->UpdateNormals(true, false, false);
  // The count falls from 5 to 4 because the slot itself is removed. A deletion without compaction
  // would leave 5 slots with one marked as deleted.
  EXPECT_EQ(dropped->VertexSet()->GetNumElements(), 4) << "deleted and compacted";
  EXPECT_FALSE(dropped->VertexSet()->HasDeletedElements(0));
  EXPECT_TRUE(Near(dropped->VertexSet()->GetNormal(3, 0), {0, 0, 1}));
}

// Repair reads the rings around a vertex, which needs first faces and neighbours. The mesh starts
// with vertex triples alone, so asking for repair has to create them.
TEST_F(NormalsTest, RepairOnBareTriplesBuildsTheTopologyFirst)
{
  auto mesh = kernel.Make(MeshShapes::Cube(), MeshKernel::kNoTopology);
  ASSERT_FALSE(mesh->VertexSet()->HasAttribute(twTriMeshImpl::kFirstFaces));
  mesh->UpdateNormals(false, true, true);
  EXPECT_TRUE(mesh->VertexSet()->HasAttribute(twTriMeshImpl::kFirstFaces));
  EXPECT_TRUE(CheckTopology(*mesh));
  EXPECT_TRUE(Near(mesh->VertexSet()->GetNormal(7, 0), Unit(1, 1, 1)));
}

// --- Local updates --------------------------------------------------------------------------------

TEST_F(NormalsTest, LocalUpdatesRecomputeExactlyTheVerticesTheyName)
{
  const twVec3f stale(0, 1, 0);
  struct Case {
    const char* name;
    std::function<void(twTriMeshImpl&)> update;
    // For the face forms these are the corners of the face or the rim of the hole, not the face
    // ids passed in.
    std::set<int> recomputed;
  };
  const Case cases[] = {
      {"vertex list", [](twTriMeshImpl& m) { m.UpdateNormalsAtVertices(std::vector<int>{0, 5, 5}); }, {0, 5}},
      {"vertex set", [](twTriMeshImpl& m) { m.UpdateNormalsAtVertices(std::set<int>{1}); }, {1}},
      {"unordered list with indices past the mesh",
       [](twTriMeshImpl& m) { m.UpdateNormalsAtVertices(std::vector<int>{6, -1, 1 << 30, 2, 6, 8}); },
       {2, 6}},
      {"face list", [](twTriMeshImpl& m) { m.UpdateNormalsAt(std::vector<int>{4}); }, {2, 3, 6}},
      {"hole in a set", [](twTriMeshImpl& m) { m.UpdateNormalsAt(std::set<int>{FirstHole(m)}); }, {4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = kernel.Make(MeshShapes::OpenBox());
    twPointSet* v = mesh->VertexSet();
    std::vector<twVec3f> fresh;
    for (int i = 0; i < 8; ++i) {
      fresh.push_back(v->GetNormal(i, 0));
      v->SetNormal(i, &stale);
    }
    c.update(*mesh);
    for (int i = 0; i < 8; ++i)
      EXPECT_TRUE(Near(v->GetNormal(i, 0), c.recomputed.count(i) ? fresh[i] : stale)) << "vertex " << i;
  }
}

// The local update takes no repair flags, yet vertex 4, whose one face has no area, must come out
// pointing up and not as the placeholder. The tolerance is wider than the default 1e-5.
TEST_F(NormalsTest, LocalUpdateRepairsAVertexWhoseFacesHaveNoArea)
{
  auto mesh = kernel.Make(SquareWithSliver());
  const twVec3f stale(0, 1, 0);
  mesh->VertexSet()->SetNormal(4, &stale);
  mesh->UpdateNormalsAtVertices(std::vector<int>{4});
  EXPECT_TRUE(Near(mesh->VertexSet()->GetNormal(4, 0), {0, 0, 1}, 1e-4f));
}

TEST_F(NormalsTest, TransformNormalsAppliesTheLinearPartWithoutRenormalising)
{
  auto mesh = kernel.Make(MeshShapes::Cube());
  twXformf m;
  m(0, 0) = m(1, 1) = m(2, 2) = 2.0f;
  m(0, 3) = 7.0f;  // a translation moves no direction
  EXPECT_TRUE(mesh->TransformNormals(m));
  // The result has length 2, not 1. A caller that passes a scaling matrix and needs unit normals
  // has to normalize them itself.
  EXPECT_TRUE(Near(mesh->VertexSet()->GetNormal(0, 0), Unit(-1, -1, -1) * 2.0f));
}

// With no stored normals the face normal is worked out from the corners. After the deletion both
// queries must answer with a zero vector and not with values from the old corners.
TEST_F(NormalsTest, FaceNormalWithoutStoredNormalsAndOfADeletedFace)
{
  auto mesh = kernel.Make(MeshShapes::Triangle());
  ASSERT_FALSE(mesh->FaceSet()->HasAttribute(kFaceNormals));
  EXPECT_TRUE(Near(mesh->GetFaceNormal(0), {0, 0, 1}));
  EXPECT_TRUE(Near(mesh->GetFaceCrossProduct(0), {0, 0, 1}));
  mesh->FaceSet()->DeleteElement(0);
  EXPECT_TRUE(Near(mesh->GetFaceNormal(0), {0, 0, 0}));
  EXPECT_TRUE(Near(mesh->GetFaceCrossProduct(0), {0, 0, 0}));
}

// --- Quads ----------------------------------------------------------------------------------------

// Grid cell (x, y) of an n x n grid holds faces 2k and 2k + 1 (k = y n + x),
// the first {a, b, d} and the second {a, d, c} with the diagonal a-d.
int FirstOf(int n, int x, int y) { return 2 * (y * n + x); }
// The second triangle's index serves as the quad's name in the queries below. In a 3 x 3 grid the
// middle cell has faces 8 and 9, so its quad is 9.
int QuadOf(int n, int x, int y) { return FirstOf(n, x, y) + 1; }

// Pairs the two triangles of each cell except those listed in plainCells, which stay single
// triangles. Cells are given as (x, y).
std::unique_ptr<twTriMeshImpl> QuadGrid(MeshKernel& kernel, int n, std::set<std::pair<int, int>> plainCells = {})
{
  auto mesh = kernel.Make(MeshShapes::Grid(n));
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      if (!plainCells.count({x, y})) {
        EXPECT_TRUE(mesh->MakeQuad(FirstOf(n, x, y), QuadOf(n, x, y)));
      }
    }
  }
  return mesh;
}

// Edge two runs from corner 2 back to corner 0. Face 1 starts as {0, 3, 2} with the diagonal on
// edge 0, so it has to be turned to {3, 2, 0}, and data stored per corner must turn with it.
TEST_F(NormalsTest, MakeQuadTurnsBothTrianglesSoTheDiagonalIsEdgeTwo)
{
  auto mesh = kernel.Make(MeshShapes::Grid(1));
  twTriSetImpl* faces = mesh->FaceSet();
  // Corner texture indices of both families name their corner's vertex.
  for (int id : {twTriSetImpl::kCornerUVsA, twTriSetImpl::kCornerUVsB}) {
    // The value 100 + vertex ties each corner entry to its vertex. If a face were turned without
    // its texture indices, entry k would no longer match corner k.
    faces->CreateAttribute(id);
    for (int f = 0; f < 2; ++f)
      for (int k = 0; k < 3; ++k)
        static_cast<int*>(faces->GetAttributeData(id))[3 * f + k] = 100 + faces->GetFaceVertices(f)[k];
  }
  ASSERT_TRUE(mesh->MakeQuad(0, 1));

  for (int f = 0; f < 2; ++f) {
    const int* t = faces->GetFaceVertices(f);
    // The two faces run along the diagonal in opposite directions, so this comparison relies on
    // the edge key ignoring the order of its ends.
    EXPECT_EQ(twEdgeKey(t[2], t[0]), twEdgeKey(0, 3)) << "face " << f;
    EXPECT_EQ(faces->GetFaceNeighbours(f)[2], 1 - f);
    for (int id : {twTriSetImpl::kCornerUVsA, twTriSetImpl::kCornerUVsB})
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(static_cast<int*>(faces->GetAttributeData(id))[3 * f + k], 100 + t[k]) << "attribute " << id;
  }
  // The first triangle stores the plain index of the second. The second stores the index of the
  // first with the top bit set, which marks its role and here leaves 0x80000000 for face 0.
  EXPECT_EQ(faces->GetQuadLink(0), 1);
  EXPECT_EQ(static_cast<uint32_t>(faces->GetQuadLink(1)), 0x80000000u);
  EXPECT_TRUE(CheckTopology(*mesh));
  EXPECT_TRUE(Near(mesh->GetFaceCrossProduct(1), {0, 0, 1})) << "turning keeps the orientation";
}

// A triangle belongs to one quad at a time. Face 0 changes from second partner 1 to first partner
// 3, and face 1 must go back to -1 or it would still claim face 0.
TEST_F(NormalsTest, RepairingAFaceUnlinksItsFormerPartner)
{
  auto mesh = kernel.Make(MeshShapes::Grid(2));
  twTriSetImpl* faces = mesh->FaceSet();
  ASSERT_TRUE(mesh->MakeQuad(0, 1));
  ASSERT_TRUE(mesh->MakeQuad(3, 0));  // face 0 now pairs across the edge 1-4
  EXPECT_EQ(faces->GetQuadLink(1), -1);
  EXPECT_EQ(faces->GetQuadLink(3), 0);
  // Face 0 is now the second triangle, so its link is the top bit plus 3.
  EXPECT_EQ(static_cast<uint32_t>(faces->GetQuadLink(0)), 0x80000003u);
  EXPECT_TRUE(mesh->IsQuadDiagonal(1, 4));
  EXPECT_FALSE(mesh->IsQuadDiagonal(0, 4));
  EXPECT_TRUE(CheckTopology(*mesh));

  // Refused pairs: a face with itself, and a face with a deleted partner.
  EXPECT_FALSE(mesh->MakeQuad(2, 2));
  faces->DeleteElement(5);
  EXPECT_FALSE(mesh->MakeQuad(4, 5));
}

// One cell is left unpaired so that the queries meet quads, plain triangles, the border and an
// edge that does not exist in the same mesh.
TEST_F(NormalsTest, QuadQueriesOnAGridWithOnePlainCell)
{
  // Grid(2): vertex 4 is the centre; cell (1, 1) stays two plain triangles 6, 7.
  auto mesh = QuadGrid(kernel, 2, {{1, 1}});

  struct EdgeCase {
    int a, b;
    bool diagonal;
    // A quad appears as the index of its second triangle. A plain triangle f appears as -f - 1, so
    // 6 becomes -7 and 7 becomes -8, and the empty side of the border gives -1.
    int q0, q1;
  };
  const EdgeCase edges[] = {
      {0, 4, true, 1, 1},    // diagonal of quad 1: the same quad on both sides
      {4, 0, true, 1, 1},
      {1, 4, false, 1, 3},   // between two quads
      {4, 5, false, -7, 3},  // plain triangle 6 against quad 3
      {4, 8, false, -8, -7}, // the plain cell's diagonal
      {0, 1, false, 1, -1},  // the border
  };
  for (const EdgeCase& e : edges) {
    SCOPED_TRACE(std::to_string(e.a) + "-" + std::to_string(e.b));
    EXPECT_EQ(mesh->IsQuadDiagonal(e.a, e.b), e.diagonal);
    // The zeros are valid face ids, so an entry the query failed to write would show up against
    // the expected values.
    int q[2] = {0, 0};
    EXPECT_TRUE(mesh->FindQuadEdgeFaces(e.a, e.b, q));
    EXPECT_EQ(q[0], e.q0);
    EXPECT_EQ(q[1], e.q1);
  }
  int q[2] = {0, 0};
  EXPECT_FALSE(mesh->FindQuadEdgeFaces(0, 8, q)) << "no such edge";

  struct OppositeCase {
    int a, b, face;
    int expectA, expectB;
  };
  // Quad 1 runs around 0, 1, 4, 3, so 0-1 lies opposite 3-4, and 1-4 opposite 0-3. Either triangle
  // of the quad may be named, even when the edge belongs to the other one.
  const OppositeCase opposites[] = {
      {0, 1, 0, 3, 4}, {3, 4, 1, 0, 1}, {1, 4, 1, 0, 3}, {0, 3, 0, 1, 4},
      {4, 1, 0, 0, 3},   // given unsorted
      {0, 4, 0, -1, -1}, // the diagonal has no opposite
      {4, 5, 6, -1, -1}, // a plain triangle is no quad
  };
  for (const OppositeCase& o : opposites) {
    int e[2] = {0, 0};
    EXPECT_EQ(mesh->GetOppositeQuadEdge(e, o.a, o.b, o.face), e);
    EXPECT_EQ(e[0], o.expectA) << o.a << "-" << o.b << " in face " << o.face;
    EXPECT_EQ(e[1], o.expectB) << o.a << "-" << o.b << " in face " << o.face;
  }

  EXPECT_EQ(mesh->GetQuadAcrossEdge(1, 4, 1), 3);
  EXPECT_EQ(mesh->GetQuadAcrossEdge(1, 4, 3), 1);
  // Here the plain triangle comes back as its own index 6, not as the -7 that FindQuadEdgeFaces
  // reports for the same edge.
  EXPECT_EQ(mesh->GetQuadAcrossEdge(4, 5, 3), 6);
  EXPECT_LT(mesh->GetQuadAcrossEdge(0, 1, 1), 0) << "a hole lies across the border";
  EXPECT_EQ(mesh->GetQuadAcrossEdge(0, 8, 1), -1);

  // The leftover entry shows that the query clears the list before filling it.
  std::vector<int> quads = {99};
  mesh->GetVertexQuads(quads, 4);
  std::sort(quads.begin(), quads.end());
  // Six faces meet at vertex 4: 0, 1, 3, 4, 6 and 7. Faces 0 and 1 fold into quad 1, and face 4
  // stands for quad 5 although face 5 does not touch the vertex.
  EXPECT_EQ(quads, (std::vector<int>{1, 3, 5, 6, 7}));

  std::vector<std::pair<int, int>> quadEdges = {{9, 9}};
  mesh->GetQuadEdges(quadEdges, 4);
  std::set<std::pair<int, int>> got(quadEdges.begin(), quadEdges.end());
  // Equal sizes mean the list holds no edge twice, which the set alone would hide.
  EXPECT_EQ(quadEdges.size(), got.size());
  EXPECT_EQ(got, (std::set<std::pair<int, int>>{{1, 4}, {3, 4}, {4, 5}, {4, 7}, {4, 8}}))
      << "the quad diagonal 0-4 is dropped, the plain diagonal 4-8 kept";
}

// The mesh never gets quad links here. The queries must still overwrite their outputs, with -1 for
// ids and an empty strip, so that no stale value of the caller survives.
TEST_F(NormalsTest, QuadQueriesWithoutQuadLinksSeeOnlyTriangles)
{
  auto mesh = kernel.Make(MeshShapes::Grid(1));
  int q[2] = {0, 0};
  EXPECT_FALSE(mesh->FindQuadEdgeFaces(0, 3, q));
  EXPECT_EQ(q[0], -1);
  EXPECT_EQ(q[1], -1);
  EXPECT_FALSE(mesh->IsQuadDiagonal(0, 3));
  int e[2] = {0, 0};
  mesh->GetOppositeQuadEdge(e, 0, 1, 0);
  EXPECT_EQ(e[0], -1);
  std::vector<int> quads;
  // Vertex 0 lies on the border, so its fan also passes through the hole, and the hole is counted
  // in the result. Callers have to expect such an entry.
  EXPECT_EQ(mesh->GetVertexQuads(quads, 0).size(), 3u) << "two faces and the hole";
  twQuadStrip strip;
  strip.startQuad = 0;
  strip.quads = {5};
  mesh->CollectQuadStrip(strip);
  EXPECT_TRUE(strip.quads.empty());
}

TEST_F(NormalsTest, QuadStripRunsAcrossTheGridBetweenItsFlanks)
{
  // Grid(3): row y = 1 lies between the horizontal lines through vertices
  // 4..7 (bottom) and 8..11 (top).
  auto mesh = QuadGrid(kernel, 3);
  // These are quads 7, 9 and 11, listed from left to right. Each flank edge stands at the same
  // position as its quad, so the three lists have to stay in step.
  const std::deque<int> row = {QuadOf(3, 0, 1), QuadOf(3, 1, 1), QuadOf(3, 2, 1)};
  const std::deque<twEdgeKey> bottom = {{4, 5}, {5, 6}, {6, 7}};
  const std::deque<twEdgeKey> top = {{8, 9}, {9, 10}, {10, 11}};

  // The strip leaves a quad through the side opposite the one it entered by, starting at the
  // reference edge. The three starts must yield the same order, so quads found on the near side of
  // the start have to go to the front.
  struct Case {
    const char* name;
    int start;
    twEdgeKey reference;
  };
  const Case cases[] = {
      {"from the middle, both ways", QuadOf(3, 1, 1), {5, 9}},
      {"from the border", QuadOf(3, 0, 1), {4, 8}},
      {"from the first triangle of the start quad", FirstOf(3, 1, 1), {5, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    twQuadStrip strip;
    strip.startQuad = c.start;
    strip.referenceEdge = c.reference;
    mesh->CollectQuadStrip(strip);
    EXPECT_EQ(strip.quads, row);
    EXPECT_EQ(strip.flankC, bottom);
    EXPECT_EQ(strip.flankD, top);
  }

  twEdgeKey a(5, 9), b, c, d;
  int qa = 0, qb = 0, qc = 0, qd = 0;
  // Edge a goes in as the reference side and the other three are filled in. The quads beside the
  // middle one are 7 on side a, 11 on side b and 3 on side c, and the return value is 15, the one
  // above.
  EXPECT_EQ(mesh->GetQuadNeighbours(QuadOf(3, 1, 1), 2, a, b, c, d, qa, qb, qc, qd), QuadOf(3, 1, 2));
  EXPECT_EQ(a, twEdgeKey(5, 9));
  EXPECT_EQ(b, twEdgeKey(6, 10));
  EXPECT_EQ(qa, QuadOf(3, 0, 1));
  EXPECT_EQ(qb, QuadOf(3, 2, 1));
  EXPECT_EQ(qc, QuadOf(3, 1, 0));

  // Stepping up from the quad below: that side is B in direction 3.
  mesh->StepQuadGrid(QuadOf(3, 1, 1), QuadOf(3, 1, 0), 3, a, b, c, d, qa, qb, qc, qd);
  EXPECT_EQ(b, twEdgeKey(5, 6));
  EXPECT_EQ(qb, QuadOf(3, 1, 0));
  EXPECT_EQ(qa, QuadOf(3, 1, 2));
  qa = 12345;
  // Quad 17 touches quad 9 at one corner but shares no side with it, so the step has no side to
  // start from.
  mesh->StepQuadGrid(QuadOf(3, 1, 1), QuadOf(3, 2, 2), 3, a, b, c, d, qa, qb, qc, qd);
  EXPECT_EQ(qa, 12345) << "not a neighbour: nothing written";
}

TEST_F(NormalsTest, QuadStripClosesOnItselfAroundARing)
{
  // A band of four quads around the z axis (the cube without top and bottom).
  MeshShape band = MeshShapes::Cube();
  // The first four faces are the bottom and the top. The remaining eight are renumbered from 0, so
  // the pairs are (0, 1), (2, 3), (4, 5) and (6, 7).
  band.faces.erase(band.faces.begin(), band.faces.begin() + 4);
  auto mesh = kernel.Make(band);
  for (int k = 0; k < 4; ++k)
    ASSERT_TRUE(mesh->MakeQuad(2 * k, 2 * k + 1));
  twQuadStrip strip;
  strip.startQuad = 1;
  strip.referenceEdge = twEdgeKey(1, 5);  // the vertical side towards x = 1
  mesh->CollectQuadStrip(strip);
  // The walk must stop on returning to its start quad. Going round in both directions without that
  // check would list quads twice, and the size is compared as well as the set to notice it.
  EXPECT_EQ(strip.quads.size(), 4u);
  EXPECT_EQ(std::set<int>(strip.quads.begin(), strip.quads.end()), (std::set<int>{1, 3, 5, 7}));
  EXPECT_EQ(strip.flankC.size(), 4u);
  EXPECT_EQ(strip.flankD.size(), 4u);
}

// --- Regions --------------------------------------------------------------------------------------

// Faces of the shape sharing a vertex with any face of `from`.
std::set<int> FacesTouching(const MeshShape& shape, const std::set<int>& from)
{
  std::set<int> corners;
  for (int f : from)
    corners.insert(shape.faces[f].begin(), shape.faces[f].end());
  std::set<int> out;
  for (int f = 0; f < static_cast<int>(shape.faces.size()); ++f)
    for (int v : shape.faces[f])
      if (corners.count(v))
        out.insert(f);
  return out;
}

// Ring 0 is empty, ring 1 holds the faces touching the start face and ring 2 those touching ring
// 1. The hole enters at ring 2, since the faces of ring 1 are the first to have corners on the
// border.
TEST_F(NormalsTest, FacesWithinRingsGrowByVertexContactAndNameTheHoles)
{
  const MeshShape shape = MeshShapes::Grid(3);
  auto mesh = kernel.Make(shape);
  const int middle = FirstOf(3, 1, 1);  // its vertices 5, 6, 10 are interior

  EXPECT_TRUE(mesh->CollectFacesWithinRings(middle, 0).empty());
  const std::set<int> ring1 = FacesTouching(shape, {middle});
  EXPECT_EQ(mesh->CollectFacesWithinRings(middle, 1), ring1);

  std::set<int> ring2 = FacesTouching(shape, ring1);
  ring2.insert(FirstHole(*mesh));
  EXPECT_EQ(mesh->CollectFacesWithinRings(middle, 2), ring2);
  // The result is a reference to a set owned by the mesh, so a further call refills it. A caller
  // that needs two regions at once has to copy the first.
  EXPECT_EQ(&mesh->CollectFacesWithinRings(middle, 1), &mesh->FaceResultSet());
}

TEST_F(NormalsTest, InteriorVerticesAreThoseWhoseWholeFanIsGiven)
{
  auto grid = kernel.Make(MeshShapes::Grid(3));
  std::set<int> all;
  for (int f = 0; f < 18; ++f)
    all.insert(f);
  EXPECT_EQ(grid->CollectInteriorVertices(all), (std::set<int>{5, 6, 9, 10}));

  const std::set<int> aroundMiddle = FacesTouching(MeshShapes::Grid(3), {FirstOf(3, 1, 1)});
  // Vertex 9 is left out because face 12, {8, 9, 13}, touches none of 5, 6 and 10 and is therefore
  // missing from the given set.
  EXPECT_EQ(grid->CollectInteriorVertices(aroundMiddle), (std::set<int>{5, 6, 10}));
  // Faces 0 and 1 together with the hole make up the complete fan of corner 0. It must still not
  // count as interior, since it lies on the border.
  std::set<int> withHole = {0, 1};
  withHole.insert(FirstHole(*grid));
  EXPECT_TRUE(grid->CollectInteriorVertices(withHole).empty()) << "a hole id never counts as a face";

  auto cube = kernel.Make(MeshShapes::Cube());
  std::set<int> cubeFaces;
  for (int f = 0; f < 12; ++f)
    cubeFaces.insert(f);
  // The cube is closed, so with its 12 faces given none of the 8 fans has a gap.
  EXPECT_EQ(cube->CollectInteriorVertices(cubeFaces).size(), 8u);
}

// Growing selects the faces around the vertices it passes, but not those that touch only the last
// ring reached. With one ring from vertex 5 that means the faces holding 5 itself.
TEST_F(NormalsTest, GrowingWhileSelectingFacesSelectsAllButTheLastRingsFaces)
{
  for (int rings : {1, 21}) {
    SCOPED_TRACE(rings);
    auto mesh = kernel.Make(MeshShapes::Grid(3));
    twTriSetImpl* faces = mesh->FaceSet();
    // Face 17 lies in the far corner and does not touch vertex 5, so in the one-ring case it can
    // be in the result only if the earlier selection was kept.
    faces->SelectElement(17, false);
    std::set<int> grown = {5};
    mesh->GrowVertexSetSelectingFaces(grown, rings);
    if (rings == 1) {
      EXPECT_EQ(grown, (std::set<int>{0, 1, 4, 5, 6, 9, 10}));
      std::set<int> expected = {17};  // the user's own
      const MeshShape shape = MeshShapes::Grid(3);
      for (int f = 0; f < 18; ++f)
        for (int v : shape.faces[f])
          if (v == 5)
            expected.insert(f);
      EXPECT_EQ(*faces->GetSelectedElements(), expected);
    }
    else {
      // Three rings already reach the farthest corners from vertex 5. The remaining rings add
      // nothing, and by then the 18 faces have been selected.
      EXPECT_EQ(grown.size(), 16u) << "the whole grid within 21 rings";
      EXPECT_EQ(faces->GetNumSelectedElements(), 18);
      EXPECT_FALSE(mesh->VertexSet()->HasAttribute(11));
    }
  }
}

// A vertex without a fan makes the growth give up and return an empty set. Faces selected on the
// way must be released again without touching those selected before the call.
TEST_F(NormalsTest, GivingUpOnAVertexWithoutFacesKeepsTheUsersSelection)
{
  for (int rings : {2, 25, -1}) {
    SCOPED_TRACE(rings);
    auto mesh = kernel.Make(MeshShapes::Grid(2));
    twPointSet* vertices = mesh->VertexSet();
    const int loose = vertices->AddElement();  // no face holds it
    // The value -1 says that the vertex has no first face.
    vertices->SetChannelValue(loose, static_cast<uint32_t>(-1));
    twTriSetImpl* faces = mesh->FaceSet();
    // Faces 0 and 7 lie around vertex 4, where the growth itself selects faces. An undo that
    // simply deselected the region would lose them.
    faces->SelectElement(0, false);  // around vertex 4
    faces->SelectElement(7, false);
    std::set<int> grown = {4, loose};
    mesh->GrowVertexSetSelectingFaces(grown, rings);
    EXPECT_TRUE(grown.empty());
    EXPECT_EQ(*faces->GetSelectedElements(), (std::set<int>{0, 7}));
    EXPECT_FALSE(vertices->HasAttribute(11));
  }
}

// Asks more than whether the vertex is off the border: its neighbours must be off it too. Vertex 6
// has a closed fan itself but fails because of neighbours such as 0 and 1, and in a list one
// failing vertex decides.
TEST_F(NormalsTest, VertexRingIsInteriorWhenEveryNeighbourHasAClosedFan)
{
  auto mesh = kernel.Make(MeshShapes::Grid(4));
  // Grid(4): vertex 12 (2, 2) has only interior neighbours; 6 (1, 1) touches
  // the border.
  EXPECT_TRUE(mesh->IsVertexRingInterior(12));
  EXPECT_FALSE(mesh->IsVertexRingInterior(6));
  EXPECT_FALSE(mesh->IsVertexRingInterior(0));
  EXPECT_TRUE(mesh->AreVerticesRingInterior({12}));
  EXPECT_FALSE(mesh->AreVerticesRingInterior({12, 6}));
}

// --- Facing weights -------------------------------------------------------------------------------

TEST_F(NormalsTest, FacingWeightsFallOffTowardsTheBorder)
{
  auto mesh = kernel.Make(MeshShapes::Grid(6));
  const twVec3f up(0, 0, 1);
  ASSERT_TRUE(mesh->ComputeFacingWeights(&up, 30.0f, 3));
  const float* weight = mesh->VertexSet()->GetAttributeArrayFloat(75);
  ASSERT_NE(weight, nullptr);
  EXPECT_FALSE(mesh->VertexSet()->HasAttribute(12)) << "the ring distances are scratch";
  for (int y = 0; y <= 6; ++y)
    for (int x = 0; x <= 6; ++x) {
      const int ring = std::min(std::min(x, y), std::min(6 - x, 6 - y));
      // With three rings the border gets 1/255, ring 1 gets 1/3 + 1/255 = 0.337, ring 2 gets
      // 0.671, and the centre, the one vertex at ring 3, gets the full 1.
      const float expected = ring == 0 ? 1.0f / 255 : ring < 3 ? ring / 3.0f + 1.0f / 255 : 1.0f;
      EXPECT_NEAR(weight[y * 7 + x], expected, 1e-5f) << "vertex (" << x << ", " << y << ")";
    }

  // Facing away beyond the angle: zero inside, the floor on the border.
  const twVec3f side(1, 0, 0);
  // The normals point up, 90 degrees away from this direction and beyond the limit of 30. The
  // weights are read through the pointer fetched before, so the second call has to write into the
  // same array.
  ASSERT_TRUE(mesh->ComputeFacingWeights(&side, 30.0f, 1));
  EXPECT_NEAR(weight[3 * 7 + 3], 0.0f, 1e-7f);
  EXPECT_NEAR(weight[0], 1.0f / 255, 1e-7f);
}

TEST_F(NormalsTest, FacingWeightsReachLiveVerticesAboveTheLiveCount)
{
  // Ten deleted slots ahead of a 5 x 5 grid: the grid's upper rows, interior
  // vertices among them, sit at indices at or above the live count.
  constexpr int kGap = 10;
  // The points are put in front and the face indices shifted by the same amount, so the shape
  // stays the same and its vertices occupy indices 10 to 34.
  MeshShape shape = MeshShapes::Grid(4);
  shape.points.insert(shape.points.begin(), kGap, twVec3f(9, 9, 9));
  for (auto& f : shape.faces)
    for (int& v : f)
      v += kGap;
  auto mesh = kernel.Make(shape, MeshKernel::kNoTopology);
  twPointSet* vertices = mesh->VertexSet();
  for (int v = 0; v < kGap; ++v)
    vertices->DeleteElement(v);
  // Compacting would close the gap and make the live count equal the slot count, leaving nothing
  // to test.
  mesh->BuildTopology(2, 0, 100);  // no compaction
  mesh->UpdateNormals(false, false, false);
  ASSERT_EQ(vertices->GetNumLiveElements(), 25);
  ASSERT_EQ(vertices->GetNumElements(), 35);

  const twVec3f side(1, 0, 0);
  ASSERT_TRUE(mesh->ComputeFacingWeights(&side, 10.0f, 1));
  const float* weight = vertices->GetAttributeArrayFloat(75);
  // Row y = 3 sits at indices 26 to 28. A loop that ran to the live count of 25 instead of the
  // slot count of 35 would never reach it.
  for (int y = 1; y <= 3; ++y)
    for (int x = 1; x <= 3; ++x)
      EXPECT_EQ(weight[kGap + y * 5 + x], 0.0f) << "interior vertex (" << x << ", " << y << ")";
  EXPECT_NEAR(weight[kGap + 24], 1.0f / 255, 1e-7f);
}

}  // namespace
