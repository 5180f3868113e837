// The hole fill task through the real task manager on the plain kernel
// host: the fill of the selected holes in its four situations and with the
// abort raised, the one-hole operations and their range checks, the
// widening, the fill of all but the largest sizes, the codes that do
// nothing, and holes that cannot close soundly.  Every mesh a run leaves
// is held to the topology checker.

#include "MeshTopologyChecker.h"
#include "TaskHost.h"
#include "twAppImpl.h"
#include "twPluginMaps.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTask.h"
#include "twTaskDataMeshHoleFill.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriMeshImpl.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kHoleFill = 0x201A;
constexpr int kHoleBridge = 0x2019;
constexpr int kMeshes = 0x12000000;

using Names = std::set<std::string>;

::testing::AssertionResult Sound(twTriMesh* mesh)
{
  auto* impl = dynamic_cast<twTriMeshImpl*>(mesh);
  if (!impl)
    return ::testing::AssertionFailure() << "no kernel mesh";
  return CheckTopology(*impl);
}

// A cell of the cube's top face to cut away: (i, j) and which triangle
// (0 the lower one (i, j), (i+1, j), (i+1, j+1); 1 the upper one).
using Cut = std::array<int, 3>;

std::set<Cut> Cells(int i0, int i1, int j)
{
  std::set<Cut> cells;
  for (int i = i0; i <= i1; ++i) {
    cells.insert({i, j, 0});
    cells.insert({i, j, 1});
  }
  return cells;
}

// A closed k x k x k cube of unit cells, faces pointing out, with the
// given triangles of its top face (z = k) cut away.  Vertex (x, y, k) of
// the top face is found with TopVertex.
class Cube {
public:
  Cube(TaskHost& host, int index, int k, const std::set<Cut>& cuts) : k_(k)
  {
    mesh = host.Meshes()->CreateMesh(index, kMeshes, nullptr, nullptr);
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    vertices->CreateAttribute(27);
    twTriSet* faces = mesh->GetTriSet();
    faces->CreateAttribute(27);
    // Each side by its origin and its axes u, v with u x v pointing out.
    struct Side {
      std::array<int, 3> origin, u, v;
      bool top;
    };
    const Side sides[] = {
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, false}, {{0, 0, k}, {1, 0, 0}, {0, 1, 0}, true},
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, false}, {{0, k, 0}, {0, 0, 1}, {1, 0, 0}, false},
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, false}, {{k, 0, 0}, {0, 1, 0}, {0, 0, 1}, false},
    };
    for (const Side& s : sides)
      for (int j = 0; j < k; ++j)
        for (int i = 0; i < k; ++i) {
          const auto at = [&](int a, int b) {
            return Vertex({s.origin[0] + a * s.u[0] + b * s.v[0], s.origin[1] + a * s.u[1] + b * s.v[1],
                           s.origin[2] + a * s.u[2] + b * s.v[2]});
          };
          const int a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
          const int lower[3] = {a, b, c}, upper[3] = {a, c, d};
          if (!(s.top && cuts.count({i, j, 0})))
            faces->SetFaceVertices(faces->AddElement(), lower);
          if (!(s.top && cuts.count({i, j, 1})))
            faces->SetFaceVertices(faces->AddElement(), upper);
        }
    mesh->BuildTopology(1, 0, 100);
    mesh->ResetBoundingBox();
  }

  int TopVertex(int x, int y) const { return index_.at({x, y, k_}); }

  twTriMesh* mesh = nullptr;

private:
  int Vertex(const std::array<int, 3>& p)
  {
    const auto found = index_.find(p);
    if (found != index_.end())
      return found->second;
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    const int v = vertices->AddElement();
    vertices->SetPointXYZ(v, float(p[0]), float(p[1]), float(p[2]));
    index_[p] = v;
    return v;
  }

  int k_;
  std::map<std::array<int, 3>, int> index_;
};

// The holes of a mesh by name: a name stands for a hole's number of sides
// and smallest vertex, which no fill of another hole changes.
class HoleNames {
public:
  void Add(const std::string& name, twTriMesh* mesh, int hole)
  {
    signatures_[name] = mesh->GetTriSet()->GetHoleSignature(hole);
  }

  int Id(twTriMesh* mesh, const std::string& name) const
  {
    twTriSet* faces = mesh->GetTriSet();
    int hole = -1;
    for (faces->GetFirstHoleId(&hole); hole != faces->GetHoleEndId(); faces->GetNextHoleId(&hole))
      if (faces->GetHoleSignature(hole) == signatures_.at(name))
        return hole;
    return 0;
  }

  Names Open(twTriMesh* mesh) const
  {
    Names open;
    for (const auto& [name, signature] : signatures_)
      if (Id(mesh, name) != 0)
        open.insert(name);
    return open;
  }

  Names Selected(twTriMesh* mesh) const
  {
    Names selected;
    for (const auto& [name, signature] : signatures_)
      if (const int id = Id(mesh, name); id != 0 && mesh->GetTriSet()->IsHoleSelected(id))
        selected.insert(name);
    return selected;
  }

  void Select(twTriMesh* mesh, const Names& names) const
  {
    mesh->GetTriSet()->ClearHoleSelection();
    for (const std::string& name : names)
      mesh->GetTriSet()->SelectHole(Id(mesh, name));
  }

private:
  std::map<std::string, twHoleSignature> signatures_;
};

// The hole whose boundary passes through the vertex.
int HoleAt(twTriMesh* mesh, int vertex)
{
  twTriSet* faces = mesh->GetTriSet();
  int hole = -1;
  for (faces->GetFirstHoleId(&hole); hole != faces->GetHoleEndId(); faces->GetNextHoleId(&hole))
    for (const int v : faces->GetHole(hole)->vertices)
      if (v == vertex)
        return hole;
  return 0;
}

// What a run must leave alone when it changes nothing: the triples, the
// positions and the hole lists.
struct Snapshot {
  std::vector<std::array<int, 3>> triples;
  std::vector<std::array<float, 3>> positions;
  std::vector<std::vector<int>> holes;

  explicit Snapshot(twTriMesh* mesh)
  {
    twTriSet* faces = mesh->GetTriSet();
    for (int f = 0; f < faces->GetNumElements(); ++f)
      if (faces->IsElementUsed(f)) {
        const int* t = faces->GetFaceVertices(f);
        triples.push_back({t[0], t[1], t[2]});
      }
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    for (int v = 0; v < vertices->GetNumElements(); ++v)
      if (vertices->IsElementUsed(v)) {
        const twVec3f p = *vertices->GetPoint(v);
        positions.push_back({p.x, p.y, p.z});
      }
    int hole = -1;
    for (faces->GetFirstHoleId(&hole); hole != faces->GetHoleEndId(); faces->GetNextHoleId(&hole)) {
      const twHole* record = faces->GetHole(hole);
      holes.emplace_back(record->vertices.begin(), record->vertices.end());
    }
  }
  bool operator==(const Snapshot&) const = default;
};

// A flat annulus: an inner twelve-gon of radius 1 (corners of 150 degrees,
// which the first clipping of the fill, limited to 120, leaves alone) and
// an outer one of radius 2, joined by a ring of faces pointing up.
twTriMesh* AddAnnulus(TaskHost& host, int index)
{
  constexpr int n = 12;
  twTriMesh* mesh = host.Meshes()->CreateMesh(index, kMeshes, nullptr, nullptr);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->CreateAttribute(27);
  for (const float radius : {1.0f, 2.0f})
    for (int i = 0; i < n; ++i) {
      const double angle = 2.0 * M_PI * i / n;
      vertices->SetPointXYZ(vertices->AddElement(), radius * float(std::cos(angle)),
                            radius * float(std::sin(angle)), 0.0f);
    }
  twTriSet* faces = mesh->GetTriSet();
  faces->CreateAttribute(27);
  for (int i = 0; i < n; ++i) {
    const int a = i, b = (i + 1) % n, outerA = n + i, outerB = n + (i + 1) % n;
    const int first[3] = {a, outerA, outerB}, second[3] = {a, outerB, b};
    faces->SetFaceVertices(faces->AddElement(), first);
    faces->SetFaceVertices(faces->AddElement(), second);
  }
  mesh->BuildTopology(1, 0, 100);
  mesh->ResetBoundingBox();
  return mesh;
}

// A sliver hole of three sides whose corners lie on one line, A (0, 0),
// B (1, 0) and C (2, 0): above it the face A C P4, below it A P1 B and
// B P1 C, and a ring of faces around out to the hexagon P0 .. P5, which is
// the mesh's outer hole.
twTriMesh* AddSliver(TaskHost& host, int index)
{
  twTriMesh* mesh = host.Meshes()->CreateMesh(index, kMeshes, nullptr, nullptr);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->CreateAttribute(27);
  const float points[9][2] = {{0, 0}, {1, 0}, {2, 0}, {-1, -1}, {1, -1}, {3, -1}, {3, 1}, {1, 1}, {-1, 1}};
  for (const auto& p : points)
    vertices->SetPointXYZ(vertices->AddElement(), p[0], p[1], 0.0f);
  enum { A, B, C, P0, P1, P2, P3, P4, P5 };
  twTriSet* faces = mesh->GetTriSet();
  faces->CreateAttribute(27);
  const int triples[9][3] = {{A, P0, P1}, {A, P1, B}, {B, P1, C},  {C, P1, P2}, {C, P2, P3},
                             {C, P3, P4}, {A, C, P4}, {A, P4, P5}, {A, P5, P0}};
  for (const auto& t : triples)
    faces->SetFaceVertices(faces->AddElement(), t);
  mesh->BuildTopology(1, 0, 100);
  mesh->ResetBoundingBox();
  return mesh;
}

class HoleFillTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(host.Started()); }

  void TearDown() override
  {
    for (twTaskData* record : held)
      if (record)
        record->Release();
  }

  // A fresh record with the operation code set, one reference taken.
  twTaskDataMeshHoleFill* Record(int opCode)
  {
    twTaskData* record = host.NewRecord(kHoleFill);
    held.push_back(record);
    auto* fill = dynamic_cast<twTaskDataMeshHoleFill*>(record);
    if (fill)
      fill->opCode = opCode;
    return fill;
  }

  bool Run(twTaskDataMeshHoleFill* record) { return record && host.Run(kHoleFill, record); }
  bool Run(int opCode) { return Run(Record(opCode)); }

  bool HasBridgeTask() { return host.Tasks()->GetDefaultTaskData(kHoleBridge) != nullptr; }

  TaskHost host;
  std::vector<twTaskData*> held;
};

// The top face of an 8-cube with three holes apart from each other:
//   T  the lower triangle of cell (1, 1)   3 sides
//   Q  cell (4, 1)                         4 sides
//   S  cells (1, 4) and (2, 4)             6 sides
struct ThreeHoles {
  ThreeHoles(TaskHost& host, bool cut = true)
      : cube(host, 1, 8, cut ? std::set<Cut>{{1, 1, 0}, {4, 1, 0}, {4, 1, 1}, {1, 4, 0}, {1, 4, 1}, {2, 4, 0},
                                             {2, 4, 1}}
                             : std::set<Cut>{})
  {
    if (!cut)
      return;
    names.Add("T", cube.mesh, HoleAt(cube.mesh, cube.TopVertex(2, 1)));
    names.Add("Q", cube.mesh, HoleAt(cube.mesh, cube.TopVertex(5, 1)));
    names.Add("S", cube.mesh, HoleAt(cube.mesh, cube.TopVertex(3, 4)));
  }
  Cube cube;
  HoleNames names;
};

}  // namespace

// --- Fill hole ----------------------------------------------------------------------------------

TEST_F(HoleFillTest, TheFillOfTheSelectedHolesInEachSituation)
{
  struct Case {
    const char* name;
    // "cube": the three holes; "closed": the cube without holes;
    // "annulus": its inner hole needs the second clipping's wider angle.
    std::string fixture;
    Names selected;
    bool abort;
    Names closed, selectedAfter;
    bool result;
  };
  const Case cases[] = {
      {"some holes selected: only they close", "cube", {"T", "S"}, false, {"T", "S"}, {}, true},
      {"all selected: filled round by round", "cube", {"T", "Q", "S"}, false, {"T", "Q", "S"}, {}, true},
      {"none selected: nothing changes", "cube", {}, false, {}, {}, true},
      {"no holes at all", "closed", {}, false, {}, {}, true},
      {"without abort the second clipping closes it", "annulus", {"inner"}, false, {"inner"}, {}, true},
      {"abort before a round: left open and selected", "annulus", {"inner"}, true, {}, {"inner"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TaskHost& h = host;
    // Each row on a mesh of its own, the others gone.
    h.Meshes()->DeleteObject(1, false);
    twTriMesh* mesh = nullptr;
    HoleNames names;
    Names all;
    if (c.fixture == "annulus") {
      mesh = AddAnnulus(h, 1);
      names.Add("inner", mesh, HoleAt(mesh, 0));
      names.Add("outer", mesh, HoleAt(mesh, 12));
      all = {"inner", "outer"};
    } else {
      ThreeHoles holes(h, c.fixture == "cube");
      mesh = holes.cube.mesh;
      names = holes.names;
      if (c.fixture == "cube")
        all = {"T", "Q", "S"};
    }
    names.Select(mesh, c.selected);
    const int facesBefore = mesh->GetTriSet()->GetNumLiveElements();
    auto* record = Record(5);
    bool result = false;
    if (!c.abort) {
      result = Run(record);
    } else {
      // A task object of its own, its abort raised before the run: the
      // task manager would lower it when it starts a run.
      auto getTaskMap = reinterpret_cast<twGetTaskMapFn>(h.ModuleExport("twKernel.so", "GetTaskMap"));
      ASSERT_NE(getTaskMap, nullptr);
      twTaskMap made = *getTaskMap();
      twTask* task = made.at(kHoleFill);
      task->SetApp(&h.App());
      task->SetAbort(true);
      result = task->Execute(record);
      for (const auto& [id, t] : made)
        delete t;
    }
    Names closed;
    for (const std::string& name : all)
      if (!names.Open(mesh).count(name))
        closed.insert(name);
    EXPECT_EQ(closed, c.closed);
    // A hole clipped part of the way would lose its name too.
    EXPECT_EQ(mesh->GetTriSet()->GetNumHoles(), static_cast<int>(all.size() - c.closed.size()));
    EXPECT_EQ(names.Selected(mesh), c.selectedAfter);
    EXPECT_EQ(result, c.result);
    if (c.closed.empty()) {
      EXPECT_EQ(mesh->GetTriSet()->GetNumLiveElements(), facesBefore);
    }
    EXPECT_TRUE(Sound(mesh));
  }
}

// --- One hole: range checks ---------------------------------------------------------------------

TEST_F(HoleFillTest, OneHoleOperationsRefuseWhatNamesNoHoleOrNoCorner)
{
  ThreeHoles holes(host);
  twTriMesh* mesh = holes.cube.mesh;
  const int q = holes.names.Id(mesh, "Q");
  struct Case {
    const char* name;
    int opCode, meshIndex, holeId, vertexIndex;
  };
  const Case cases[] = {
      {"7: no such mesh", 7, 5, q, 0},
      {"7: a face id, not a hole", 7, 1, 3, 0},
      {"7: a stale hole id", 7, 1, q + 1000, 0},
      {"9: no such mesh", 9, 5, q, 0},
      {"9: a stale hole id", 9, 1, q + 1000, 0},
      {"9: corner past the end", 9, 1, q, 4},
      {"9: negative corner", 9, 1, q, -2},
      {"10: no such mesh", 10, 5, q, 0},
      {"10: a stale hole id", 10, 1, q + 1000, 0},
      {"10: vertex past the end", 10, 1, q, 4},
      {"10: negative vertex", 10, 1, q, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Snapshot before(mesh);
    auto* record = Record(c.opCode);
    record->meshIndex = static_cast<int16_t>(c.meshIndex);
    record->holeId = c.holeId;
    record->holeVertexIndex = c.vertexIndex;
    EXPECT_FALSE(Run(record));
    EXPECT_TRUE(Snapshot(mesh) == before);
  }

  // In range, each one does its work.
  auto* corner = Record(9);
  corner->meshIndex = 1;
  corner->holeId = holes.names.Id(mesh, "S");
  corner->holeVertexIndex = 0;
  EXPECT_TRUE(Run(corner));
  EXPECT_EQ(holes.names.Open(mesh), (Names{"T", "Q"})) << "S lost a corner";

  auto* one = Record(7);
  one->meshIndex = 1;
  one->holeId = holes.names.Id(mesh, "Q");
  EXPECT_TRUE(Run(one));
  EXPECT_EQ(holes.names.Open(mesh), Names{"T"});
  EXPECT_TRUE(Sound(mesh));
}

TEST_F(HoleFillTest, DeletingAtOneBoundaryVertex)
{
  ThreeHoles holes(host);
  twTriMesh* mesh = holes.cube.mesh;
  const int facesBefore = mesh->GetTriSet()->GetNumLiveElements();

  // With -1 for either field nothing is deleted, and the run is fine.
  for (const auto& [hole, index] : {std::pair{-1, 0}, std::pair{holes.names.Id(mesh, "Q"), -1}}) {
    auto* record = Record(10);
    record->meshIndex = 1;
    record->holeId = hole;
    record->holeVertexIndex = index;
    EXPECT_TRUE(Run(record));
    EXPECT_EQ(mesh->GetTriSet()->GetNumLiveElements(), facesBefore);
  }

  const int q = holes.names.Id(mesh, "Q");
  const int vertex = mesh->GetTriSet()->GetHole(q)->vertices[0];
  int around = 0;
  for (const int f : mesh->GetVertexFaces(vertex))
    around += f >= 0;
  auto* record = Record(10);
  record->meshIndex = 1;
  record->holeId = q;
  record->holeVertexIndex = 0;
  EXPECT_TRUE(Run(record));
  EXPECT_EQ(mesh->GetTriSet()->GetNumLiveElements(), facesBefore - around);
  EXPECT_TRUE(Sound(mesh));
}

// --- Widening -----------------------------------------------------------------------------------

TEST_F(HoleFillTest, WideningTakesTheFacesAtTheBoundaryOnlyFromOneRingOn)
{
  for (const int rings : {0, 1}) {
    SCOPED_TRACE(rings);
    host.Meshes()->DeleteObject(1, false);
    ThreeHoles holes(host);
    twTriMesh* mesh = holes.cube.mesh;
    holes.names.Select(mesh, {"T"});
    std::set<int> touching;
    for (const int v : mesh->GetTriSet()->GetHole(holes.names.Id(mesh, "T"))->vertices)
      for (const int f : std::vector<int>(mesh->GetVertexFaces(v)))
        if (f >= 0)
          touching.insert(f);
    const int facesBefore = mesh->GetTriSet()->GetNumLiveElements();
    auto* record = Record(11);
    record->expandRing = rings;
    EXPECT_TRUE(Run(record));
    const int expected = rings == 0 ? facesBefore : facesBefore - static_cast<int>(touching.size());
    EXPECT_EQ(mesh->GetTriSet()->GetNumLiveElements(), expected);
    EXPECT_EQ(mesh->GetTriSet()->GetNumHoles(), 3);
    EXPECT_TRUE(Sound(mesh));
  }
}

// --- All but the largest ------------------------------------------------------------------------

TEST_F(HoleFillTest, AllButTheLargestSizesKeepsDistinctSizesOpen)
{
  // On the top face of a 60-cube, rows four cells apart: holes of 100
  // (1 x 49 cells), 50 (1 x 24), 30 (1 x 14) and 5 sides (a cell and the
  // upper triangle of the next one).
  const auto row = [](int j, int cells) { return Cells(2, 2 + cells - 1, j); };
  std::set<Cut> five = Cells(2, 2, 30);
  five.insert({3, 30, 1});
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::set<Cut>>> holes;
    Names closed;
  };
  const Case cases[] = {
      {"100, 100 and 5: two sizes, nothing filled", {{"100a", row(2, 49)}, {"100b", row(6, 49)}, {"5", five}}, {}},
      {"100, 50, 30 and 5: the two smaller sizes filled",
       {{"100", row(2, 49)}, {"50", row(10, 24)}, {"30", row(18, 14)}, {"5", five}},
       {"30", "5"}},
  };
  const std::map<std::string, std::pair<int, int>> start = {{"100a", {2, 2}}, {"100b", {2, 6}}, {"100", {2, 2}},
                                                            {"50", {2, 10}},  {"30", {2, 18}},  {"5", {2, 30}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.Meshes()->DeleteObject(1, false);
    std::set<Cut> cuts;
    for (const auto& [name, cells] : c.holes)
      cuts.insert(cells.begin(), cells.end());
    Cube cube(host, 1, 60, cuts);
    host.Meshes()->SelectObject(1, true);
    HoleNames names;
    Names all;
    for (const auto& [name, cells] : c.holes) {
      names.Add(name, cube.mesh, HoleAt(cube.mesh, cube.TopVertex(start.at(name).first, start.at(name).second)));
      all.insert(name);
    }
    const Snapshot before(cube.mesh);
    auto* record = Record(3);
    record->keepLargest = 2;
    record->repeatCount = 1;
    const bool result = Run(record);
    Names closed;
    for (const std::string& name : all)
      if (!names.Open(cube.mesh).count(name))
        closed.insert(name);
    if (c.closed.empty()) {
      EXPECT_TRUE(result);
      EXPECT_TRUE(Snapshot(cube.mesh) == before);
    } else if (HasBridgeTask()) {
      EXPECT_EQ(closed, c.closed);
      EXPECT_EQ(cube.mesh->GetTriSet()->GetNumHoles(), static_cast<int>(all.size() - c.closed.size()));
      EXPECT_TRUE(result);
    } else {
      // The 30 needs a bridge: without the bridge task only the 5 closes,
      // the 30 is widened and the run answers false.
      EXPECT_EQ(closed, Names{"5"});
      EXPECT_FALSE(result);
    }
    EXPECT_TRUE(names.Open(cube.mesh).count(c.holes[0].first));
    EXPECT_TRUE(Sound(cube.mesh));
  }
}

// --- Codes that do nothing, holes that cannot close ---------------------------------------------

TEST_F(HoleFillTest, CodesThatDoNothingAnswerFalseAndChangeNothing)
{
  ThreeHoles holes(host);
  holes.names.Select(holes.cube.mesh, {"T", "Q"});
  const Snapshot before(holes.cube.mesh);
  for (const int code : {8, 12, 17, 19, 20, 21, 23, 99, -1}) {
    SCOPED_TRACE(code);
    EXPECT_FALSE(Run(code));
    EXPECT_TRUE(Snapshot(holes.cube.mesh) == before);
    EXPECT_EQ(holes.names.Selected(holes.cube.mesh), (Names{"T", "Q"}));
  }
}

TEST_F(HoleFillTest, AThreeSidedHoleOnOneLineStaysWhileAPlainOneFills)
{
  // The plain one: T closes with one face, the larger holes stay.
  ThreeHoles holes(host);
  const int facesBefore = holes.cube.mesh->GetTriSet()->GetNumLiveElements();
  EXPECT_TRUE(Run(16));
  EXPECT_EQ(holes.names.Open(holes.cube.mesh), (Names{"Q", "S"}));
  EXPECT_EQ(holes.cube.mesh->GetTriSet()->GetNumLiveElements(), facesBefore + 1);
  EXPECT_TRUE(Sound(holes.cube.mesh));

  // The sliver, by the triangle fill and by Fill hole with it selected.
  twTriMesh* sliver = AddSliver(host, 2);
  const int sliverHole = HoleAt(sliver, 1);
  ASSERT_NE(sliverHole, 0);
  ASSERT_EQ(sliver->GetTriSet()->GetHole(sliverHole)->vertices.size(), 3u);
  const Snapshot before(sliver);
  EXPECT_FALSE(Run(16));
  EXPECT_TRUE(Snapshot(sliver) == before);

  sliver->GetTriSet()->SelectHole(sliverHole);
  EXPECT_FALSE(Run(5));
  EXPECT_TRUE(Snapshot(sliver) == before);
  EXPECT_TRUE(sliver->GetTriSet()->IsHoleSelected(sliverHole));
  EXPECT_TRUE(Sound(sliver));
}

// --- The other operations on the three holes ---------------------------------------------------

TEST_F(HoleFillTest, EachOperationClosesTheHolesItIsFor)
{
  struct Case {
    const char* name;
    int opCode;
    Names selected, openAfter;
  };
  const Case cases[] = {
      {"0: three and four sides", 0, {}, {"S"}},
      {"1: no repeated vertex, nothing", 1, {"S"}, {"T", "Q", "S"}},
      {"2: every hole", 2, {}, {}},
      {"6: the selected hole's corners", 6, {"S"}, {"T", "Q"}},
      {"13: smoothing around keeps the holes", 13, {"S"}, {"T", "Q", "S"}},
      {"14: relaxing keeps the holes", 14, {"S"}, {"T", "Q", "S"}},
      {"15: every hole, no marker manager", 15, {}, {}},
      {"16: three sides only", 16, {}, {"Q", "S"}},
      {"18: no hole long enough to bridge", 18, {"S"}, {"T", "Q", "S"}},
      {"22: cap the selected hole", 22, {"Q"}, {"T", "S"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.Meshes()->DeleteObject(1, false);
    ThreeHoles holes(host);
    holes.names.Select(holes.cube.mesh, c.selected);
    EXPECT_TRUE(Run(c.opCode));
    EXPECT_EQ(holes.names.Open(holes.cube.mesh), c.openAfter);
    EXPECT_EQ(holes.cube.mesh->GetTriSet()->GetNumHoles(), static_cast<int>(c.openAfter.size()));
    EXPECT_TRUE(Sound(holes.cube.mesh));
  }
}

TEST_F(HoleFillTest, FillHoleMovesNoVertexThatWasThereBefore)
{
  // Faces selected elsewhere on the top face, and the long hole selected:
  // the final smoothing may move only what the fill added.
  ThreeHoles holes(host);
  twTriMesh* mesh = holes.cube.mesh;
  twTriSet* faces = mesh->GetTriSet();
  std::vector<int> elsewhere;
  for (int f = 0; f < faces->GetNumElements(); f += 7)
    elsewhere.push_back(f);
  faces->SelectElementList(elsewhere, false);
  holes.names.Select(mesh, {"S"});
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  std::vector<twVec3f> before;
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    before.push_back(*vertices->GetPoint(v));
  EXPECT_TRUE(Run(5));
  EXPECT_EQ(holes.names.Open(mesh), (Names{"T", "Q"}));
  for (int v = 0; v < static_cast<int>(before.size()); ++v) {
    const twVec3f p = *vertices->GetPoint(v);
    EXPECT_TRUE(p.x == before[v].x && p.y == before[v].y && p.z == before[v].z) << "vertex " << v;
  }
  EXPECT_TRUE(Sound(mesh));
}

TEST_F(HoleFillTest, RoundByRoundTheWideningReshapesAHoleThatCannotClose)
{
  // Every hole selected: the first round refuses the sliver, the round's
  // widening deletes the faces at its corners, and a later round closes
  // the hole that leaves.  The mesh ends closed, on its nine vertices:
  // a flat two-sided plate.
  twTriMesh* sliver = AddSliver(host, 1);
  sliver->GetTriSet()->SelectHole(HoleAt(sliver, 1));
  sliver->GetTriSet()->SelectHole(HoleAt(sliver, 3));
  EXPECT_TRUE(Run(5));
  EXPECT_EQ(sliver->GetTriSet()->GetNumHoles(), 0);
  EXPECT_EQ(sliver->GetPointSetSlot(0)->GetNumLiveElements(), 9);
  EXPECT_EQ(sliver->GetTriSet()->GetNumLiveElements(), 14);
  EXPECT_TRUE(Sound(sliver));
}

TEST_F(HoleFillTest, AutoBridgeSplitsOnlyTheLongSelectedHoles)
{
  if (!HasBridgeTask())
    GTEST_SKIP() << "no hole bridge task";
  // An 18-sided hole (1 x 8 cells) and the 6-sided one, both selected.
  std::set<Cut> cuts = Cells(1, 8, 2);
  const std::set<Cut> six = Cells(1, 2, 6);
  cuts.insert(six.begin(), six.end());
  Cube cube(host, 1, 12, cuts);
  HoleNames names;
  names.Add("long", cube.mesh, HoleAt(cube.mesh, cube.TopVertex(1, 2)));
  names.Add("six", cube.mesh, HoleAt(cube.mesh, cube.TopVertex(1, 6)));
  names.Select(cube.mesh, {"long", "six"});
  EXPECT_TRUE(Run(18));
  EXPECT_EQ(names.Open(cube.mesh), Names{"six"});
  EXPECT_TRUE(Sound(cube.mesh));
}
