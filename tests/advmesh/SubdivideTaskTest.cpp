// The subdivision task (0x2013) run through the task manager on the mesh
// tasks' host: whole meshes with and without the lower level, the copy
// that cannot be had, boundaries, edge tags and UV points of both UV sets,
// seams, selected faces and edges, both Catmull-Clark passes, locks and
// constrained meshes.

#include "DecimateFixture.h"
#include "MeshTaskHelpers.h"
#include "MeshTaskShapes.h"
#include "SubdivideFixture.h"
#include "twBasicObject.h"

#include <bit>
#include <cmath>
#include <map>
#include <set>
#include <string>

namespace SubdivideTaskTestDetail {

using namespace Subdivide;

twPointSet* VerticesOf(twTriMesh* mesh) { return mesh->GetPointSetSlot(0); }

// The square (0, 0)-(1, 1) in z = 0 as two triangles sharing the edge
// (0, 2): face 0 runs it from 2 to 0, face 1 from 0 to 2.
MeshShape Square()
{
  return Shape({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
}

// The vertex the run added: the one live vertex beyond the square's four.
int AddedVertex(twTriMesh* mesh)
{
  int added = -1;
  for (int v : MeshTaskHost::LiveVertices(mesh))
    if (v >= 4)
      added = v;
  return added;
}

std::set<int> FacesAt(twTriMesh* mesh, int vertex)
{
  std::set<int> out;
  for (int f : LiveFaceList(mesh)) {
    const int* t = mesh->GetTriSet()->GetFaceVertices(f);
    if (t[0] == vertex || t[1] == vertex || t[2] == vertex)
      out.insert(f);
  }
  return out;
}

twVec2f CornerUV(twTriMesh* mesh, twPointSet* uvs, int set, int face, int vertex)
{
  const int corner = mesh->GetTriSet()->GetCornerIndex(face, vertex);
  const twLong3* corners = mesh->GetTriSet()->GetValueLong3(kCornerAttr[set], face);
  return *uvs->GetValueVec2f(kUVAttr[set], (*corners)[corner]);
}

TEST(SubdivideTask, WholeMeshKeepsTheUnrefinedMeshAsHiddenLowerLevel)
{
  Host host;
  twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 6, 10));
  ASSERT_NE(mesh, nullptr);
  const int faces = LiveFaceCount(mesh), vertices = LiveVertexCount(mesh);
  const std::vector<twVec3f> before = MeshTaskHost::Positions(mesh);
  ASSERT_TRUE(host.RunOperation(1));

  const std::set<int> indices = MeshTaskHost::MeshIndices(host.Meshes());
  ASSERT_EQ(indices.size(), 2u);
  const int copyIndex = *indices.rbegin();
  twTriMesh* refined = host.Meshes()->GetMesh(copyIndex);
  EXPECT_FALSE(mesh->IsVisible());
  EXPECT_TRUE(refined->IsVisible());
  EXPECT_EQ(mesh->GetIntB(), copyIndex);
  EXPECT_EQ(refined->GetIntA(), 1);
  EXPECT_EQ(LiveFaceCount(mesh), faces);
  EXPECT_EQ(MeshTaskHost::Positions(mesh), before);
  EXPECT_EQ(LiveFaceCount(refined), 4 * faces);
  // A closed mesh: V - E + F = 2 gives E = V + F - 2 new points.
  EXPECT_EQ(LiveVertexCount(refined), vertices + (vertices + faces - 2));
  EXPECT_TRUE(CheckTopology(*refined));
  // The old vertices stay where they were and every new one halves an edge
  // of the sphere: it lies inside the unit sphere.
  for (int v = 0; v < vertices; ++v)
    EXPECT_LT(Distance(PositionOf(refined, v), before[v]), 1e-6f);
  for (int v = vertices; v < LiveVertexCount(refined); ++v) {
    EXPECT_LT(PositionOf(refined, v).Length(), 0.999f);
    EXPECT_TRUE(VerticesOf(refined)->TestElementFlagBit(v, 4));
  }
}

TEST(SubdivideTask, InPlaceWithoutTheLowerLevel)
{
  Host host;
  twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 6, 10));
  const int faces = LiveFaceCount(mesh);
  ASSERT_TRUE(host.RunOperation(1, false));
  EXPECT_EQ(MeshTaskHost::MeshIndices(host.Meshes()).size(), 1u);
  EXPECT_EQ(LiveFaceCount(mesh), 4 * faces);
  EXPECT_EQ(mesh->GetIntA(), -1);
  EXPECT_TRUE(mesh->IsVisible());
  EXPECT_TRUE(CheckTopology(*mesh));
}

// Without a copy there is nothing to refine: the mesh stays as it was,
// visible and unlinked, and no mesh is made.
TEST(SubdivideTask, MeshStaysWhenNoCopyCanBeHad)
{
  {
    SCOPED_TRACE("no copy task");
    Decimate::Host host;  // selection and advanced mesh only
    twTriMesh* mesh = MeshTaskShapes::Sphere(1.0f, 5, 8).AddTo(*host.Meshes(), 1);
    host.Meshes()->SelectObject(1, false);
    const int faces = LiveFaceCount(mesh);
    auto* record = dynamic_cast<twTaskDataSubdivideMesh*>(host.NewRecord(kTask));
    ASSERT_NE(record, nullptr);
    record->opCode = 1;
    EXPECT_TRUE(static_cast<TaskHost&>(host).Run(kTask, record));
    record->Release();
    EXPECT_EQ(LiveFaceCount(mesh), faces);
    EXPECT_TRUE(mesh->IsVisible());
    EXPECT_EQ(mesh->GetIntB(), -1);
  }
  {
    SCOPED_TRACE("the copy makes no mesh");
    Host host;
    // An index beyond the copy record's 16-bit source field: the copy
    // finds no such mesh and reports -1.
    twTriMesh* mesh = host.AddMesh(40000, MeshTaskShapes::Sphere(1.0f, 5, 8));
    ASSERT_NE(mesh, nullptr);
    const int faces = LiveFaceCount(mesh);
    ASSERT_TRUE(host.RunOperation(1));
    EXPECT_EQ(MeshTaskHost::MeshIndices(host.Meshes()).size(), 1u);
    EXPECT_EQ(LiveFaceCount(mesh), faces);
    EXPECT_TRUE(mesh->IsVisible());
    EXPECT_EQ(mesh->GetIntB(), -1);
  }
}

TEST(SubdivideTask, BoundaryEdgesSplitOnlyWhenAsked)
{
  for (const bool splitBoundary : {false, true}) {
    SCOPED_TRACE(splitBoundary ? "boundary split" : "boundary kept");
    Host host;
    const float height = 2.0f;
    twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::OpenCylinder(1.0f, height, 3, 8));
    const size_t rims = MeshTaskHost::RimVertices(mesh, height).size();
    ASSERT_TRUE(host.RunOperation(1, false, splitBoundary));
    EXPECT_TRUE(CheckTopology(*mesh));
    EXPECT_EQ(MeshTaskHost::RimVertices(mesh, height).size(), splitBoundary ? 2 * rims : rims);
  }
}

// An edge tag weights the vertex it names first, whichever way round it
// was stored and whichever way the faces run the edge; the UV points of
// both UV sets follow the same weights, each set keeping its own points;
// a selected edge stored (larger, smaller) splits both its faces.
TEST(SubdivideTask, SelectedEdgeAtItsTagRatioWithBothUVSets)
{
  struct Row {
    const char* name;
    int tagFirst, tagSecond;  // -1: no tag
    int selectFirst, selectSecond;
    twVec3f expected;
  };
  const Row rows[] = {
      {"tag (0, 2) 0.25, selected (0, 2)", 0, 2, 0, 2, {0.75f, 0.75f, 0}},
      {"tag (2, 0) 0.25, selected (2, 0)", 2, 0, 2, 0, {0.25f, 0.25f, 0}},
      {"tag (2, 0) 0.25, selected (0, 2)", 2, 0, 0, 2, {0.25f, 0.25f, 0}},
      {"no tag, selected (2, 0)", -1, -1, 2, 0, {0.5f, 0.5f, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Host host;
    twTriMesh* mesh = host.AddMesh(1, Square());
    const std::vector<twLong3> corners = {twLong3{{0, 1, 2}}, twLong3{{0, 2, 3}}};
    twPointSet* a = host.AddUVSet(mesh, 0, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, corners);
    twPointSet* b = host.AddUVSet(mesh, 1, {{1, 0}, {0, 0}, {0, 1}, {1, 1}}, corners);
    ASSERT_TRUE(a && b);
    if (row.tagFirst >= 0)
      mesh->SetEdgeTag(row.tagFirst, row.tagSecond, std::bit_cast<int>(0.25f));
    mesh->AddSelectedEdge(row.selectFirst, row.selectSecond);
    ASSERT_TRUE(host.RunOperation(4));

    EXPECT_TRUE(CheckTopology(*mesh));
    EXPECT_TRUE(AllFaceUp(mesh));
    EXPECT_EQ(LiveFaceCount(mesh), 4);
    const int p = AddedVertex(mesh);
    ASSERT_GE(p, 0);
    ExpectNear(PositionOf(mesh, p), row.expected);
    const std::set<int> around = FacesAt(mesh, p);
    EXPECT_EQ(around.size(), 4u) << "the point is a corner of all four faces";
    for (int f : around) {
      const twVec2f ua = CornerUV(mesh, a, 0, f, p), ub = CornerUV(mesh, b, 1, f, p);
      EXPECT_NEAR(ua.x, row.expected.x, 1e-6f);
      EXPECT_NEAR(ua.y, row.expected.y, 1e-6f);
      EXPECT_NEAR(ub.x, 1.0f - row.expected.x, 1e-6f);
      EXPECT_NEAR(ub.y, row.expected.y, 1e-6f);
    }
    std::set<twEdgeKey> selected;
    mesh->GetSelectedEdges(selected);
    EXPECT_TRUE(selected.empty());
  }
}

// Across a texture seam each side keeps a UV point of its own, at the
// edge's tag ratio.
TEST(SubdivideTask, SeamEdgeGetsTwoUVPoints)
{
  for (const bool tagged : {false, true}) {
    SCOPED_TRACE(tagged ? "tag 0.25 on (0, 2)" : "midpoint");
    Host host;
    twTriMesh* mesh = host.AddMesh(1, Square());
    // Face 0 maps to the unit square, face 1 to a square far away.
    twPointSet* uvs = host.AddUVSet(mesh, 0, {{0, 0}, {1, 0}, {1, 1}, {10, 10}, {11, 11}, {10, 11}},
                                    {twLong3{{0, 1, 2}}, twLong3{{3, 4, 5}}});
    const int uvPointsBefore = uvs->GetNumLiveElements();
    if (tagged)
      mesh->SetEdgeTag(0, 2, std::bit_cast<int>(0.25f));
    mesh->AddSelectedEdge(0, 2);
    ASSERT_TRUE(host.RunOperation(4));
    EXPECT_EQ(uvs->GetNumLiveElements(), uvPointsBefore + 2);
    const int p = AddedVertex(mesh);
    const float near = tagged ? 0.75f : 0.5f;
    for (int f : FacesAt(mesh, p)) {
      const twLong3* c = mesh->GetTriSet()->GetValueLong3(40, f);
      const bool farSide = (*c)[0] >= 3 && (*c)[0] <= 5 || (*c)[1] >= 3 && (*c)[1] <= 5 || (*c)[2] >= 3 && (*c)[2] <= 5;
      const twVec2f uv = CornerUV(mesh, uvs, 0, f, p);
      const float want = farSide ? 10.0f + near : near;
      EXPECT_NEAR(uv.x, want, 1e-5f) << "face " << f;
      EXPECT_NEAR(uv.y, want, 1e-5f) << "face " << f;
    }
  }
}

TEST(SubdivideTask, SelectedFacesSplitOnlyEdgesInsideTheSelection)
{
  struct Row {
    const char* name;
    std::vector<int> selected;
    bool splitBoundary;
    int faces;
  };
  // Grid(2): four cells of two faces; face 0 = (0, 1, 4) has one edge on
  // the boundary and shares (0, 4) with face 1.
  const Row rows[] = {
      {"one triangle: no edge inside", {0}, false, 8},
      {"one triangle with its boundary", {0}, true, 8 + 1},
      {"two triangles sharing an edge", {0, 1}, false, 8 + 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Host host;
    twTriMesh* mesh = host.AddMesh(1, MeshShapes::Grid(2));
    ASSERT_EQ(LiveFaceCount(mesh), 8);
    for (int f : row.selected)
      mesh->GetTriSet()->SelectElement(f, true);
    ASSERT_TRUE(host.RunOperation(3, true, row.splitBoundary));
    EXPECT_EQ(LiveFaceCount(mesh), row.faces);
    EXPECT_TRUE(CheckTopology(*mesh));
    EXPECT_TRUE(AllFaceUp(mesh));
    EXPECT_EQ(mesh->GetTriSet()->GetNumSelectedElements(), 0);
  }
}

// A cube of six quads, each pair (a2, b1, a0) first and (a0, a1, a2)
// second.
MeshShape QuadCube(std::vector<std::pair<int, int>>& pairs)
{
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  MeshShape s;
  for (int v = 0; v < 8; ++v)
    s.points.emplace_back(float(v & 1), float((v >> 1) & 1), float((v >> 2) & 1));
  for (const auto& q : quads) {
    const int second = int(s.faces.size());
    s.faces.push_back({q[0], q[1], q[2]});
    s.faces.push_back({q[2], q[3], q[0]});
    pairs.emplace_back(second + 1, second);
  }
  return s;
}

twTriMesh* AddQuadCube(Host& host, int index)
{
  std::vector<std::pair<int, int>> pairs;
  twTriMesh* mesh = host.AddMesh(index, QuadCube(pairs));
  for (const auto& [first, second] : pairs)
    PairFaces(mesh, first, second);
  return mesh;
}

int VertexAt(twTriMesh* mesh, const twVec3f& p, float tolerance = 1e-4f)
{
  for (int v : MeshTaskHost::LiveVertices(mesh))
    if (Distance(PositionOf(mesh, v), p) < tolerance)
      return v;
  return -1;
}

// One Catmull-Clark step on the quad cube: edge points at (V0 + V1 + F1 +
// F2) / 4, the corners at ((k - 3) x + mean F + 2 mean E) / k with k = 6;
// 24 quads, every pair sharing its diagonal.
TEST(SubdivideTask, CatmullClarkOnAQuadCube)
{
  Host host;
  twTriMesh* mesh = AddQuadCube(host, 1);
  int pairs = 0;
  ASSERT_TRUE(PairsShareDiagonal(mesh, &pairs));
  ASSERT_EQ(pairs, 6);
  ASSERT_TRUE(host.RunOperation(1, false, false, 1));
  EXPECT_TRUE(CheckTopology(*mesh));
  EXPECT_EQ(LiveFaceCount(mesh), 48);
  EXPECT_TRUE(PairsShareDiagonal(mesh, &pairs));
  EXPECT_EQ(pairs, 24);
  EXPECT_GE(VertexAt(mesh, {0.5f, 0.125f, 0.125f}), 0) << "edge point of (0,0,0)-(1,0,0)";
  EXPECT_GE(VertexAt(mesh, {0.5f, 0.5f, 0.0f}), 0) << "face point of the bottom quad";
  const float c = 5.0f / 36.0f;
  EXPECT_GE(VertexAt(mesh, {c, c, c}), 0) << "corner (0,0,0)";
  EXPECT_GE(VertexAt(mesh, {1 - c, 1 - c, 1 - c}), 0) << "corner (1,1,1)";
}

TEST(SubdivideTask, LockedVerticesAndTheirEdgePointsStay)
{
  Host host;
  twTriMesh* mesh = AddQuadCube(host, 1);
  VerticesOf(mesh)->SetElementLocked(0, true);
  VerticesOf(mesh)->SetElementLocked(1, true);
  ASSERT_TRUE(host.RunOperation(1, false, false, 1));
  EXPECT_TRUE(CheckTopology(*mesh));
  const int corner = VertexAt(mesh, {0, 0, 0});
  const int edgePoint = VertexAt(mesh, {0.5f, 0, 0});
  ASSERT_GE(corner, 0);
  ASSERT_GE(edgePoint, 0);
  EXPECT_TRUE(VerticesOf(mesh)->IsElementLocked(edgePoint));
  EXPECT_GE(VertexAt(mesh, {0.5f, 0.125f, 0.875f}), 0) << "an unlocked edge point still moves";
}

TEST(SubdivideTask, SmoothingSchemeWithoutQuadsOnlySplits)
{
  Host host;
  twTriMesh* mesh = host.AddMesh(1, MeshShapes::Cube());
  const std::vector<twVec3f> before = MeshTaskHost::Positions(mesh);
  ASSERT_TRUE(host.RunOperation(1, false, false, 2));
  EXPECT_TRUE(CheckTopology(*mesh));
  for (size_t v = 0; v < before.size(); ++v)
    ExpectNear(PositionOf(mesh, int(v)), before[v]);
  // Every new point halves an edge of the cube: its coordinates are 0, 0.5
  // or 1.
  for (int v : MeshTaskHost::LiveVertices(mesh)) {
    const twVec3f p = PositionOf(mesh, v);
    for (float x : {p.x, p.y, p.z})
      EXPECT_NEAR(std::fmod(x * 2.0f, 1.0f), 0.0f, 1e-6f);
  }
}

// A constrained mesh on a fine sphere: its new points are put on the
// surface below, not left on the chords.
TEST(SubdivideTask, ConstrainedMeshPointsLandOnTheConstrainingMesh)
{
  Host host;
  host.AddMesh(1, Decimate::Sphere(3), false);
  // The icosahedron's twelve vertices open the fine sphere's list.
  MeshShape coarse = Decimate::Sphere(0);
  twTriMesh* cage = host.AddMesh(2, coarse, true, 0x1A000000);
  ASSERT_NE(cage, nullptr);
  twPointSet* vertices = VerticesOf(cage);
  vertices->CreateAttribute(32);
  for (int v = 0; v < 12; ++v) {
    ConstrainedPoint p;
    p.kind = ConstrainedPoint::kVertex;
    p.meshId = 1;
    p.element = v;
    vertices->SetAttr32Value(v, &p);
  }
  auto* record = host.Record(1);
  record->targetKind = 0x1A000000;
  record->keepLowerLevel = false;
  ASSERT_TRUE(host.Run(kTask, record));
  record->Release();
  EXPECT_EQ(LiveFaceCount(cage), 80);
  EXPECT_TRUE(CheckTopology(*cage));
  for (int v : MeshTaskHost::LiveVertices(cage)) {
    EXPECT_GT(PositionOf(cage, v).Length(), 0.97f) << "vertex " << v << " is off the surface";
    EXPECT_NE(vertices->GetAttr32Value(v)->kind, ConstrainedPoint::kNone);
  }
}

}  // namespace SubdivideTaskTestDetail
