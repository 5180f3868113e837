// Building the topology from vertex triples: repair of repeated faces and
// edges, splitting of vertices where fans meet, hole lists and their ids,
// the hole queries, the hole selection across a rebuild, and the fan-state
// query on a broken fan.

#include "MeshFixture.h"
#include "MeshTestHelpers.h"
#include "MeshTopologyChecker.h"
#include "twMeshTopology.h"
#include "twPointSet.h"
#include "twTriSetImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

MeshShape Shape(std::vector<twVec3f> points, std::vector<std::array<int, 3>> faces)
{
  return {std::move(points), std::move(faces)};
}

// Two triangles of one square, (0,0)-(1,1).
MeshShape Square() { return Shape({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}}); }

MeshShape TriangleTwice()
{
  MeshShape s = MeshShapes::Triangle();
  s.faces.push_back(s.faces.front());
  return s;
}

// The second and third face repeat the directed edge 0 -> 1 of the first.
MeshShape RepeatedEdge()
{
  return Shape({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 1, -1}}, {{0, 1, 2}, {0, 1, 3}, {0, 1, 4}});
}

// Two triangles meeting at vertex 0 only.
MeshShape BowTie()
{
  return Shape({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 0, 0}, {-1, -1, 0}}, {{0, 1, 2}, {0, 3, 4}});
}

MeshShape TriangleAndLoneVertex()
{
  MeshShape s = MeshShapes::Triangle();
  s.points.push_back({5, 5, 5});
  return s;
}

MeshShape ScrambledGrid(int n)
{
  MeshShape s = MeshShapes::Grid(n);
  std::reverse(s.faces.begin(), s.faces.end());
  for (size_t i = 0; i + 1 < s.faces.size(); i += 2)
    std::swap(s.faces[i], s.faces[i + 1]);
  return s;
}

// Separate squares side by side along x, 10 apart.
MeshShape Squares(int count)
{
  MeshShape s;
  for (int q = 0; q < count; ++q) {
    const MeshShape one = Square();
    const int base = static_cast<int>(s.points.size());
    for (twVec3f p : one.points)
      s.points.push_back({p.x + 10.0f * static_cast<float>(q), p.y, p.z});
    for (auto f : one.faces)
      s.faces.push_back({f[0] + base, f[1] + base, f[2] + base});
  }
  return s;
}

std::vector<int> HoleVertices(const twHole& hole) { return {hole.vertices.begin(), hole.vertices.end()}; }
std::vector<int> HoleFaces(const twHole& hole) { return {hole.faces.begin(), hole.faces.end()}; }

std::vector<int> VerticesAt(twPointSet& vertices, const twVec3f& p)
{
  std::vector<int> found;
  for (int v = 0; v < vertices.GetNumElements(); ++v)
    if (vertices.IsElementUsed(v) && (*vertices.GetPoint(v) - p).Length() == 0.0f)
      found.push_back(v);
  return found;
}

// --- The build over a table of shapes ------------------------------------------------------------

struct BuildCase {
  const char* name;
  MeshShape shape;
  int mode;
  int faces;
  int vertices;
  int holes;
  int interior;  // vertices of fan state 0
  int lone;      // vertices of fan state -1
};

class BuildTopologyTest : public ::testing::TestWithParam<BuildCase> {};

TEST_P(BuildTopologyTest, LeavesAConsistentTopology)
{
  const BuildCase& c = GetParam();
  MeshKernel kernel;
  auto mesh = kernel.Make(c.shape, c.mode);
  twPointSet& vertices = *mesh->VertexSet();
  twTriSetImpl& faces = *mesh->FaceSet();

  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "first build" : "second build");
    ASSERT_TRUE(CheckTopology(*mesh));
    EXPECT_EQ(faces.GetNumLiveElements(), c.faces);
    EXPECT_EQ(vertices.GetNumLiveElements(), c.vertices);
    EXPECT_EQ(faces.GetNumHoles(), c.holes);
    EXPECT_EQ(mesh->Topology().GetVertexFaceList(0), nullptr) << "the vertex face lists outlive the build";

    int interior = 0, lone = 0;
    for (int v = 0; v < vertices.GetNumElements(); ++v) {
      if (!vertices.IsElementUsed(v))
        continue;
      const int state = mesh->GetVertexFanState(v);
      if (state == 0)
        ++interior;
      else if (state == -1)
        ++lone;
      else
        EXPECT_NE(faces.GetHole(state), nullptr) << "vertex " << v << " names hole " << state;
      // Right after a build a boundary vertex starts at the face whose edge
      // leaving it lies on the hole.
      const int first = static_cast<int>(vertices.GetChannelValue(v));
      if (state < -1) {
        EXPECT_EQ(faces.GetNeighbourFromVertex(first, v), state) << "vertex " << v;
      }
    }
    EXPECT_EQ(interior, c.interior);
    EXPECT_EQ(lone, c.lone);
    EXPECT_EQ(vertices.GetNumLiveElements(), c.vertices) << "a fan-state query changed the mesh";
    mesh->BuildTopology(c.mode, 0, 100);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, BuildTopologyTest,
    ::testing::Values(
        BuildCase{"SingleTriangle", MeshShapes::Triangle(), 1, 1, 3, 1, 0, 0},
        BuildCase{"ClosedCube", MeshShapes::Cube(), 1, 12, 8, 0, 8, 0},
        BuildCase{"ClosedCubeRepairing", MeshShapes::Cube(), 0, 12, 8, 0, 8, 0},
        BuildCase{"OpenBox", MeshShapes::OpenBox(), 1, 10, 8, 1, 4, 0},
        BuildCase{"GridInScrambledFaceOrder", ScrambledGrid(4), 1, 32, 25, 1, 9, 0},
        // One vertex, two closed fans: two vertices at one place, both interior.
        BuildCase{"ConesTouchingAtApex", MeshShapes::ConesTouchingAtApex(), 1, 8, 8, 0, 8, 0},
        // Two open fans at one vertex: each copy on the hole of its own triangle.
        BuildCase{"BowTie", BowTie(), 1, 2, 6, 2, 0, 0},
        BuildCase{"DuplicateFaceRepaired", TriangleTwice(), 0, 1, 3, 1, 0, 0},
        BuildCase{"DuplicateFaceRepairedModeMinus1", TriangleTwice(), -1, 1, 3, 1, 0, 0},
        // Kept: the splitting gives one copy three vertices of its own.
        BuildCase{"DuplicateFaceKept", TriangleTwice(), 1, 2, 6, 2, 0, 0},
        BuildCase{"DuplicateFaceKeptWithoutCompaction", TriangleTwice(), 2, 2, 6, 2, 0, 0},
        BuildCase{"RepeatedDirectedEdgeRepaired", RepeatedEdge(), 0, 1, 3, 1, 0, 0},
        BuildCase{"RepeatedDirectedEdgeKept", RepeatedEdge(), 1, 3, 9, 3, 0, 0},
        BuildCase{"LoneVertexDropped", TriangleAndLoneVertex(), -1, 1, 3, 1, 0, 0},
        // Mode 1 keeps it through the repair stage, but the normal update
        // that ends the build drops vertices without faces.
        BuildCase{"LoneVertexModeOne", TriangleAndLoneVertex(), 1, 1, 3, 1, 0, 0},
        BuildCase{"LoneVertexKept", TriangleAndLoneVertex(), 2, 1, 4, 1, 0, 1}),
    [](const ::testing::TestParamInfo<BuildCase>& info) { return std::string(info.param.name); });

TEST(BuildTopology, AnInvalidFaceIsDeletedAndTurnsTheBuildIntoARepair)
{
  MeshShape shape = TriangleAndLoneVertex();
  shape.faces.push_back({0, 0, 1});
  shape.faces.push_back({0, 1, 17});
  MeshKernel kernel;
  auto mesh = kernel.Make(shape, 2);
  EXPECT_TRUE(CheckTopology(*mesh));
  EXPECT_EQ(mesh->FaceSet()->GetNumLiveElements(), 1);
  EXPECT_EQ(mesh->FaceSet()->GetNumElements(), 1) << "compacted as in mode 0";
  EXPECT_EQ(mesh->VertexSet()->GetNumLiveElements(), 3) << "the lone vertex goes as in mode 0";
}

TEST(BuildTopology, RepairKeepsTheFirstOfRepeatedFaces)
{
  MeshKernel kernel;
  auto mesh = kernel.Make(RepeatedEdge(), 0);
  twTriSetImpl& faces = *mesh->FaceSet();
  ASSERT_EQ(faces.GetNumLiveElements(), 1);
  const int* t = faces.GetFaceVertices(0);
  EXPECT_EQ(*mesh->VertexSet()->GetPoint(t[2]), twVec3f(0, 1, 0)) << "the first face stays, not a later one";
}

TEST(BuildTopology, VerticesWhereFansMeetAreSplitInPlace)
{
  MeshKernel kernel;
  {
    auto mesh = kernel.Make(MeshShapes::ConesTouchingAtApex(), 1);
    const std::vector<int> apex = VerticesAt(*mesh->VertexSet(), {0, 0, 0});
    ASSERT_EQ(apex.size(), 2u);
    EXPECT_EQ(mesh->GetVertexFanState(apex[0]), 0);
    EXPECT_EQ(mesh->GetVertexFanState(apex[1]), 0);
  }
  {
    auto mesh = kernel.Make(BowTie(), 1);
    const std::vector<int> apex = VerticesAt(*mesh->VertexSet(), {0, 0, 0});
    ASSERT_EQ(apex.size(), 2u);
    const int a = mesh->GetVertexFanState(apex[0]);
    const int b = mesh->GetVertexFanState(apex[1]);
    EXPECT_LT(a, -1);
    EXPECT_LT(b, -1);
    EXPECT_NE(a, b) << "each copy lies on the hole of its own triangle";
  }
}

class ProgressRecorder : public FakeApp {
public:
  std::vector<int> positions;
  void SetProgress(int position) override { positions.push_back(position); }
};

TEST(BuildTopology, ReportsProgressInEighthsOfItsRange)
{
  struct Case {
    int from, to;
    std::vector<int> expected;
  };
  const Case cases[] = {{0, 100, {0, 12, 24, 36, 48, 60, 72, 100}},
                        {90, 100, {90, 91, 92, 93, 94, 95, 96, 100}},
                        {0, 7, {0}}};
  MeshKernel kernel;
  for (const Case& c : cases) {
    auto mesh = kernel.Make(MeshShapes::OpenBox(), MeshKernel::kNoTopology);
    ProgressRecorder recorder;
    recorder.dataBaseMgr = &kernel.database;
    mesh->SetApp(&recorder);
    mesh->BuildTopology(1, c.from, c.to);
    EXPECT_EQ(recorder.positions, c.expected) << c.from << " to " << c.to;
    mesh->SetApp(&kernel.app);
  }
}

// --- Hole lists ------------------------------------------------------------------------------------

struct HoleListCase {
  const char* name;
  MeshShape shape;
  std::vector<int> vertices;
  std::vector<int> faces;
  double perimeter;
};

class HoleListTest : public ::testing::TestWithParam<HoleListCase> {};

TEST_P(HoleListTest, RunAroundTheHoleWithTheFaceOfEachEdge)
{
  const HoleListCase& c = GetParam();
  MeshKernel kernel;
  auto mesh = kernel.Make(c.shape, 1);
  twTriSetImpl& faces = *mesh->FaceSet();
  ASSERT_EQ(HoleIds(faces), std::vector<int>{kFirstHole});
  const twHole& hole = *faces.GetHole(kFirstHole);
  EXPECT_EQ(HoleVertices(hole), c.vertices);
  EXPECT_EQ(HoleFaces(hole), c.faces);
  EXPECT_NEAR(mesh->GetHolePerimeter(kFirstHole), c.perimeter, 1e-6);

  std::set<int> found = {7};
  mesh->CollectFaceHoles({0, 1}, found);
  EXPECT_EQ(found, (std::set<int>{kFirstHole, 7})) << "added to, not replaced";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, HoleListTest,
    ::testing::Values(HoleListCase{"Triangle", MeshShapes::Triangle(), {2, 1, 0}, {0, 0, 0}, 2.0 + std::sqrt(2.0)},
                      HoleListCase{"Square", Square(), {3, 2, 1, 0}, {1, 0, 0, 1}, 4.0}),
    [](const ::testing::TestParamInfo<HoleListCase>& info) { return std::string(info.param.name); });

TEST(HoleIds, FollowTheOrderInWhichTheFirstEdgeOfEachHoleIsMet)
{
  // Face 0 is the triangle of the higher vertices.
  MeshShape shape = Shape({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}}, {{3, 4, 5}, {0, 1, 2}});
  MeshKernel kernel;
  auto mesh = kernel.Make(shape, 1);
  twTriSetImpl& faces = *mesh->FaceSet();
  ASSERT_EQ(HoleIds(faces), (std::vector<int>{kFirstHole, kFirstHole + 1}));
  EXPECT_EQ(HoleVertices(*faces.GetHole(kFirstHole)), (std::vector<int>{5, 4, 3}));
  EXPECT_EQ(HoleVertices(*faces.GetHole(kFirstHole + 1)), (std::vector<int>{2, 1, 0}));
}

// The stages as the face deletion and the hole edits run them: holes traced
// for some faces only, with the vertex face lists or, without them, by
// stepping through the fans.
class HoleSearchTest : public ::testing::TestWithParam<bool> {};

TEST_P(HoleSearchTest, TracesOnlyTheEdgesStillOpen)
{
  const bool withLists = GetParam();
  MeshKernel kernel;
  auto mesh = kernel.Make(Squares(2), 1);
  twTriSetImpl& faces = *mesh->FaceSet();
  twMeshTopology& topology = mesh->Topology();
  mesh->ClearHoles();
  for (int f = 0; f < faces.GetNumElements(); ++f)
    for (int k = 0; k < 3; ++k)
      if (faces.GetFaceNeighbours(f)[k] < 0)
        faces.SetFaceNeighbour(f, k, -1);
  if (withLists) {
    topology.CreateVertexFaceLists();
    topology.RebuildVertexFaceLists();
  }

  const std::vector<int> first = topology.FindHolesAmong({2, 3});
  EXPECT_EQ(first, std::vector<int>{kFirstHole});
  EXPECT_EQ(HoleVertices(*faces.GetHole(kFirstHole)), (std::vector<int>{7, 6, 5, 4}));
  EXPECT_EQ(faces.GetFaceNeighbours(0)[0], -1) << "a face outside the set stays open";

  const std::vector<int> second = topology.FindHoles();
  EXPECT_EQ(second, std::vector<int>{kFirstHole + 1});
  EXPECT_EQ(HoleVertices(*faces.GetHole(kFirstHole + 1)), (std::vector<int>{3, 2, 1, 0}));
  if (withLists)
    topology.DeleteVertexFaceLists();
  EXPECT_TRUE(CheckTopology(*mesh));
}

INSTANTIATE_TEST_SUITE_P(Lists, HoleSearchTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "WithFaceLists" : "WithoutFaceLists");
                         });

TEST(HoleCornerAngle, IsStraightAlongASideAndZeroWhereTheBoundaryFoldsBack)
{
  MeshKernel kernel;
  auto grid = kernel.Make(MeshShapes::Grid(2), 1);
  const twHole& border = *grid->FaceSet()->GetHole(kFirstHole);
  std::map<std::pair<int, int>, double> angleAt;  // (x, y) -> degrees
  for (size_t i = 0; i < border.vertices.size(); ++i) {
    const twVec3f& p = *grid->VertexSet()->GetPoint(border.vertices[i]);
    angleAt[{int(p.x), int(p.y)}] = grid->GetHoleCornerAngle(kFirstHole, static_cast<int>(i), false);
  }
  EXPECT_DOUBLE_EQ(angleAt.at({1, 0}), 180.0);
  EXPECT_DOUBLE_EQ(angleAt.at({2, 1}), 180.0);
  EXPECT_NEAR(angleAt.at({0, 0}), 90.0, 1e-4);
  EXPECT_NEAR(angleAt.at({2, 2}), 90.0, 1e-4);

  // The second triangle folded flat over the first: at vertex 0 both hole
  // edges run along +x.
  auto folded = kernel.Make(Shape({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {{0, 1, 2}, {0, 2, 3}}), 1);
  const twHole& fold = *folded->FaceSet()->GetHole(kFirstHole);
  const auto at = std::find(fold.vertices.begin(), fold.vertices.end(), 0);
  ASSERT_NE(at, fold.vertices.end());
  EXPECT_EQ(folded->GetHoleCornerAngle(kFirstHole, static_cast<int>(at - fold.vertices.begin()), false), 0.0);
}

TEST(HoleCornerAngle, ACornerOnTheLineOfItsNeighboursIsStraightWhateverTheSlope)
{
  // Two faces on the rim of a fan X P I, X I N whose middle vertex I is the
  // midpoint of P and N, as an ear's midpoint is blended: along these
  // slopes the two sides, normalised in float, are not quite opposite, and
  // a frame built on them lost its second axis and read about 135 degrees
  // off a fixed world axis.  Clipped as a corner, I gave an ear with no
  // area, or a new midpoint at I's own place.
  struct Case {
    twVec3f p, n;
  };
  const Case cases[] = {{{8.25f, -0.5f, -1.0f}, {8.25f, -4.25f, -8.25f}},
                        {{-3.25f, -2.25f, -6.25f}, {8.75f, -2.0f, 3.5f}},
                        {{-9.0f, 0.75f, -1.75f}, {-9.25f, 0.75f, 5.5f}},
                        {{7.75f, -1.25f, -6.0f}, {0.75f, -9.5f, -5.5f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "P (" << c.p.x << ", " << c.p.y << ", " << c.p.z << ")");
    const twVec3f i = c.p * 0.5f + c.n * 0.5f;
    // The apex off the line, so that both faces have area.
    const twVec3f x = i + (c.n - c.p).Cross(twVec3f(1.0f, 1.0f, 1.0f)).Normalized();
    MeshKernel kernel;
    auto fan = kernel.Make(Shape({x, c.p, i, c.n}, {{0, 1, 2}, {0, 2, 3}}), 1);
    fan->UpdateNormals(false, false, false);
    const twHole& rim = *fan->FaceSet()->GetHole(kFirstHole);
    const auto at = std::find(rim.vertices.begin(), rim.vertices.end(), 2);
    ASSERT_NE(at, rim.vertices.end());
    const int index = static_cast<int>(at - rim.vertices.begin());
    for (const bool normals : {false, true})
      EXPECT_NEAR(fan->GetHoleCornerAngle(kFirstHole, index, normals), 180.0, 1e-3) << "normals " << normals;
  }
}

// --- Hole selection across a rebuild --------------------------------------------------------------

struct SelectionCase {
  const char* name;
  int selected;    // hole id before the rebuild
  int mode;
  float expectedX;  // left side of the square whose hole stays selected; < 0: none
};

class HoleSelectionTest : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(HoleSelectionTest, FollowsTheHoleOrIsDropped)
{
  const SelectionCase& c = GetParam();
  MeshKernel kernel;
  auto mesh = kernel.Make(Squares(3), 1);  // holes: x = 0, 10, 20
  twTriSetImpl& faces = *mesh->FaceSet();
  faces.SelectHole(c.selected);
  // The first square goes, so every later hole is found one id earlier; in
  // mode 0 its vertices go too and the others are renumbered.
  faces.DeleteElement(0);
  faces.DeleteElement(1);
  mesh->BuildTopology(c.mode, 0, 100);
  ASSERT_TRUE(CheckTopology(*mesh));
  ASSERT_EQ(faces.GetNumHoles(), 2);

  const std::set<int> selected = faces.GetSelectedHoles();
  for (int id : HoleIds(faces))
    EXPECT_EQ(faces.GetHole(id)->selected, selected.count(id) == 1) << "hole " << id;
  if (c.expectedX < 0.0f) {
    EXPECT_TRUE(selected.empty());
    return;
  }
  ASSERT_EQ(selected.size(), 1u);
  const twHole* hole = faces.GetHole(*selected.begin());
  ASSERT_NE(hole, nullptr) << "the selection names an id without a hole";
  for (int v : hole->vertices)
    EXPECT_GE(mesh->VertexSet()->GetPoint(v)->x, c.expectedX);
  EXPECT_LT(mesh->VertexSet()->GetPoint(hole->vertices.front())->x, c.expectedX + 2.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Rebuilds, HoleSelectionTest,
    ::testing::Values(SelectionCase{"LastHoleWithRenumberedVertices", kFirstHole + 2, 0, 20.0f},
                      SelectionCase{"LastHoleWithVerticesKept", kFirstHole + 2, 1, 20.0f},
                      SelectionCase{"MiddleHole", kFirstHole + 1, 0, 10.0f},
                      SelectionCase{"HoleThatWentAway", kFirstHole, 0, -1.0f},
                      SelectionCase{"IdWithoutAHole", kFirstHole + 9, 0, -1.0f}),
    [](const ::testing::TestParamInfo<SelectionCase>& info) { return std::string(info.param.name); });

// --- Deleting holes and their curves ---------------------------------------------------------------

TEST(DeleteHole, RemovesTheRecordItsSelectionAndItsCurve)
{
  MeshKernel kernel;
  FakeObjectMgr& curves = kernel.database.AddObjectMgr(0x13000000, L"Curve", &kernel.app);
  auto mesh = kernel.Make(Squares(3), 1);
  twTriSetImpl& faces = *mesh->FaceSet();
  faces.GetHole(kFirstHole)->curveObjectId = 7;
  faces.GetHole(kFirstHole + 2)->curveObjectId = 9;
  faces.SelectHole(kFirstHole);
  faces.SelectHole(kFirstHole + 1);

  mesh->DeleteHole(kFirstHole);
  EXPECT_EQ(faces.GetHole(kFirstHole), nullptr);
  EXPECT_EQ(faces.GetSelectedHoles(), std::set<int>{kFirstHole + 1});
  EXPECT_EQ(curves.deleteCalls, (std::vector<FakeObjectMgr::DeleteCall>{{7, false}}));
  mesh->DeleteHole(kFirstHole);  // absent: nothing happens
  EXPECT_EQ(curves.deleteCalls.size(), 1u);

  mesh->ClearHoles();
  EXPECT_EQ(faces.GetNumHoles(), 0);
  EXPECT_EQ(faces.GetNumSelectedHoles(), 0);
  EXPECT_EQ(curves.deleteCalls, (std::vector<FakeObjectMgr::DeleteCall>{{7, false}, {9, false}}));
}

TEST(DeleteHole, WithoutACurveManagerOnlyDropsTheCurve)
{
  MeshKernel kernel;
  auto mesh = kernel.Make(Squares(2), 1);
  twTriSetImpl& faces = *mesh->FaceSet();
  faces.GetHole(kFirstHole)->curveObjectId = 7;
  faces.GetHole(kFirstHole + 1)->curveObjectId = 8;
  mesh->DeleteHole(kFirstHole);
  EXPECT_EQ(faces.GetNumHoles(), 1);
  mesh->ClearHoles();
  EXPECT_EQ(faces.GetNumHoles(), 0);
}

// --- A broken fan ----------------------------------------------------------------------------------

struct BrokenFanCase {
  const char* name;
  void (*breakIt)(twTriMeshImpl& mesh, int vertex);
};

class BrokenFanTest : public ::testing::TestWithParam<BrokenFanCase> {};

TEST_P(BrokenFanTest, AnswersMinusOneAndIsRepairedWhenTheOperationReturns)
{
  MeshKernel kernel;
  auto mesh = kernel.Make(MeshShapes::Cube(), 1);
  twTriSetImpl& faces = *mesh->FaceSet();
  const int vertex = faces.GetFaceVertices(0)[0];
  GetParam().breakIt(*mesh, vertex);
  const int before[3] = {faces.GetFaceNeighbours(0)[0], faces.GetFaceNeighbours(0)[1], faces.GetFaceNeighbours(0)[2]};
  const uint32_t firstBefore = mesh->VertexSet()->GetChannelValue(vertex);

  {
    // The caller is inside an operation of its own: nothing may change
    // under it until that operation ends.
    twTriMeshImpl::OperationScope caller(*mesh);
    EXPECT_EQ(mesh->GetVertexFanState(vertex), -1);
    EXPECT_EQ(faces.GetFaceNeighbours(0)[0], before[0]);
    EXPECT_EQ(faces.GetFaceNeighbours(0)[1], before[1]);
    EXPECT_EQ(faces.GetFaceNeighbours(0)[2], before[2]);
    EXPECT_EQ(mesh->VertexSet()->GetChannelValue(vertex), firstBefore);
    EXPECT_EQ(faces.GetNumLiveElements(), 12);
    EXPECT_TRUE(mesh->IsRepairPending());
  }
  EXPECT_FALSE(mesh->IsRepairPending());
  EXPECT_TRUE(CheckTopology(*mesh));
  EXPECT_EQ(faces.GetNumLiveElements(), 12);
  EXPECT_EQ(mesh->GetVertexFanState(vertex), 0);

  // Called on its own, the query is the outermost operation: the repair
  // runs as it returns.
  GetParam().breakIt(*mesh, vertex);
  EXPECT_EQ(mesh->GetVertexFanState(vertex), -1);
  EXPECT_TRUE(CheckTopology(*mesh));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenFanTest,
    ::testing::Values(BrokenFanCase{"UnlinkedEntry",
                                    [](twTriMeshImpl& mesh, int) { mesh.FaceSet()->SetFaceNeighbour(0, 0, -1); }},
                      BrokenFanCase{"FirstFaceBeyondTheFaces",
                                    [](twTriMeshImpl& mesh, int vertex) {
                                      mesh.VertexSet()->SetChannelValue(vertex, 1000);
                                    }}),
    [](const ::testing::TestParamInfo<BrokenFanCase>& info) { return std::string(info.param.name); });

}  // namespace
