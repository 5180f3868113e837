// The mesh cutting task through the real task manager on the plain kernel
// host: the cut along the face selection over a table of regions and over
// seeded random ones, and, with the tests' curve manager loaded, the
// imprint of curves into the mesh, the cut and the deletion of the region
// a closed curve encloses, and the requests that must change nothing.

#include "MeshFixture.h"
#include "TaskHost.h"
#include "TaskMeshChecks.h"
#include "TaskTestHelpers.h"
#include "twCurve.h"
#include "twCurveMgr.h"
#include "twDataBaseMgr.h"
#include "twHole.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCutMesh.h"
#include "twTaskDataPlaneMeshIntersection.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriMeshImpl.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kCutTask = 0x2016;
using twTypeCode::kMeshes;
const std::string kCurvesModule = TW_TEST_CURVES_PLUGIN;

twTriMesh* AddShapeWithNormals(TaskHost& host, int index, const MeshShape& shape)
{
  twTriMesh* mesh = host.Meshes()->CreateMesh(index, kMeshes, nullptr, nullptr);
  shape.WriteTo(*mesh->GetPointSetSlot(0), *mesh->GetTriSet());
  mesh->BuildTopology(1, 0, 100);
  mesh->UpdateNormals(false, false, false);
  mesh->ResetBoundingBox();
  return mesh;
}

// Both faces of the cells (x, y) of MeshShapes::Grid(n).
std::set<int> GridCells(int n, const std::vector<std::pair<int, int>>& cells)
{
  std::set<int> faces;
  for (const auto& [x, y] : cells) {
    faces.insert(2 * (y * n + x));
    faces.insert(2 * (y * n + x) + 1);
  }
  return faces;
}

int GridVertex(int n, int x, int y) { return y * (n + 1) + x; }

std::vector<size_t> HoleSizes(twTriMesh* mesh)
{
  std::vector<size_t> sizes;
  twTriSet* faces = mesh->GetTriSet();
  int hole = -1;
  for (faces->GetFirstHoleId(&hole); hole != faces->GetHoleEndId(); faces->GetNextHoleId(&hole))
    sizes.push_back(faces->GetHole(hole)->vertices.size());
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

size_t SelectedFaceCount(twTriMesh* mesh) { return mesh->GetTriSet()->GetSelectedElements()->size(); }

// The mesh sides (face, corner) that have no face across: each cut edge
// becomes two of them.
size_t BoundarySides(twTriMesh* mesh)
{
  twTriSet* faces = mesh->GetTriSet();
  size_t sides = 0;
  for (int f = 0; f < faces->GetNumElements(); ++f)
    if (faces->IsElementUsed(f))
      for (int e = 0; e < 3; ++e)
        sides += faces->GetFaceNeighbours(f)[e] < 0 ? 1 : 0;
  return sides;
}

// Edges between a face of the region and one outside it.
size_t CutEdges(twTriMesh* mesh, const std::set<int>& region)
{
  twTriSet* faces = mesh->GetTriSet();
  size_t edges = 0;
  for (const int f : region)
    for (int e = 0; e < 3; ++e) {
      const int across = faces->GetFaceNeighbours(f)[e];
      edges += across >= 0 && !region.count(across) ? 1 : 0;
    }
  return edges;
}

// No vertex is used both by a face of the region and by one outside it.
bool Separated(twTriMesh* mesh, const std::set<int>& region)
{
  twTriSet* faces = mesh->GetTriSet();
  std::set<int> inside, outside;
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    if (!faces->IsElementUsed(f))
      continue;
    const int* v = faces->GetFaceVertices(f);
    (region.count(f) ? inside : outside).insert(v, v + 3);
  }
  for (const int v : inside)
    if (outside.count(v))
      return false;
  return true;
}

twTaskDataCutMesh* NewCut(TaskHost& host, int opCode)
{
  auto* record = dynamic_cast<twTaskDataCutMesh*>(host.NewRecord(kCutTask));
  if (record)
    record->opCode = opCode;
  return record;
}

bool RunCut(TaskHost& host, int opCode, int curveIndex = 0, double tolerance = 0.0)
{
  twTaskDataCutMesh* record = NewCut(host, opCode);
  if (!record) {
    ADD_FAILURE() << "no cut record";
    return false;
  }
  record->curveIndex = curveIndex;
  record->tolerance = tolerance;
  const bool done = host.Run(kCutTask, record);
  record->Release();
  return done;
}

TEST(CutMeshTest, RecordsCopyEveryField)
{
  TaskHost host;
  ASSERT_TRUE(host.Started());
  twTaskDataCutMesh* from = NewCut(host, 4);
  twTaskDataCutMesh* to = NewCut(host, 0);
  ASSERT_NE(from, nullptr);
  ASSERT_NE(to, nullptr);
  from->curveIndex = 7;
  from->tolerance = 0.25;
  from->reservedFlag1 = false;
  from->reservedFlag2 = true;
  from->targetKind = 0x1A000000;
  host.Tasks()->CopyTaskData(kCutTask, from, to);
  EXPECT_EQ(to->opCode, 4);
  EXPECT_EQ(to->curveIndex, 7);
  EXPECT_EQ(to->tolerance, 0.25);
  EXPECT_FALSE(to->reservedFlag1);
  EXPECT_TRUE(to->reservedFlag2);
  EXPECT_EQ(to->targetKind, 0x1A000000);
  EXPECT_EQ(to->refCount, 1);
  from->Release();
  to->Release();
}

// --- Cut by the face selection -----------------------------------------------------------------

struct RegionCase {
  const char* name;
  MeshShape shape;
  std::set<int> region;
  int copies;                 // vertices added
  std::vector<size_t> holes;  // edge counts afterwards, ascending
};

TEST(CutMeshTest, TheSelectionBecomesAPieceOfItsOwn)
{
  const RegionCase cases[] = {
      {"interior disc", MeshShapes::Grid(6), GridCells(6, {{2, 2}, {3, 2}, {2, 3}, {3, 3}}), 8, {8, 8, 24}},
      {"one face of a closed surface", MeshShapes::Cube(), {1}, 3, {3, 3}},
      {"region on a hole", MeshShapes::Grid(3), GridCells(3, {{1, 0}}), 4, {4, 14}},
      {"region touching the border at a corner", MeshShapes::Grid(4), GridCells(4, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}), 5,
       {8, 16}},
      {"region and rest taking turns at a vertex", MeshShapes::Grid(6), GridCells(6, {{2, 2}, {3, 3}}), 9,
       {4, 4, 8, 24}},
      {"everything", MeshShapes::Grid(3),
       GridCells(3, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}), 0, {12}},
  };
  for (const RegionCase& c : cases) {
    SCOPED_TRACE(c.name);
    TaskHost host;
    ASSERT_TRUE(host.Started());
    twTriMesh* mesh = AddShapeWithNormals(host, 1, c.shape);
    const int faces = LiveFaces(mesh), vertices = LiveVertices(mesh);
    const size_t sides = BoundarySides(mesh) + 2 * CutEdges(mesh, c.region);
    mesh->GetTriSet()->SelectElementSet(c.region, false);

    EXPECT_TRUE(RunCut(host, 0));

    EXPECT_TRUE(Sound(mesh));
    EXPECT_TRUE(AsRebuilt(mesh));
    EXPECT_EQ(SelectedFaceCount(mesh), 0u);
    EXPECT_EQ(LiveFaces(mesh), faces);
    EXPECT_EQ(LiveVertices(mesh), vertices + c.copies);
    EXPECT_EQ(HoleSizes(mesh), c.holes);
    EXPECT_EQ(BoundarySides(mesh), sides);
    EXPECT_TRUE(Separated(mesh, c.region));
  }
}

TEST(CutMeshTest, MeshesWithoutSelectedFacesStayAsTheyWere)
{
  TaskHost host;
  ASSERT_TRUE(host.Started());
  twTriMesh* cut = AddShapeWithNormals(host, 1, MeshShapes::Grid(4));
  twTriMesh* untouched = AddShapeWithNormals(host, 2, MeshShapes::Grid(4));
  cut->GetTriSet()->SelectElementSet(GridCells(4, {{1, 1}}), false);

  EXPECT_TRUE(RunCut(host, 0));

  EXPECT_EQ(HoleSizes(cut), (std::vector<size_t>{4, 4, 16}));
  EXPECT_EQ(HoleSizes(untouched), (std::vector<size_t>{16}));
  EXPECT_EQ(LiveVertices(untouched), 25);
  EXPECT_TRUE(Sound(untouched));
  // Nothing selected anywhere: true, nothing changes.
  EXPECT_TRUE(RunCut(host, 0));
  EXPECT_EQ(HoleSizes(cut), (std::vector<size_t>{4, 4, 16}));
  EXPECT_EQ(LiveVertices(cut), 25 + 4);
}

TEST(CutMeshTest, SeededRandomRegionsOfAGrid)
{
  constexpr int n = 8;
  for (unsigned seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::bernoulli_distribution chosen(0.2 + 0.025 * (seed % 12));
    std::set<int> region;
    for (int f = 0; f < 2 * n * n; ++f)
      if (chosen(random))
        region.insert(f);
    TaskHost host;
    ASSERT_TRUE(host.Started());
    twTriMesh* mesh = AddShapeWithNormals(host, 1, MeshShapes::Grid(n));
    const int faces = LiveFaces(mesh);
    const size_t sides = BoundarySides(mesh) + 2 * CutEdges(mesh, region);
    mesh->GetTriSet()->SelectElementSet(region, false);

    EXPECT_TRUE(RunCut(host, 0));

    ASSERT_TRUE(Sound(mesh));
    EXPECT_TRUE(AsRebuilt(mesh));
    EXPECT_EQ(SelectedFaceCount(mesh), 0u);
    EXPECT_EQ(LiveFaces(mesh), faces);
    EXPECT_EQ(BoundarySides(mesh), sides);
    size_t holeSides = 0;
    for (const size_t size : HoleSizes(mesh))
      holeSides += size;
    EXPECT_EQ(holeSides, sides) << "every boundary side lies on one hole";
    EXPECT_TRUE(Separated(mesh, region));
  }
}

// --- Without a curve manager -------------------------------------------------------------------

TEST(CutMeshTest, CurveOperationsWithoutACurveManagerAnswerFalseAndChangeNothing)
{
  TaskHost host;
  ASSERT_TRUE(host.Started());
  ASSERT_EQ(host.Database()->GetCurveMgr(), nullptr);
  twTriMesh* mesh = AddShapeWithNormals(host, 1, MeshShapes::Grid(4));
  const std::set<int> selected = GridCells(4, {{1, 1}});
  mesh->GetTriSet()->SelectElementSet(selected, false);
  for (const int op : {1, 2, 3, 4, 5, 6, -1}) {
    SCOPED_TRACE("operation " + std::to_string(op));
    EXPECT_FALSE(RunCut(host, op));
    EXPECT_EQ(*mesh->GetTriSet()->GetSelectedElements(), selected);
    EXPECT_EQ(HoleSizes(mesh), (std::vector<size_t>{16}));
    EXPECT_EQ(LiveVertices(mesh), 25);
    EXPECT_EQ(LiveFaces(mesh), 32);
  }
}

// --- With the tests' curve manager -------------------------------------------------------------

ConstrainedPointEx VertexPoint(int mesh, int vertex, const twVec3f& at)
{
  ConstrainedPointEx p;
  p.point.kind = 1;
  p.point.meshId = mesh;
  p.point.element = vertex;
  p.point.face = {0.0f, 0.0f};
  p.position[0] = at.x;
  p.position[1] = at.y;
  p.position[2] = at.z;
  return p;
}

// A point on the edge a-b (any order) at the position.
ConstrainedPointEx EdgePoint(twTriMesh* mesh, int meshIndex, int a, int b, const twVec3f& at)
{
  if (a > b)
    std::swap(a, b);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  const twVec3f pa = *vertices->GetPoint(a), pb = *vertices->GetPoint(b);
  ConstrainedPointEx p = VertexPoint(meshIndex, a, at);
  p.point.kind = 2;
  p.point.edge.vertex = b;
  p.point.edge.t = 1.0f - (at - pa).Length() / (pb - pa).Length();
  return p;
}

class CutCurveTest : public ::testing::Test {
protected:
  CutCurveTest() : host(64, 64, {kCurvesModule}) {}

  void SetUp() override
  {
    ASSERT_TRUE(host.Started());
    curves = host.Database()->GetCurveMgr();
    ASSERT_NE(curves, nullptr);
    mesh = AddShapeWithNormals(host, 1, MeshShapes::Grid(n));
    setExcluded = reinterpret_cast<void (*)(int, bool)>(host.ModuleExport("twTestCurves.so", "SetTestCurveExcluded"));
    setCleanOffered = reinterpret_cast<void (*)(bool)>(host.ModuleExport("twTestCurves.so", "SetTestCleanOffered"));
    cleanRuns = reinterpret_cast<std::string* (*)()>(host.ModuleExport("twTestCurves.so", "TestCleanRuns"));
    ASSERT_NE(setExcluded, nullptr);
    ASSERT_NE(setCleanOffered, nullptr);
    ASSERT_NE(cleanRuns, nullptr);
    setCleanOffered(true);
    cleanRuns()->clear();
  }

  // A fresh grid in place of the one a row before edited.
  void Reset()
  {
    host.Meshes()->DeleteObject(1, false);
    mesh = AddShapeWithNormals(host, 1, MeshShapes::Grid(n));
  }

  twVec3f At(int vertex) { return *mesh->GetPointSetSlot(0)->GetPoint(vertex); }
  ConstrainedPointEx Grid(int x, int y) { return VertexPoint(1, GridVertex(n, x, y), At(GridVertex(n, x, y))); }

  // A curve from `first` through `middle` to `last`, both ends end nodes;
  // a closed curve ends on the node it starts on.  Selected.
  int MakeCurve(const ConstrainedPointEx& first, const std::vector<ConstrainedPointEx>& middle,
                const ConstrainedPointEx& last, bool closed = false)
  {
    const int index = curves->NewCurveIndex();
    twCurve* curve = curves->CreateCurve(index, 1);
    EXPECT_NE(curve, nullptr);
    if (!curve)
      return -1;
    const int start = curves->CreateNode(first.point);
    const int end = closed ? start : curves->CreateNode(last.point);
    curve->SetParameterNode(0.0, start);
    curve->SetParameterNode(1.0, end);
    *curve->GetEndRecord(0.0) = first;
    if (!closed)
      *curve->GetEndRecord(1.0) = last;
    ConstrainedPointEx node;
    node.point.kind = twCurve::kEndNodeKind;
    node.point.element = start;
    curve->AppendChainPoint(curve->NewPoint(node));
    for (const ConstrainedPointEx& p : middle)
      curve->AppendChainPoint(curve->NewPoint(p));
    node.point.element = end;
    curve->AppendChainPoint(curve->NewPoint(node));
    curves->SelectObject(index, false);
    return index;
  }

  // The square loop around the cells (2..3, 2..3), counter-clockwise seen
  // from above, so that the block lies on its left.
  int SquareLoop()
  {
    return MakeCurve(Grid(2, 2), {Grid(3, 2), Grid(4, 2), Grid(4, 3), Grid(4, 4), Grid(3, 4), Grid(2, 4), Grid(2, 3)},
                     Grid(2, 2), true);
  }
  std::set<int> Block() { return GridCells(n, {{2, 2}, {3, 2}, {2, 3}, {3, 3}}); }

  // The surface points of the curve's chain, ends read from their nodes.
  std::vector<ConstrainedPointEx> Chain(int index)
  {
    std::vector<ConstrainedPointEx> points;
    twCurve* curve = curves->GetCurve(index);
    if (!curve)
      return points;
    const int count = curve->GetChainCount();
    for (int i = 0; i < count; ++i) {
      ConstrainedPointEx p;
      EXPECT_TRUE(curve->GetChainRecord(i, &p));
      if (p.point.kind == twCurve::kEndNodeKind)
        p = *curve->GetEndRecord(i == 0 ? 0.0 : 1.0);
      points.push_back(p);
    }
    return points;
  }

  // Every point a vertex, consecutive ones joined by a mesh edge.
  ::testing::AssertionResult RunsAlongEdges(const std::vector<ConstrainedPointEx>& chain)
  {
    for (size_t i = 0; i < chain.size(); ++i) {
      if (chain[i].point.kind != 1)
        return ::testing::AssertionFailure() << "point " << i << " is of kind " << int(chain[i].point.kind);
      int sides[2];
      if (i > 0 && !mesh->FindEdgeFaces(chain[i - 1].point.element, chain[i].point.element, sides))
        return ::testing::AssertionFailure() << "no edge from point " << i - 1 << " to " << i;
    }
    return ::testing::AssertionSuccess();
  }

  static constexpr int n = 6;
  TaskHost host;
  twCurveMgr* curves = nullptr;
  twTriMesh* mesh = nullptr;
  void (*setExcluded)(int, bool) = nullptr;
  void (*setCleanOffered)(bool) = nullptr;
  std::string* (*cleanRuns)() = nullptr;
};

// The line y = y0 across the grid: a point on every vertical edge and on
// every diagonal it crosses, ends on the two border edges.
struct Line {
  ConstrainedPointEx first, last;
  std::vector<ConstrainedPointEx> middle;
};

TEST_F(CutCurveTest, AtToleranceZeroEveryEdgePointSplitsItsEdge)
{
  const float y0 = 2.5f;
  Line line;
  const auto vertical = [&](int x) {
    return EdgePoint(mesh, 1, GridVertex(n, x, 2), GridVertex(n, x, 3), {float(x), y0, 0.0f});
  };
  line.first = vertical(0);
  for (int x = 0; x < n; ++x) {
    if (x > 0)
      line.middle.push_back(vertical(x));
    // The diagonal of cell (x, 2) runs from (x, 2) to (x + 1, 3).
    line.middle.push_back(EdgePoint(mesh, 1, GridVertex(n, x, 2), GridVertex(n, x + 1, 3), {x + 0.5f, y0, 0.0f}));
  }
  line.last = vertical(n);
  const int index = MakeCurve(line.first, line.middle, line.last);
  const int faces = LiveFaces(mesh), vertices = LiveVertices(mesh);

  EXPECT_TRUE(RunCut(host, 4, index, 0.0));

  EXPECT_TRUE(Sound(mesh));
  EXPECT_TRUE(AsRebuilt(mesh));
  const std::vector<ConstrainedPointEx> chain = Chain(index);
  ASSERT_EQ(chain.size(), 2u * n + 1);
  EXPECT_TRUE(RunsAlongEdges(chain));
  for (size_t i = 0; i < chain.size(); ++i) {
    const twVec3f p = At(chain[i].point.element);
    EXPECT_NEAR(p.x, 0.5f * float(i), 1e-5f) << "point " << i;
    EXPECT_NEAR(p.y, y0, 1e-5f) << "point " << i;
  }
  // Two border edges split into two faces each, every inner edge into four.
  EXPECT_EQ(LiveVertices(mesh), vertices + 2 * n + 1);
  EXPECT_EQ(LiveFaces(mesh), faces + 2 + 2 * (2 * n - 1));
  // No vertex moved: each one on the grid is where it was.
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x)
      EXPECT_EQ(At(GridVertex(n, x, y)), twVec3f(float(x), float(y), 0.0f));
  EXPECT_TRUE(curves->GetCurve(index) != nullptr) << "the imprinted curve keeps its index";
}

TEST_F(CutCurveTest, PointsWithoutACommonEdgeAreJoinedByAPlaneWalk)
{
  // Over the vertical edges, in a zigzag and in a straight line: between
  // two of them the curve crosses a diagonal, which the walk finds and
  // splits.  On the straight line each join's plane also holds the edge
  // the join before it made.
  struct Line {
    const char* name;
    float (*height)(int x);
  };
  const Line lines[] = {
      {"zigzag", [](int x) { return x == 0 || x == n ? 2.5f : (x % 2 ? 2.3f : 2.7f); }},
      {"straight", [](int) { return 2.5f; }},
  };
  for (const Line& line : lines) {
    SCOPED_TRACE(line.name);
    Reset();
    const auto vertical = [&](int x) {
      return EdgePoint(mesh, 1, GridVertex(n, x, 2), GridVertex(n, x, 3), {float(x), line.height(x), 0.0f});
    };
    std::vector<ConstrainedPointEx> middle;
    for (int x = 1; x < n; ++x)
      middle.push_back(vertical(x));
    const int index = MakeCurve(vertical(0), middle, vertical(n));
    const int vertices = LiveVertices(mesh);

    EXPECT_TRUE(RunCut(host, 4, index, 0.0));

    EXPECT_TRUE(Sound(mesh));
    EXPECT_TRUE(AsRebuilt(mesh));
    const std::vector<ConstrainedPointEx> chain = Chain(index);
    ASSERT_EQ(chain.size(), 2u * n + 1);
    EXPECT_TRUE(RunsAlongEdges(chain));
    for (int x = 0; x <= n; ++x)
      EXPECT_EQ(At(chain[size_t(2 * x)].point.element), twVec3f(float(x), line.height(x), 0.0f)) << x;
    // Each added point lies on the segment between its neighbours, on the
    // diagonal it crossed.
    for (int x = 0; x < n; ++x) {
      const twVec3f a = At(chain[size_t(2 * x)].point.element), c = At(chain[size_t(2 * x + 2)].point.element);
      const twVec3f b = At(chain[size_t(2 * x + 1)].point.element);
      EXPECT_NEAR((b - a).Cross(c - a).Length(), 0.0f, 1e-4f) << x;
      EXPECT_NEAR(b.y - 2.0f, b.x - float(x), 1e-4f) << x;
    }
    EXPECT_EQ(LiveVertices(mesh), vertices + 2 * n + 1);
  }
}

TEST_F(CutCurveTest, AJoinThatFailsStopsTheCutBeforeAnythingIsSelected)
{
  // Two grids side by side in one mesh, ten units apart: no walk gets from
  // one to the other.
  MeshShape pieces = MeshShapes::Grid(n);
  const MeshShape second = MeshShapes::Grid(n);
  const int offset = static_cast<int>(pieces.points.size());
  for (const twVec3f& p : second.points)
    pieces.points.push_back(p + twVec3f(10.0f, 0.0f, 0.0f));
  for (const auto& f : second.faces)
    pieces.faces.push_back({f[0] + offset, f[1] + offset, f[2] + offset});
  host.Meshes()->DeleteObject(1, false);
  mesh = AddShapeWithNormals(host, 1, pieces);
  const int faces = LiveFaces(mesh), vertices = LiveVertices(mesh);
  const std::vector<size_t> holes = HoleSizes(mesh);
  // The square loop with its corner (4, 4) on the other grid.
  const int far = GridVertex(n, 4, 4) + offset;
  const auto loop = [&] {
    return MakeCurve(Grid(2, 2),
                     {Grid(3, 2), Grid(4, 2), Grid(4, 3), VertexPoint(1, far, At(far)), Grid(3, 4), Grid(2, 4), Grid(2, 3)},
                     Grid(2, 2), true);
  };
  for (const int op : {3, 1}) {
    SCOPED_TRACE("operation " + std::to_string(op));
    curves->ClearSelection();
    const int index = loop();

    EXPECT_FALSE(RunCut(host, op, index));

    EXPECT_EQ(SelectedFaceCount(mesh), 0u);
    EXPECT_EQ(LiveFaces(mesh), faces);
    EXPECT_EQ(LiveVertices(mesh), vertices);
    EXPECT_EQ(HoleSizes(mesh), holes);
    EXPECT_TRUE(Sound(mesh));
    // The region step did not run: the curve is still there, imprinted.
    EXPECT_NE(curves->GetCurve(index), nullptr);
    // Nor does a later deletion of its region grow through the gap.
    EXPECT_FALSE(RunCut(host, 5, index));
    EXPECT_EQ(LiveFaces(mesh), faces);
    curves->DeleteObject(index, false);
  }
}

TEST_F(CutCurveTest, AnEdgePointAtAnEndOfItsEdgeIsThatVertex)
{
  // Weights 1 and 0 even at tolerance 0: a split there would make an edge
  // of length zero.
  const int index = MakeCurve(Grid(0, 0),
                              {EdgePoint(mesh, 1, GridVertex(n, 1, 0), GridVertex(n, 1, 1), {1.0f, 0.0f, 0.0f}),
                               EdgePoint(mesh, 1, GridVertex(n, 1, 0), GridVertex(n, 2, 0), {2.0f, 0.0f, 0.0f})},
                              Grid(3, 0));
  const int vertices = LiveVertices(mesh);

  EXPECT_TRUE(RunCut(host, 4, index, 0.0));

  EXPECT_EQ(LiveVertices(mesh), vertices);
  const std::vector<ConstrainedPointEx> chain = Chain(index);
  ASSERT_EQ(chain.size(), 4u);
  for (int x = 0; x < 4; ++x)
    EXPECT_EQ(chain[size_t(x)].point.element, GridVertex(n, x, 0)) << x;
  EXPECT_TRUE(RunsAlongEdges(chain));
}

TEST_F(CutCurveTest, PointsNearAVertexMoveItAndTwoOnOneVertexLeaveOne)
{
  const float y0 = 2.1f;
  const auto vertical = [&](int x) {
    return EdgePoint(mesh, 1, GridVertex(n, x, 2), GridVertex(n, x, 3), {float(x), y0, 0.0f});
  };
  std::vector<ConstrainedPointEx> middle;
  for (int x = 0; x < n; ++x) {
    if (x > 0)
      middle.push_back(vertical(x));
    middle.push_back(EdgePoint(mesh, 1, GridVertex(n, x, 2), GridVertex(n, x + 1, 3), {x + 0.1f, y0, 0.0f}));
  }
  const int index = MakeCurve(vertical(0), middle, vertical(n));
  const int vertices = LiveVertices(mesh);

  EXPECT_TRUE(RunCut(host, 4, index, 0.2));

  EXPECT_TRUE(Sound(mesh));
  EXPECT_TRUE(AsRebuilt(mesh));
  const std::vector<ConstrainedPointEx> chain = Chain(index);
  // The ends split their border edges; in between, the vertices (0, 2) to
  // (5, 2), each met first by one point and then by a second that went.
  ASSERT_EQ(chain.size(), size_t(n) + 2);
  EXPECT_TRUE(RunsAlongEdges(chain));
  for (int x = 0; x < n; ++x)
    EXPECT_EQ(chain[size_t(x) + 1].point.element, GridVertex(n, x, 2)) << x;
  EXPECT_EQ(At(GridVertex(n, 0, 2)), twVec3f(0.1f, y0, 0.0f));
  for (int x = 1; x < n; ++x)
    EXPECT_EQ(At(GridVertex(n, x, 2)), twVec3f(float(x), y0, 0.0f)) << x;
  EXPECT_EQ(At(GridVertex(n, n, 2)), twVec3f(float(n), 2.0f, 0.0f));
  EXPECT_EQ(LiveVertices(mesh), vertices + 2);
}

TEST_F(CutCurveTest, AClosedLoopCutsTheMeshIntoTwoPieces)
{
  const int index = SquareLoop();
  const int faces = LiveFaces(mesh), vertices = LiveVertices(mesh);

  EXPECT_TRUE(RunCut(host, 3, index, 0.0));

  EXPECT_TRUE(Sound(mesh));
  EXPECT_TRUE(AsRebuilt(mesh));
  EXPECT_EQ(LiveFaces(mesh), faces);
  EXPECT_EQ(LiveVertices(mesh), vertices + 8);
  EXPECT_EQ(HoleSizes(mesh), (std::vector<size_t>{8, 8, 24}));
  EXPECT_TRUE(Separated(mesh, Block()));
  EXPECT_EQ(SelectedFaceCount(mesh), 0u);
  EXPECT_EQ(curves->GetCurve(index), nullptr) << "the region step deletes the curve";
}

TEST_F(CutCurveTest, ALoopThatStartsOnAnEdgeSplitsItOnceForBothEnds)
{
  // The square loop again, starting and ending on one node in the middle
  // of its bottom side.
  const ConstrainedPointEx node =
      EdgePoint(mesh, 1, GridVertex(n, 2, 2), GridVertex(n, 3, 2), {2.5f, 2.0f, 0.0f});
  const int index = MakeCurve(
      node, {Grid(3, 2), Grid(4, 2), Grid(4, 3), Grid(4, 4), Grid(3, 4), Grid(2, 4), Grid(2, 3), Grid(2, 2)}, node, true);
  const int faces = LiveFaces(mesh), vertices = LiveVertices(mesh);

  EXPECT_TRUE(RunCut(host, 3, index, 0.0));

  EXPECT_TRUE(Sound(mesh));
  EXPECT_TRUE(AsRebuilt(mesh));
  // One split of an inner edge: one vertex and two faces more; the nine
  // vertices of the loop then get their copies.
  EXPECT_EQ(LiveFaces(mesh), faces + 2);
  EXPECT_EQ(LiveVertices(mesh), vertices + 1 + 9);
  EXPECT_EQ(HoleSizes(mesh), (std::vector<size_t>{9, 9, 24}));
  EXPECT_EQ(curves->GetCurve(index), nullptr);
}

TEST_F(CutCurveTest, ImprintingTheSelectionTakesEveryUsableCurve)
{
  // The middle of row r of cells, on distinct edges for each row.
  const auto line = [&](int r) {
    const float y0 = float(r) + 0.5f;
    const auto vertical = [&](int x) {
      return EdgePoint(mesh, 1, GridVertex(n, x, r), GridVertex(n, x, r + 1), {float(x), y0, 0.0f});
    };
    std::vector<ConstrainedPointEx> middle;
    for (int x = 0; x < n; ++x) {
      if (x > 0)
        middle.push_back(vertical(x));
      middle.push_back(EdgePoint(mesh, 1, GridVertex(n, x, r), GridVertex(n, x + 1, r + 1), {x + 0.5f, y0, 0.0f}));
    }
    return MakeCurve(vertical(0), middle, vertical(n));
  };
  const int first = line(1);
  const int excluded = line(2);
  const int second = line(4);
  setExcluded(excluded, true);
  const int vertices = LiveVertices(mesh);

  EXPECT_TRUE(RunCut(host, 2));

  EXPECT_TRUE(Sound(mesh));
  EXPECT_TRUE(AsRebuilt(mesh));
  EXPECT_EQ(LiveVertices(mesh), vertices + 2 * (2 * n + 1));
  for (const int index : {first, second}) {
    SCOPED_TRACE(index);
    const std::vector<ConstrainedPointEx> chain = Chain(index);
    ASSERT_EQ(chain.size(), 2u * n + 1);
    EXPECT_TRUE(RunsAlongEdges(chain));
  }
  // The excluded curve was left as it was.
  const std::vector<ConstrainedPointEx> left = Chain(excluded);
  ASSERT_EQ(left.size(), 2u * n + 1);
  EXPECT_EQ(left[1].point.kind, 2);
}

TEST_F(CutCurveTest, TheSectionCurveOfAPlaneWalkCutsAClosedSurfaceInTwo)
{
  host.Meshes()->DeleteObject(1, false);
  mesh = AddShapeWithNormals(host, 1, MeshShapes::Cube());
  // A point in face (0, 1, 4) of the side y = 0, and the level plane
  // through it: the section runs once around the four sides.
  auto* section = dynamic_cast<twTaskDataPlaneMeshIntersection*>(host.NewRecord(twTaskDataPlaneMeshIntersection::kTaskId));
  ASSERT_NE(section, nullptr);
  const twVec3f start(1.0f / 3.0f, 0.0f, 1.0f / 3.0f);
  section->opCode = 4;
  section->createCurve = true;
  section->start.point.kind = 3;
  section->start.point.meshId = 1;
  section->start.point.element = 4;
  section->start.point.face = {1.0f / 3.0f, 1.0f / 3.0f};
  section->start.position[0] = start.x;
  section->start.position[1] = start.y;
  section->start.position[2] = start.z;
  section->plane = twPlane3d(twVec3d(start.x, start.y, start.z), twVec3d(0.0, 0.0, 1.0));
  const bool walked = host.Run(twTaskDataPlaneMeshIntersection::kTaskId, section);
  const int index = section->curveIndex;
  section->Release();
  ASSERT_TRUE(walked);
  ASSERT_NE(curves->GetCurve(index), nullptr);
  curves->SelectObject(index, false);

  EXPECT_TRUE(RunCut(host, 3, index, 0.0));

  EXPECT_TRUE(Sound(mesh));
  EXPECT_TRUE(AsRebuilt(mesh));
  // Eight crossings (four upright edges, four diagonals) split their edges;
  // the loop through them gets its copies, and each half is a box with one
  // open side of eight edges.
  EXPECT_EQ(LiveFaces(mesh), 12 + 2 * 8);
  EXPECT_EQ(LiveVertices(mesh), 8 + 8 + 8);
  EXPECT_EQ(HoleSizes(mesh), (std::vector<size_t>{8, 8}));
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  for (int v = 8; v < 16; ++v)
    EXPECT_NEAR(vertices->GetPoint(v)->z, start.z, 1e-5f) << v;
  EXPECT_EQ(curves->GetCurve(index), nullptr);
}

TEST_F(CutCurveTest, ACurveOnEdgesThatAreGoneAnswersFalse)
{
  // Two copies of one line: once the first has split the edges, the
  // second names edges the mesh no longer has.
  const auto line = [&] {
    const auto vertical = [&](int x) {
      return EdgePoint(mesh, 1, GridVertex(n, x, 2), GridVertex(n, x, 3), {float(x), 2.5f, 0.0f});
    };
    std::vector<ConstrainedPointEx> middle;
    for (int x = 0; x < n; ++x) {
      if (x > 0)
        middle.push_back(vertical(x));
      middle.push_back(EdgePoint(mesh, 1, GridVertex(n, x, 2), GridVertex(n, x + 1, 3), {x + 0.5f, 2.5f, 0.0f}));
    }
    return MakeCurve(vertical(0), middle, vertical(n));
  };
  const int first = line();
  const int second = line();
  const int vertices = LiveVertices(mesh);

  EXPECT_TRUE(RunCut(host, 4, first));
  EXPECT_FALSE(RunCut(host, 4, second));

  EXPECT_TRUE(Sound(mesh));
  EXPECT_EQ(LiveVertices(mesh), vertices + 2 * n + 1);
  EXPECT_NE(curves->GetCurve(second), nullptr);

  // Vertices the mesh never had, on an edge and alone, at a tolerance that
  // would move them.
  ConstrainedPointEx onEdge = Grid(1, 1);
  onEdge.point.kind = 2;
  onEdge.point.element = 9998;
  onEdge.point.edge = {9999, 0.95f};
  ConstrainedPointEx alone = Grid(1, 1);
  alone.point.element = 9999;
  const int stale = MakeCurve(Grid(0, 0), {Grid(1, 0), onEdge, alone, Grid(1, 1)}, Grid(0, 1));
  EXPECT_FALSE(RunCut(host, 4, stale, 0.2));
  EXPECT_TRUE(Sound(mesh));
  EXPECT_EQ(LiveVertices(mesh), vertices + 2 * n + 1);
}

TEST_F(CutCurveTest, DeletingTheInsideGoesThroughTheDeleteTask)
{
  const int index = SquareLoop();
  const int faces = LiveFaces(mesh);

  EXPECT_TRUE(RunCut(host, 5, index));

  EXPECT_TRUE(Sound(mesh));
  EXPECT_EQ(LiveFaces(mesh), faces - 8);
  // The deletion may renumber faces: what is left lies outside the square.
  twTriSet* set = mesh->GetTriSet();
  for (int f = 0; f < set->GetNumElements(); ++f) {
    if (!set->IsElementUsed(f))
      continue;
    const int* v = set->GetFaceVertices(f);
    const twVec3f centre = (At(v[0]) + At(v[1]) + At(v[2])) / 3.0f;
    EXPECT_FALSE(centre.x > 2.0f && centre.x < 4.0f && centre.y > 2.0f && centre.y < 4.0f) << "face " << f;
  }
  EXPECT_EQ(HoleSizes(mesh), (std::vector<size_t>{8, 24}));
  EXPECT_EQ(curves->GetCurve(index), nullptr);
}

TEST_F(CutCurveTest, TrimmingCleansTheEdgeCurvesAndCutsAlongTheOneSelectedCurve)
{
  struct Case {
    const char* name;
    bool cleanOffered;
    const char* cleanRuns;
  } const cases[] = {{"with the clean-up", true, "0/0 "}, {"without it", false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setCleanOffered(c.cleanOffered);
    cleanRuns()->clear();
    host.Meshes()->DeleteObject(1, false);
    mesh = AddShapeWithNormals(host, 1, MeshShapes::Grid(n));
    const int loop = SquareLoop();

    EXPECT_TRUE(RunCut(host, 1, 0, 0.0));

    EXPECT_EQ(*cleanRuns(), c.cleanRuns);
    EXPECT_TRUE(Sound(mesh));
    EXPECT_EQ(HoleSizes(mesh), (std::vector<size_t>{8, 8, 24}));
    EXPECT_TRUE(Separated(mesh, Block()));
    EXPECT_EQ(curves->GetCurve(loop), nullptr);
  }
}

TEST_F(CutCurveTest, RequestsWithoutOneUsableSelectedCurveChangeNothing)
{
  const int index = SquareLoop();
  const int faces = LiveFaces(mesh), vertices = LiveVertices(mesh);
  const auto unchanged = [&] {
    EXPECT_EQ(LiveFaces(mesh), faces);
    EXPECT_EQ(LiveVertices(mesh), vertices);
    EXPECT_EQ(SelectedFaceCount(mesh), 0u);
    EXPECT_EQ(HoleSizes(mesh), (std::vector<size_t>{24}));
    EXPECT_NE(curves->GetCurve(index), nullptr);
  };
  // An excluded curve is not usable, whatever the operation.
  setExcluded(index, true);
  for (const int op : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE("excluded, operation " + std::to_string(op));
    EXPECT_FALSE(RunCut(host, op, index));
    unchanged();
  }
  setExcluded(index, false);
  // Nothing selected.
  curves->ClearSelection();
  for (const int op : {1, 3, 5}) {
    SCOPED_TRACE("unselected, operation " + std::to_string(op));
    EXPECT_FALSE(RunCut(host, op, index));
    unchanged();
  }
  EXPECT_EQ(*cleanRuns(), "") << "an empty selection returns before the clean-up";
  // Two usable curves: operation 1 cleans and refuses.
  curves->SelectObject(index, false);
  const int other = MakeCurve(Grid(0, 0), {Grid(1, 0)}, Grid(2, 0));
  EXPECT_FALSE(RunCut(host, 1));
  EXPECT_EQ(*cleanRuns(), "0/0 ");
  unchanged();
  EXPECT_NE(curves->GetCurve(other), nullptr);
}

TEST_F(CutCurveTest, ARegionNeedsAChainOfThreePointsWithoutGaps)
{
  const int faces = LiveFaces(mesh);
  // Two points: nothing to read a wall from.
  const int shortCurve = MakeCurve(Grid(2, 2), {}, Grid(3, 2));
  EXPECT_FALSE(RunCut(host, 5, shortCurve));
  EXPECT_EQ(SelectedFaceCount(mesh), 0u);
  EXPECT_EQ(LiveFaces(mesh), faces);
  // The square without its corner (4, 4): (4, 3) and (3, 4) share no edge,
  // and a region grown through that gap would take the whole grid.
  const int gap = MakeCurve(Grid(2, 2), {Grid(3, 2), Grid(4, 2), Grid(4, 3), Grid(3, 4), Grid(2, 4), Grid(2, 3)},
                            Grid(2, 2), true);
  EXPECT_FALSE(RunCut(host, 5, gap));
  EXPECT_EQ(SelectedFaceCount(mesh), 0u);
  EXPECT_EQ(LiveFaces(mesh), faces);
  EXPECT_NE(curves->GetCurve(gap), nullptr);
}

}  // namespace
