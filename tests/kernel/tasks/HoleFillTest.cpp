// The hole fill task through the real task manager on the plain kernel
// host: the one-hole operations and their range checks, the widening, the
// fill of all but the largest sizes, the codes that do nothing, holes that
// cannot close soundly, and each operation on holes it is for (Fill hole's
// rounds are counted in HoleFillRoundsTest).  Every mesh a run leaves is
// held to the topology checker.

#include "HoleShapes.h"
#include "ScannedMeshShape.h"
#include "TaskHost.h"
#include "TaskMeshChecks.h"
#include "twAppImpl.h"
#include "twPluginMaps.h"
#include "twPointSet.h"
#include "twScannedShape.h"
#include "twSurfaceMgr.h"
#include "twTask.h"
#include "twTaskDataMeshHoleBridge.h"
#include "twTaskDataMeshHoleFill.h"
#include "twTaskDataMeshHoleSelection.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriMeshImpl.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kHoleFill = 0x201A;
using twTypeCode::kMeshes;

using Names = std::set<std::string>;

using hole_shapes::Cells;
using hole_shapes::HoleAt;
using hole_shapes::Cut;

twTriMesh* AddShape(TaskHost& host, int index, const MeshShape& shape)
{
  twTriMesh* mesh = host.Meshes()->CreateMesh(index, kMeshes, nullptr, nullptr);
  shape.WriteTo(*mesh->GetPointSetSlot(0), *mesh->GetTriSet());
  mesh->BuildTopology(1, 0, 100);
  mesh->ResetBoundingBox();
  return mesh;
}

// The cut cube as a mesh of the host.
struct Cube {
  Cube(TaskHost& host, int index, int k, const std::set<Cut>& cuts)
      : cut(hole_shapes::MakeCutCube(k, cuts)), mesh(AddShape(host, index, cut.shape))
  {
  }

  int TopVertex(int x, int y) const { return cut.TopVertex(x, y); }

  hole_shapes::CutCube cut;
  twTriMesh* mesh;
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

// What a run must leave alone when it changes nothing: the triples, the
// positions and the hole lists.
struct FillSnapshot {
  std::vector<std::array<int, 3>> triples;
  std::vector<std::array<float, 3>> positions;
  std::vector<std::vector<int>> holes;

  explicit FillSnapshot(twTriMesh* mesh)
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
  bool operator==(const FillSnapshot&) const = default;
};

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

  // Every hole of every mesh selected, as the hole selection's "all" does,
  // then filled.
  // Selects every hole, then fills them with `operation` (5 by rounds).
  void FillEveryHole(int operation = 5)
  {
    constexpr int kSelectAll = 9;
    twTaskData* select = host.NewRecord(twTaskDataMeshHoleSelection::kTaskId);
    ASSERT_NE(select, nullptr);
    held.push_back(select);
    select->opCode = kSelectAll;
    EXPECT_TRUE(host.Run(twTaskDataMeshHoleSelection::kTaskId, select));
    Run(operation);
  }

  bool HasBridgeTask() { return host.Tasks()->GetDefaultTaskData(twTaskDataMeshHoleBridge::kTaskId) != nullptr; }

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
    const FillSnapshot before(mesh);
    auto* record = Record(c.opCode);
    record->meshIndex = static_cast<int16_t>(c.meshIndex);
    record->holeId = c.holeId;
    record->holeVertexIndex = c.vertexIndex;
    EXPECT_FALSE(Run(record));
    EXPECT_TRUE(FillSnapshot(mesh) == before);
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
    const FillSnapshot before(cube.mesh);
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
      EXPECT_TRUE(FillSnapshot(cube.mesh) == before);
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
  const FillSnapshot before(holes.cube.mesh);
  for (const int code : {8, 12, 17, 19, 20, 21, 23, 99, -1}) {
    SCOPED_TRACE(code);
    EXPECT_FALSE(Run(code));
    EXPECT_TRUE(FillSnapshot(holes.cube.mesh) == before);
    EXPECT_EQ(holes.names.Selected(holes.cube.mesh), (Names{"T", "Q"}));
  }
}

TEST_F(HoleFillTest, APlainThreeSidedHoleFillsWithOneFace)
{
  ThreeHoles holes(host);
  const int facesBefore = holes.cube.mesh->GetTriSet()->GetNumLiveElements();
  EXPECT_TRUE(Run(16));
  EXPECT_EQ(holes.names.Open(holes.cube.mesh), (Names{"Q", "S"}));
  EXPECT_EQ(holes.cube.mesh->GetTriSet()->GetNumLiveElements(), facesBefore + 1);
  EXPECT_TRUE(Sound(holes.cube.mesh));
}

// Holes no fill can close soundly, each with the vertex that finds it.
struct BadHole {
  const char* name;
  twTriMesh* mesh;
  int vertex;
};

BadHole MakeBadHole(TaskHost& host, const std::string& kind)
{
  if (kind == "sliver3")
    return {"three sides on one line", AddShape(host, 1, hole_shapes::Sliver(3)), 1};
  if (kind == "sliver4")
    return {"four sides on one line: no area", AddShape(host, 1, hole_shapes::Sliver(4)), 1};
  if (kind == "eight") {
    // Two cells of the cube's top meeting at one corner, and a triangle
    // elsewhere.
    Cube cube(host, 1, 8, {{2, 2, 0}, {2, 2, 1}, {3, 3, 0}, {3, 3, 1}, {6, 6, 0}});
    return {"a figure-eight", cube.mesh, cube.TopVertex(2, 2)};
  }
  twTriMesh* cracked = AddShape(host, 1, hole_shapes::CrackedGrid());
  return {"touching itself along a crack", cracked, 6};
}

TEST_F(HoleFillTest, HolesThatCannotCloseSoundlyAreLeftExactlyAsTheyWere)
{
  // Each hole alone selected (the mesh's other hole is not), so that Fill
  // hole takes the selection as it is rather than every hole.
  struct Case {
    std::string kind;
    std::vector<int> opCodes;
  };
  const Case cases[] = {
      {"sliver3", {5, 7, 9, 22, 0, 16}},
      {"sliver4", {5, 7, 9, 22, 0}},
      {"eight", {5, 7, 9, 22}},
      {"crack", {5, 7, 9, 22}},
  };
  for (const Case& c : cases) {
    for (const int opCode : c.opCodes) {
      host.Meshes()->DeleteObject(1, false);
      const BadHole bad = MakeBadHole(host, c.kind);
      twTriMesh* mesh = bad.mesh;
      const int hole = HoleAt(mesh, bad.vertex);
      SCOPED_TRACE(std::string(bad.name) + ", operation " + std::to_string(opCode));
      ASSERT_NE(hole, 0);
      ASSERT_EQ(mesh->GetTriSet()->GetNumHoles(), 2);
      mesh->GetTriSet()->SelectHole(hole);
      const FillSnapshot before(mesh);
      auto* record = Record(opCode);
      record->meshIndex = 1;
      record->holeId = hole;
      record->holeVertexIndex = 1;
      EXPECT_FALSE(Run(record));
      EXPECT_TRUE(FillSnapshot(mesh) == before);
      EXPECT_TRUE(mesh->GetTriSet()->IsHoleSelected(hole));
      EXPECT_TRUE(Sound(mesh));
    }
  }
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

// --- Fill hole with every hole selected, on open pieces --------------------------------------------

// Ragged open pieces side by side in one mesh, every hole selected as the
// hole commands select them (hole selection, select all), then Fill hole:
// the rounds of select all, fill and widen.  Across the seeds the rims
// pinch, run back along themselves and leave tiny pieces; in these rounds
// the ear clipping, the bridging of long rims and the smoothing between
// attempts left faces without area (a straight corner clipped over and over
// into vertices on one point, the ring average laying a lone rim face
// flat, the final smoothing pulling a thin patch onto a line).  Whatever
// the fill closes it closes with faces that have area, consumed pieces go
// rather than collapse, and nothing is left open.
TEST_F(HoleFillTest, FillingEveryHoleOfRaggedOpenPiecesLeavesNoFaceWithoutArea)
{
  // The first thirty seeds, and two whose thin patches the final smoothing
  // laid flat.
  std::vector<unsigned> seeds(30);
  std::iota(seeds.begin(), seeds.end(), 0u);
  seeds.insert(seeds.end(), {43u, 76u});
  for (const unsigned seed : seeds) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    host.Meshes()->DeleteObject(1, false);
    twTriMesh* mesh = hole_shapes::RaggedPieces(seed).AddTo(*host.Meshes(), 1);
    ASSERT_NE(mesh, nullptr);
    const hole_shapes::FaceFaults before = hole_shapes::CountFaceFaults(*mesh);
    ASSERT_EQ(before.flat, 0);
    ASSERT_GT(mesh->GetTriSet()->GetNumHoles(), 0);

    ASSERT_NO_FATAL_FAILURE(FillEveryHole());

    const hole_shapes::FaceFaults after = hole_shapes::CountFaceFaults(*mesh);
    EXPECT_EQ(after.flat, 0);
    EXPECT_EQ(after.doubled, 0);
    EXPECT_LE(after.overfullEdges, before.overfullEdges);
    EXPECT_EQ(mesh->GetTriSet()->GetNumHoles(), 0);
    EXPECT_TRUE(Sound(mesh));
  }
}

// On the welded patch the rims run along sides that faces elsewhere share.
// The fill leaned ears and three-sided fills on such
// sides, giving their edges one face more, or doubling a face there.
// Fill hole adds no face to an edge that has more than one already.
TEST_F(HoleFillTest, FillingAroundEdgesOfThreeFacesCrowdsThemNoFurther)
{
  twTriMesh* mesh = hole_shapes::WeldedPatch().AddTo(*host.Meshes(), 1);
  ASSERT_NE(mesh, nullptr);
  const hole_shapes::FaceFaults before = hole_shapes::CountFaceFaults(*mesh);
  ASSERT_GT(before.overfullEdges, 0);

  ASSERT_NO_FATAL_FAILURE(FillEveryHole());

  const hole_shapes::FaceFaults after = hole_shapes::CountFaceFaults(*mesh);
  EXPECT_EQ(after.flat, 0);
  EXPECT_EQ(after.doubled, 0);
  EXPECT_LE(after.overfullEdges, before.overfullEdges);
}

// --- Fill hole on a scan ------------------------------------------------------------------------

// The kernel mesh as arrays, every vertex slot and the live faces, for the
// scan fixture's summary.
twScannedShape::Mesh ArraysOf(twTriMesh& mesh)
{
  twScannedShape::Mesh out;
  twPointSet* vertices = mesh.GetPointSetSlot(0);
  twTriSet* faces = mesh.GetTriSet();
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    const twVec3f& q = *vertices->GetPoint(v);
    out.positions.insert(out.positions.end(), {q.x, q.y, q.z});
  }
  for (int f = 0; f < faces->GetNumElements(); ++f)
    if (faces->IsElementUsed(f)) {
      const int* t = faces->GetFaceVertices(f);
      out.faces.insert(out.faces.end(), {t[0], t[1], t[2]});
    }
  return out;
}

// Fill hole with every hole selected on the shared scan, its frames kept
// as separate meshes and joined into one: hole selection's select all,
// then Fill hole, whose rounds select all, fill (bridging the long rims),
// select all again and widen what stayed open.  On these open frames in
// many pieces the fill left faces on one point where it clipped a straight
// corner over and over (small pieces collapsed so instead of going), faces
// on a line, and faces laid flat by its smoothing.  Now it leaves no face
// without area, no repeated corner, no doubled face and no more edges of
// three faces than the frames brought, and every rim is closed or widened
// away.
TEST_F(HoleFillTest, FillHoleWithEveryHoleSelectedOnAScansFrames)
{
  const twScannedShape& scan = twScannedShape::Get();
  ASSERT_TRUE(scan.Ok()) << scan.Error();
  // Operation 5 runs its rounds; operation 4 is one fill of what is
  // selected, which may leave holes it refuses open but must make no fault.
  struct Case {
    const char* name;
    bool joined;
    int operation;
  };
  for (const Case& c : {Case{"frames apart, rounds", false, 5}, Case{"frames joined, rounds", true, 5},
                        Case{"frames apart, one fill", false, 4}, Case{"frames joined, one fill", true, 4}}) {
    SCOPED_TRACE(c.name);
    std::vector<twTriMesh*> meshes;
    if (c.joined) {
      meshes.push_back(ScannedMeshShape(scan.Joined()).AddTo(*host.Meshes(), 1));
    } else {
      int index = 1;
      for (const twScannedShape::Frame& frame : scan.Frames())
        meshes.push_back(ScannedMeshShape(frame.mesh).AddTo(*host.Meshes(), index++));
    }
    twScannedShape::Summary before, after;
    const auto add = [](twScannedShape::Summary& sum, const twScannedShape::Summary& s) {
      sum.faces += s.faces;
      sum.zeroAreaFaces += s.zeroAreaFaces;
      sum.repeatedCornerFaces += s.repeatedCornerFaces;
      sum.doubledFaces += s.doubledFaces;
      sum.overfullEdges += s.overfullEdges;
      sum.boundaryEdges += s.boundaryEdges;
      sum.pieces += s.pieces;
    };
    int rims = 0;
    for (twTriMesh* mesh : meshes) {
      ASSERT_NE(mesh, nullptr);
      add(before, twScannedShape::Summarize(ArraysOf(*mesh)));
      rims += mesh->GetTriSet()->GetNumHoles();
    }

    ASSERT_NO_FATAL_FAILURE(FillEveryHole(c.operation));

    int open = 0, flat = 0;
    for (twTriMesh* mesh : meshes) {
      add(after, twScannedShape::Summarize(ArraysOf(*mesh)));
      open += mesh->GetTriSet()->GetNumHoles();
      flat += hole_shapes::CountFaceFaults(*mesh).flat;
    }
    std::printf("[figures] %s: before %zu faces, %zu pieces, %d rims, %zu zero-area, %zu doubled, %zu edges of 3+ "
                "faces; after %zu faces, %zu pieces, %d rims, %zu zero-area (%zu repeated corners, %d on a line), %zu "
                "doubled, %zu edges of 3+ faces\n",
                c.name, before.faces, before.pieces, rims, before.zeroAreaFaces, before.doubledFaces,
                before.overfullEdges, after.faces, after.pieces, open, after.zeroAreaFaces, after.repeatedCornerFaces,
                flat, after.doubledFaces, after.overfullEdges);
    EXPECT_EQ(after.zeroAreaFaces, 0u);
    EXPECT_EQ(after.repeatedCornerFaces, 0u);
    EXPECT_EQ(flat, 0);
    EXPECT_LE(after.doubledFaces, before.doubledFaces);
    EXPECT_LE(after.overfullEdges, before.overfullEdges);
    EXPECT_LE(after.pieces, before.pieces);
    if (c.operation == 5)
      EXPECT_EQ(open, 0);
    else
      EXPECT_LT(open, rims);
    for (int index = 1; index <= static_cast<int>(meshes.size()); ++index)
      host.Meshes()->DeleteObject(index, false);
  }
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

}  // namespace
