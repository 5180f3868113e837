// The hole bridge task through the real task manager on the plain kernel
// host: strips inside one hole and between two holes, straight and arched,
// with quad pairs and corner texture coordinates, the island zip, and the
// requests it refuses.  Every mesh a run leaves is held to the topology
// checker.

#include "MeshFixture.h"
#include "TaskHost.h"
#include "TaskMeshChecks.h"
#include "TaskTestHelpers.h"
#include "twAlignmentField.h"
#include "twAppImpl.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataMeshHoleBridge.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriMeshImpl.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Builds small triangle grids with known holes, runs the bridge task on them through a TaskHost,
// and compares face, vertex and hole counts with numbers worked out by hand. AddCells makes each
// mesh. VertexAt and HoleOf turn grid positions into the ids a record needs, Run hands the record
// to the task, and the record is then read back because the task writes the resulting hole ids
// into it. Refused requests are checked by comparing a BridgeSnapshot taken before the run with
// one taken after. The fixture owns the host and the records, and a test that loops over cases
// gives each case a mesh index of its own, since they share one host.
constexpr int kBridgeTask = 0x2019;
using twTypeCode::kMeshes;
// Long flag that lets the rails arch. SetUp clears it, so a test that wants arched rails must set
// it before Run.
constexpr int kArchFlag = 0x2100B;

// Cells (x, y) of unit squares with corners at integer positions, each
// split along its rising diagonal, normals up.  Only the corners of the
// cells kept become vertices.
using KeptCells = std::function<bool(int x, int y)>;

// Builds the mesh cell by cell and makes a corner's vertex the first time a kept cell asks for it.
// keep is asked once per cell. place maps a grid corner to a point in space, and without it the
// grid lies flat at z = 0. Faces come in pairs in row order, so ids are the same on every run.
twTriMesh* AddCells(TaskHost& host, int index, int width, int height, const KeptCells& keep,
                    const std::function<twVec3f(int, int)>& place = nullptr)
{
  twTriMesh* mesh = host.Meshes()->CreateMesh(index, kMeshes, nullptr, nullptr);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->CreateAttribute(27);
  twTriSet* faces = mesh->GetTriSet();
  faces->CreateAttribute(27);
  // Maps a grid corner to its vertex id so that neighbouring cells share vertices. With a vertex
  // per cell corner no two cells would be joined, and every cell would have a rim of its own.
  std::map<std::pair<int, int>, int> made;
  const auto at = [&](int x, int y) {
    const auto found = made.find({x, y});
    if (found != made.end())
      return found->second;
    const int v = vertices->AddElement();
    const twVec3f p = place ? place(x, y) : twVec3f(float(x), float(y), 0.0f);
    vertices->SetPointV(v, &p);
    made[{x, y}] = v;
    return v;
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (!keep(x, y))
        continue;
      // Both triangles run counterclockwise seen from +z and share the diagonal from (x, y) to (x
      // + 1, y + 1). A braced list is evaluated left to right, which keeps the order of new vertex
      // ids fixed.
      const int lower[3] = {at(x, y), at(x + 1, y), at(x + 1, y + 1)};
      const int upper[3] = {at(x, y), at(x + 1, y + 1), at(x, y + 1)};
      faces->SetFaceVertices(faces->AddElement(), lower);
      faces->SetFaceVertices(faces->AddElement(), upper);
    }
  // Comes after the last face, because neighbours and holes follow from the complete set of
  // triangles. The tests look up holes straight after this function returns.
  mesh->BuildTopology(1, 0, 100);
  mesh->ResetBoundingBox();
  // One unit of length per mean edge, whatever the diagonals make of it.
  dynamic_cast<twAlignmentField*>(mesh)->SetTolerance(1.0f);
  return mesh;
}

// Half open in cells, so the corners on the border run to x1 and y1 inclusive. Leaving out cells
// [2, 10) x [2, 7) gives a hole with corners from (2, 2) to (10, 7) and 2 * (8 + 5) = 26 sides.
bool Inside(int x, int y, int x0, int y0, int x1, int y1) { return x >= x0 && x < x1 && y >= y0 && y < y1; }

// Compares x and y and ignores z, so it suits the flat grids. A miss records a failure without
// stopping the test and returns -1, which the caller then carries on with.
int VertexAt(twTriMesh* mesh, float x, float y)
{
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    if (vertices->IsElementUsed(v) && std::fabs(vertices->GetPoint(v)->x - x) < 1e-4f &&
        std::fabs(vertices->GetPoint(v)->y - y) < 1e-4f)
      return v;
  ADD_FAILURE() << "no vertex at " << x << ", " << y;
  return -1;
}

// Walks the holes in id order and returns the first one that has the vertex on its loop. The outer
// rim of a grid is a hole too, so a rim vertex gives the rim's id.
int HoleOf(twTriMesh* mesh, int vertex)
{
  twTriSet* faces = mesh->GetTriSet();
  int hole = -1;
  for (faces->GetFirstHoleId(&hole); hole != faces->GetHoleEndId(); faces->GetNextHoleId(&hole))
    if (faces->IsVertexOnHole(vertex, hole))
      return hole;
  ADD_FAILURE() << "vertex " << vertex << " is on no hole";
  return -1;
}

// A hole that no longer exists counts as 0 sides, so a check such as "fewer than 18" also holds
// for a part that was closed completely.
int Sides(twTriMesh* mesh, int hole)
{
  const twHole* record = mesh->GetTriSet()->GetHole(hole);
  return record ? static_cast<int>(record->vertices.size()) : 0;
}

// Describes the holes by size alone, so a test need not know their ids. A multiset keeps equal
// sizes apart: two separate 4 x 6 pieces give {20, 20}.
std::multiset<int> AllSides(twTriMesh* mesh)
{
  std::multiset<int> sides;
  twTriSet* faces = mesh->GetTriSet();
  int hole = -1;
  for (faces->GetFirstHoleId(&hole); hole != faces->GetHoleEndId(); faces->GetNextHoleId(&hole))
    sides.insert(Sides(mesh, hole));
  return sides;
}

// Everything a refused request must leave as it was.
struct BridgeSnapshot {
  std::vector<std::array<float, 3>> positions;
  // Three corners followed by three neighbours for each face, so a changed link between faces
  // shows even where the triangles are the same.
  std::vector<std::array<int, 6>> faces;
  // By hole id: the loop's vertices, its faces and its selected flag. The vectors compare in
  // order, so the same loop started at another vertex counts as a change.
  std::map<int, std::tuple<std::vector<int>, std::vector<int>, bool>> holes;
  std::set<int> selectedFaces, selectedHoles;
  // Compares member by member and floats exactly, without a tolerance: a refused request may not
  // move a vertex even slightly.
  bool operator==(const BridgeSnapshot&) const = default;
};

BridgeSnapshot TakeBridgeSnapshot(twTriMesh* mesh)
{
  BridgeSnapshot s;
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  twTriSet* faces = mesh->GetTriSet();
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    // An unused slot gets a fixed marker in place of its leftover coordinates. It still takes an
    // entry, so a vertex that was added and then deleted shows up as a longer list.
    const twVec3f p = vertices->IsElementUsed(v) ? *vertices->GetPoint(v) : twVec3f(-1e9f, 0.0f, 0.0f);
    s.positions.push_back({p.x, p.y, p.z});
  }
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    if (!faces->IsElementUsed(f)) {
      s.faces.push_back({-9, -9, -9, -9, -9, -9});
      continue;
    }
    const int* t = faces->GetFaceVertices(f);
    const int* e = faces->GetFaceNeighbours(f);
    s.faces.push_back({t[0], t[1], t[2], e[0], e[1], e[2]});
    if (faces->IsElementSelected(f))
      s.selectedFaces.insert(f);
  }
  int hole = -1;
  for (faces->GetFirstHoleId(&hole); hole != faces->GetHoleEndId(); faces->GetNextHoleId(&hole)) {
    const twHole* r = faces->GetHole(hole);
    s.holes[hole] = {std::vector<int>(r->vertices.begin(), r->vertices.end()),
                     std::vector<int>(r->faces.begin(), r->faces.end()), r->selected};
  }
  // Taken besides the flag in each hole record, so a change in either one is noticed, even if the
  // other stays as it was.
  s.selectedHoles = faces->GetSelectedHoles();
  return s;
}

class HoleBridgeTest : public ::testing::Test {
protected:
  // A fatal failure here makes gtest skip the test body, so no test runs on a host that did not
  // start.
  void SetUp() override
  {
    ASSERT_TRUE(host.Started());
    host.App().SetLongFlag(kArchFlag, 0, false);
  }

  // Runs before the fixture's members are destroyed, so the records are released while the host
  // still exists.
  void TearDown() override
  {
    for (twTaskData* record : held)
      record->Release();
  }

  // A fresh record, one reference held by the test.
  twTaskDataMeshHoleBridge* Record(int opCode, int meshIndex = 1)
  {
    twTaskData* record = host.NewRecord(kBridgeTask);
    auto* bridge = dynamic_cast<twTaskDataMeshHoleBridge*>(record);
    EXPECT_NE(bridge, nullptr);
    if (!bridge)
      return nullptr;
    held.push_back(record);
    bridge->opCode = opCode;
    bridge->meshIndex = meshIndex;
    // A new record has this switched on, as the last test checks. It is turned off here because
    // filling would add faces and shorten the holes, and the exact counts in the tests are for the
    // strip alone.
    bridge->fillAfterBridge = false;
    return bridge;
  }

  bool Run(twTaskDataMeshHoleBridge* record) { return host.Run(kBridgeTask, record); }

  // A 12 x 9 grid with the hole of cells [2, 10) x [2, 7): 26 sides.
  // A = (6, 2) on its lower side, B = (6, 7) on its upper side, 5 apart:
  // chain 1 (A round the right to B) has 14 vertices, chain 2 12.
  twTriMesh* AddLongHole(int index = 1)
  {
    // Chain 1 runs from (6, 2) by (10, 2) and (10, 7) to (6, 7): 5 + 5 + 4 = 14 vertices. Chain 2
    // is the rest, from (5, 7) by (2, 7) and (2, 2) to (5, 2): 4 + 5 + 3 = 12.
    return AddCells(host, index, 12, 9, [](int x, int y) { return !Inside(x, y, 2, 2, 10, 7); });
  }

  // Fills in a request with code 1, a strip inside one hole, from two grid positions. The hole is
  // taken from A, and B is not checked against it. meshIndex stays at 1, so a caller whose mesh
  // has another index must set it afterwards.
  twTaskDataMeshHoleBridge* InsideRecord(twTriMesh* mesh, float ax, float ay, float bx, float by)
  {
    twTaskDataMeshHoleBridge* record = Record(1);
    record->vertexA = VertexAt(mesh, ax, ay);
    record->vertexB = VertexAt(mesh, bx, by);
    record->holeA = HoleOf(mesh, record->vertexA);
    return record;
  }

  TaskHost host;
  std::vector<twTaskData*> held;
};

// --- Inside one hole ----------------------------------------------------------------------------

TEST_F(HoleBridgeTest, AStripInsideOneHoleSplitsItAndTheNewPartGetsANewId)
{
  // segmentCount is what the record asks for and segments what should come out. A count of 0 or
  // more is the number of new rows between the ends, so n gives n + 1 segments, and -1 leaves the
  // choice to the task: 5 / 1.2 = 4.17 gives 5.
  struct Case {
    const char* name;
    int segmentCount;
    int segments;
  };
  const Case cases[] = {
      {"automatic: a gap of 5 mean edges over 1.2 gives 5", -1, 5},
      {"segmentCount 0: one segment, no new vertex", 0, 1},
      {"segmentCount 2: three segments", 2, 3},
  };
  int index = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    twTriMesh* mesh = AddLongHole(index);
    const int faces = LiveFaces(mesh), vertices = LiveVertices(mesh);
    twTaskDataMeshHoleBridge* record = InsideRecord(mesh, 6, 2, 6, 7);
    record->meshIndex = index++;
    record->segmentCount = c.segmentCount;
    record->selectNewHoles = true;
    const int hole = record->holeA;
    ASSERT_TRUE(Run(record));

    // Each segment is a quad of two triangles, and each row between two segments adds one vertex
    // per rail. Five segments therefore give 10 faces and 4 * 2 = 8 vertices.
    EXPECT_EQ(LiveFaces(mesh), faces + 2 * c.segments);
    EXPECT_EQ(LiveVertices(mesh), vertices + 2 * (c.segments - 1));
    EXPECT_EQ(mesh->GetTriSet()->GetNumSelectedElements(), 2 * c.segments);
    EXPECT_EQ(record->holeA, hole);
    // The record is also an output: after the run holeA still names the part that kept the old id,
    // and holeB names the part split off.
    EXPECT_NE(record->holeB, hole);
    // Each part is closed by one rail, which adds segments - 1 vertices to its chain. With five
    // segments the parts have 14 + 4 = 18 and 12 + 4 = 16 sides.
    EXPECT_EQ(Sides(mesh, record->holeA), 14 + c.segments - 1);
    EXPECT_EQ(Sides(mesh, record->holeB), 12 + c.segments - 1);
    EXPECT_EQ(mesh->GetTriSet()->GetSelectedHoles(), (std::set<int>{record->holeA, record->holeB}));
    EXPECT_TRUE(Sound(mesh));
    EXPECT_TRUE(AsRebuilt(mesh));
    // The rails are straight: rail 1 on x = 6, rail 2 on x = 5.
    twPointSet* points = mesh->GetPointSetSlot(0);
    // The fresh mesh has no unused slots, so the old live count is also the index of the first new
    // vertex. With one segment the loop has nothing to visit.
    for (int v = vertices; v < points->GetNumElements(); ++v) {
      const twVec3f p = *points->GetPoint(v);
      EXPECT_TRUE(std::fabs(p.x - 6.0f) < 1e-5f || std::fabs(p.x - 5.0f) < 1e-5f) << p.x;
      // Rows are evenly spaced from y = 2. Three segments over 5 units have a pitch of 1.667 and
      // put rows at y = 3.667 and 5.333.
      EXPECT_NEAR(std::fmod(p.y - 2.0f, 5.0f / float(c.segments)), 0.0f, 1e-4f);
    }
  }
}

TEST_F(HoleBridgeTest, WithoutSelectNewHolesTheSelectionStaysAsItWas)
{
  twTriMesh* mesh = AddLongHole();
  twTaskDataMeshHoleBridge* record = InsideRecord(mesh, 6, 2, 6, 7);
  // Selected before the run, so the test shows both that the part keeping the id stays selected
  // and that the new part is not added to the selection.
  mesh->GetTriSet()->SelectHole(record->holeA);
  ASSERT_TRUE(Run(record));
  EXPECT_EQ(mesh->GetTriSet()->GetSelectedHoles(), std::set<int>{record->holeA});
  EXPECT_TRUE(mesh->GetTriSet()->GetHole(record->holeA)->selected);
  EXPECT_TRUE(Sound(mesh));
  EXPECT_TRUE(AsRebuilt(mesh));
}

TEST_F(HoleBridgeTest, TheStripKeepsQuadPairsAndTexturePointsAlongItsRails)
{
  twTriMesh* mesh = AddLongHole();
  twTriSet* faces = mesh->GetTriSet();
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  faces->CreateAttribute(36);
  faces->FillAttribute(36, 0xFF);
  // One texture point per vertex at a tenth of its position.
  constexpr int kUVSet = 77;
  twPointSet* uvs = host.Points()->CreatePointSet({kUVSet, kMeshes, nullptr, nullptr});
  // One texture point per vertex under the same index, which is why the corner array below can
  // simply repeat each face's vertex ids.
  uvs->SetNumElements(static_cast<uint32_t>(vertices->GetNumElements()));
  uvs->CreateAttribute(352);
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    uvs->SetValueVec2f(352, v, twVec2f(vertices->GetPoint(v)->x / 10.0f, vertices->GetPoint(v)->y / 10.0f));
  mesh->SetExtraPointSetA(kUVSet);
  faces->CreateAttribute(40);
  int32_t* corners = faces->GetAttributeArrayLong(40);
  for (int f = 0; f < faces->GetNumElements(); ++f)
    for (int c = 0; c < 3; ++c)
      corners[3 * f + c] = faces->GetFaceVertices(f)[c];
  const int before = faces->GetNumElements();

  twTaskDataMeshHoleBridge* record = InsideRecord(mesh, 6, 2, 6, 7);
  ASSERT_TRUE(Run(record));
  ASSERT_EQ(faces->GetNumElements(), before + 10);
  // The ten new faces are appended as five consecutive pairs, so the step of two lands on the
  // first face of each quad and its partner is the next one.
  for (int f = before; f < before + 10; f += 2) {
    bool isFirst = false;
    ASSERT_TRUE(faces->GetQuadInfo(f, &isFirst));
    EXPECT_TRUE(isFirst);
    EXPECT_EQ(faces->GetQuadPartner(f), f + 1);
    int diagonal[2] = {0, 0};
    faces->GetQuadDiagonal(diagonal, f);
    // The shared edge of the two faces is the quad's diagonal.
    int sides[2] = {-1, -1};
    ASSERT_TRUE(mesh->FindEdgeFaces(diagonal[0], diagonal[1], sides));
    // Compared as a set because the order in which the two faces at an edge are returned does not
    // matter here.
    EXPECT_EQ(std::set<int>(sides, sides + 2), (std::set<int>{f, f + 1}));
  }
  for (int f = before; f < before + 10; ++f)
    for (int c = 0; c < 3; ++c) {
      const int v = faces->GetFaceVertices(f)[c];
      twVec2f uv;
      ASSERT_GE(mesh->GetCornerUV(f, v, &uv), 0) << "face " << f;
      // The texture coordinates are linear in position, so a new vertex on a straight rail must
      // still have a tenth of its position: (6, 3) has to give (0.6, 0.3).
      EXPECT_NEAR(uv.x, vertices->GetPoint(v)->x / 10.0f, 1e-5f);
      EXPECT_NEAR(uv.y, vertices->GetPoint(v)->y / 10.0f, 1e-5f);
    }
  EXPECT_TRUE(Sound(mesh));
}

TEST_F(HoleBridgeTest, FillAfterBridgeSmoothsAndClipsBothParts)
{
  twTriMesh* mesh = AddLongHole();
  const int faces = LiveFaces(mesh);
  twTaskDataMeshHoleBridge* record = InsideRecord(mesh, 6, 2, 6, 7);
  record->fillAfterBridge = true;
  ASSERT_TRUE(Run(record));
  EXPECT_TRUE(Sound(mesh));
  // Clipping shortens both parts (18 and 16 sides after the strip) or
  // closes them; the strip's 10 faces are not all that was made.
  EXPECT_LT(Sides(mesh, record->holeA), 18);
  EXPECT_LT(Sides(mesh, record->holeB), 16);
  EXPECT_GT(LiveFaces(mesh), faces + 10);
}

TEST_F(HoleBridgeTest, TheNumberOfSegmentsIsCapped)
{
  struct Case {
    const char* name;
    int segmentCount;
    float tolerance;
  };
  // The first case also covers overflow, since the largest int plus one does not fit in an int. In
  // the second, 5 / 1e-6 / 1.2 asks for about 4.2 million segments.
  const Case cases[] = {
      {"segmentCount at its largest", std::numeric_limits<int>::max(), 1.0f},
      {"a gap of millions of units", -1, 1e-6f},
  };
  int index = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    twTriMesh* mesh = AddLongHole(index);
    dynamic_cast<twAlignmentField*>(mesh)->SetTolerance(c.tolerance);
    const int faces = LiveFaces(mesh);
    twTaskDataMeshHoleBridge* record = InsideRecord(mesh, 6, 2, 6, 7);
    record->meshIndex = index++;
    record->segmentCount = c.segmentCount;
    ASSERT_TRUE(Run(record));
    // Both cases must stop at 4096 segments, two faces each, and still leave a valid mesh with
    // rail edges only about 0.0012 long.
    EXPECT_EQ(LiveFaces(mesh), faces + 2 * 4096);
    EXPECT_TRUE(Sound(mesh));
  }
}

// --- Arches -------------------------------------------------------------------------------------

// A half pipe of radius 5 around the y axis, 16 cells round and 8 along,
// normals outwards, with the hole of cells [3, 11) x [2, 6).  A bridge
// across it from column 3 to column 11 spans 1.6 radians.
constexpr float kRadius = 5.0f;
// Radians per column. Eight columns make 1.6 radians, and the straight line across them is 2 * 5 *
// sin(0.8) = 7.17 long.
constexpr float kStep = 0.2f;

// Column 8 is at angle 0, the top of the pipe at +z, and i increases towards +x there. With j
// along +y this keeps the winding of AddCells facing outwards.
twVec3f OnPipe(int i, int j)
{
  const float angle = -1.6f + kStep * float(i);
  return {kRadius * std::sin(angle), float(j), kRadius * std::cos(angle)};
}

// Distance from the pipe's axis, leaving out y. It is 5 on the surface and drops to 5 * cos(0.8) =
// 3.48 in the middle of the chord, which is how the test tells an arched rail from a straight one.
float Radius(const twVec3f& p) { return std::sqrt(p.x * p.x + p.z * p.z); }

TEST_F(HoleBridgeTest, ArchedRailsFollowTheSurfaceOnlyWithTheFlagAndBothEndNormals)
{
  struct Case {
    const char* name;
    int flag;
    bool foldAtB;
    bool arched;
  };
  const Case cases[] = {
      {"flag off: straight", 0, false, false},
      {"flag on, both normals: arched", 1, false, true},
      {"flag on, normals cancelling at the B end: straight", 1, true, false},
  };
  int index = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    twTriMesh* mesh = AddCells(
        host, index, 16, 8, [](int x, int y) { return !Inside(x, y, 3, 2, 11, 6); }, OnPipe);
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    // Searches by the bent position in all three coordinates, since VertexAt expects flat grid
    // positions.
    const auto find = [&](int i, int j) {
      const twVec3f p = OnPipe(i, j);
      for (int v = 0; v < vertices->GetNumElements(); ++v)
        if ((*vertices->GetPoint(v) - p).Length() < 1e-4f)
          return v;
      return -1;
    };
    twTaskDataMeshHoleBridge* record = Record(1, index++);
    record->vertexA = find(3, 4);
    record->vertexB = find(11, 4);
    record->holeA = HoleOf(mesh, record->vertexA);
    const twHole* hole = mesh->GetTriSet()->GetHole(record->holeA);
    ASSERT_NE(hole, nullptr);
    if (c.foldAtB) {
      // B and B' see opposite normals around them: their sum is no direction.
      int b = 0;
      // Ends because B lies on the same loop as A: columns 3 and 11 are opposite sides of the one
      // hole cut into the pipe.
      while (hole->vertices[static_cast<size_t>(b)] != record->vertexB)
        ++b;
      // The strip's second rail ends at the vertex after B in the loop. The remainder wraps round
      // when B is the last entry.
      const int bNext = hole->vertices[static_cast<size_t>((b + 1) % hole->vertices.size())];
      std::set<int> ringB(mesh->GetVertexNeighbours(record->vertexB).begin(),
                          mesh->GetVertexNeighbours(record->vertexB).end());
      ringB.insert(record->vertexB);
      std::set<int> ringNext(mesh->GetVertexNeighbours(bNext).begin(), mesh->GetVertexNeighbours(bNext).end());
      ringNext.insert(bNext);
      const twVec3f up(0.0f, 0.0f, 1.0f), down(0.0f, 0.0f, -1.0f), none(0.0f, 0.0f, 0.0f);
      // Vertices in both rings get a zero normal, those around B alone point up and those around
      // B' alone point down. On this grid that is two against two, so the sum vanishes.
      for (int v : ringB)
        vertices->SetNormal(v, ringNext.count(v) ? &none : &up);
      for (int v : ringNext)
        if (!ringB.count(v))
          vertices->SetNormal(v, &down);
    }
    host.App().SetLongFlag(kArchFlag, c.flag, false);
    const int first = vertices->GetNumElements();
    ASSERT_TRUE(Run(record));
    // 7.17 / 1.2 = 5.98 gives 6 segments, hence five new rows with a vertex on each rail.
    ASSERT_EQ(vertices->GetNumElements() - first, 2 * 5) << "a chord of 7.17 over 1.2: 6 segments";
    for (int v = first; v < vertices->GetNumElements(); ++v) {
      const float radius = Radius(*vertices->GetPoint(v));
      if (c.arched)
        EXPECT_NEAR(radius, kRadius, 0.25f) << "vertex " << v;
      else
        EXPECT_LT(radius, 4.4f) << "vertex " << v << " lies on the chord";
    }
    EXPECT_TRUE(Sound(mesh));
    EXPECT_TRUE(AsRebuilt(mesh));
  }
}

// --- Between two holes --------------------------------------------------------------------------

TEST_F(HoleBridgeTest, AStripBetweenTwoHolesMakesThemOne)
{
  // Two pieces of 4 x 6 cells, x in [0, 4] and [9, 13]: their rims face
  // each other 5 apart.
  twTriMesh* mesh = AddCells(host, 1, 13, 6, [](int x, int) { return x < 4 || x >= 9; });
  // The border of each separate piece counts as a hole, here with 2 * (4 + 6) = 20 sides.
  ASSERT_EQ(AllSides(mesh), (std::multiset<int>{20, 20}));
  const int faces = LiveFaces(mesh), vertices = LiveVertices(mesh);
  twTaskDataMeshHoleBridge* record = Record(2);
  record->vertexA = VertexAt(mesh, 4, 3);
  record->vertexB = VertexAt(mesh, 9, 3);
  record->holeA = HoleOf(mesh, record->vertexA);
  record->holeB = HoleOf(mesh, record->vertexB);
  ASSERT_TRUE(Run(record));
  // A gap of 5 mean edges: 6 segments, without the factor 1.2.
  EXPECT_EQ(LiveFaces(mesh), faces + 12);
  EXPECT_EQ(LiveVertices(mesh), vertices + 10);
  // Each loop gives up the one edge where the strip is attached, leaving 19, and the two rails of
  // six edges join the loops into one of 50 sides.
  EXPECT_EQ(AllSides(mesh), std::multiset<int>{19 + 19 + 12});
  EXPECT_EQ(mesh->GetTriSet()->GetNumSelectedElements(), 12);
  EXPECT_TRUE(Sound(mesh));
}

// --- Island zip ---------------------------------------------------------------------------------

// A 10 x 10 grid with the hole [2, 8) x [2, 8) (24 sides) and, inside it,
// an island of its own (16 sides for [3, 7), 8 for [3, 5)); the grid's
// rim is the third hole.
twTriMesh* AddIsland(TaskHost& host, int index, int islandFrom, int islandTo)
{
  // An island from 3 to 7 leaves a gap of one cell all round. From 3 to 5 the gap is one cell on
  // the near sides but three on the far ones, from 5 to 8.
  return AddCells(host, index, 10, 10, [=](int x, int y) {
    return !Inside(x, y, 2, 2, 8, 8) || Inside(x, y, islandFrom, islandFrom, islandTo, islandTo);
  });
}

TEST_F(HoleBridgeTest, TheIslandZipClosesTheGapWithBothFansOrStopsAtItsLimit)
{
  struct Case {
    const char* name;
    int islandFrom, islandTo;
    int gapMode;
    bool completes;
  };
  const Case cases[] = {
      {"a gap of one: complete, holes given", 3, 7, 1, true},
      {"a gap of one: complete, the two selected holes", 3, 7, 0, true},
      {"an island off centre: the limit stops the zip on its far side", 3, 5, 1, false},
  };
  int index = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    twTriMesh* mesh = AddIsland(host, index, c.islandFrom, c.islandTo);
    const int islandSides = 4 * (c.islandTo - c.islandFrom);
    ASSERT_EQ(AllSides(mesh), (std::multiset<int>{islandSides, 24, 40}));
    const int faces = LiveFaces(mesh);
    twTaskDataMeshHoleBridge* record = Record(0, index++);
    record->gapMode = c.gapMode;
    const int island = HoleOf(mesh, VertexAt(mesh, float(c.islandFrom), float(c.islandFrom)));
    const int outer = HoleOf(mesh, VertexAt(mesh, 2, 2));
    // Gap mode 1 takes the two holes from the record. Mode 0 takes them from the mesh's selection,
    // so the record's hole ids stay unset there.
    if (c.gapMode == 1) {
      record->holeA = outer;
      record->holeB = island;
    } else {
      mesh->GetTriSet()->SelectHole(island);
      mesh->GetTriSet()->SelectHole(outer);
    }
    ASSERT_TRUE(Run(record));
    EXPECT_TRUE(Sound(mesh));
    const int made = LiveFaces(mesh) - faces;
    EXPECT_EQ(mesh->GetTriSet()->GetNumSelectedElements(), made);
    if (c.completes) {
      // Each triangle of the zip uses up one edge of either loop, so closing the gap takes as many
      // faces as both loops have sides: 16 + 24 = 40. What remains is the grid's rim, which
      // happens to have 40 sides as well.
      EXPECT_EQ(made, islandSides + 24);
      EXPECT_EQ(AllSides(mesh), std::multiset<int>{40});
    } else {
      EXPECT_GT(made, 0);
      EXPECT_LT(made, islandSides + 24);
      // A zip that stops early has already joined the two loops, so the open rest of the gap is a
      // single hole beside the rim.
      EXPECT_EQ(AllSides(mesh).size(), 2u) << "the rim and what is left of the gap";
    }
  }
}

TEST_F(HoleBridgeTest, GapModeZeroZipsEachMeshOnItsOwnAndMergesNoMeshes)
{
  // Mesh 1 holds an island and the hole around it, both selected.  Mesh 2
  // has one selected hole and mesh 3 an island of its own inside it: this
  // host loads no module with the copy task that would merge them, so they
  // stay apart.
  twTriMesh* both = AddIsland(host, 1, 3, 7);
  both->GetTriSet()->SelectHole(HoleOf(both, VertexAt(both, 2, 2)));
  both->GetTriSet()->SelectHole(HoleOf(both, VertexAt(both, 3, 3)));
  twTriMesh* outer = AddCells(host, 2, 10, 10, [](int x, int y) { return !Inside(x, y, 2, 2, 8, 8); });
  outer->GetTriSet()->SelectHole(HoleOf(outer, VertexAt(outer, 2, 2)));
  twTriMesh* island = AddCells(host, 3, 10, 10, [](int x, int y) { return Inside(x, y, 3, 3, 7, 7); });
  island->GetTriSet()->SelectHole(HoleOf(island, VertexAt(island, 3, 3)));
  // Taken after the holes are selected, because the selection is part of the snapshot.
  const BridgeSnapshot outerBefore = TakeBridgeSnapshot(outer), islandBefore = TakeBridgeSnapshot(island);

  twTaskDataMeshHoleBridge* record = Record(0);
  record->gapMode = 0;
  ASSERT_TRUE(Run(record));
  EXPECT_EQ(AllSides(both), std::multiset<int>{40});
  EXPECT_TRUE(Sound(both));
  EXPECT_TRUE(TakeBridgeSnapshot(outer) == outerBefore);
  EXPECT_TRUE(TakeBridgeSnapshot(island) == islandBefore);
}

TEST_F(HoleBridgeTest, GapModeZeroLeavesAMeshWithThreeSelectedHolesAlone)
{
  twTriMesh* mesh = AddIsland(host, 1, 3, 7);
  twTriSet* faces = mesh->GetTriSet();
  int hole = -1;
  for (faces->GetFirstHoleId(&hole); hole != faces->GetHoleEndId(); faces->GetNextHoleId(&hole))
    faces->SelectHole(hole);
  const BridgeSnapshot before = TakeBridgeSnapshot(mesh);
  twTaskDataMeshHoleBridge* record = Record(0);
  record->gapMode = 0;
  // The run succeeds although nothing is zipped: a mesh without exactly two selected holes is
  // passed over, whereas the unknown gap mode below is refused.
  EXPECT_TRUE(Run(record));
  EXPECT_TRUE(TakeBridgeSnapshot(mesh) == before);
  record->gapMode = 2;
  EXPECT_FALSE(Run(record)) << "no such gap mode";
  EXPECT_TRUE(TakeBridgeSnapshot(mesh) == before);
}

TEST_F(HoleBridgeTest, LoopsJoinedByAnEdgeAreNoIslandAndAreNotZipped)
{
  // A ring one cell wide: its inner hole and its rim share edges across
  // every cell, so faces between them would lie on the ring.
  twTriMesh* mesh = AddCells(host, 1, 3, 3, [](int x, int y) { return !(x == 1 && y == 1); });
  twTaskDataMeshHoleBridge* record = Record(0);
  record->gapMode = 1;
  record->holeA = HoleOf(mesh, VertexAt(mesh, 0, 0));
  record->holeB = HoleOf(mesh, VertexAt(mesh, 1, 1));
  const BridgeSnapshot before = TakeBridgeSnapshot(mesh);
  EXPECT_FALSE(Run(record));
  EXPECT_TRUE(TakeBridgeSnapshot(mesh) == before);
  record->holeB = -7;
  EXPECT_FALSE(Run(record)) << "a stale hole";
  EXPECT_TRUE(TakeBridgeSnapshot(mesh) == before);
}

// --- Refusals -----------------------------------------------------------------------------------

TEST_F(HoleBridgeTest, RequestsThatCannotBeBridgedLeaveTheMeshAsItWas)
{
  // spoil changes one thing in a request that would otherwise succeed, so a refusal can be put
  // down to that change.
  struct Case {
    const char* name;
    std::function<void(twTriMesh*, twTaskDataMeshHoleBridge&)> spoil;
  };
  const Case cases[] = {
      {"an end inside the mesh", [](twTriMesh* m, twTaskDataMeshHoleBridge& r) { r.vertexB = VertexAt(m, 6, 8); }},
      {"an end on the rim, another hole",
       [](twTriMesh* m, twTaskDataMeshHoleBridge& r) { r.vertexB = VertexAt(m, 6, 9); }},
      {"an end that is no vertex", [](twTriMesh*, twTaskDataMeshHoleBridge& r) { r.vertexB = 1 << 30; }},
      {"the same end twice", [](twTriMesh*, twTaskDataMeshHoleBridge& r) { r.vertexB = r.vertexA; }},
      {"a stale hole id", [](twTriMesh*, twTaskDataMeshHoleBridge& r) { r.holeA = -5; }},
      {"no such mesh", [](twTriMesh*, twTaskDataMeshHoleBridge& r) { r.meshIndex = 99; }},
      {"one segment between neighbours: a hole of two sides",
       [](twTriMesh* m, twTaskDataMeshHoleBridge& r) {
         // (7, 2) comes right after A on the loop, so chain 1 is just A and B. One segment adds no
         // vertex to it and would leave a hole of two sides.
         r.vertexB = VertexAt(m, 7, 2);
         r.segmentCount = 0;
       }},
      {"B just before A: nothing left between B' and A'",
       [](twTriMesh* m, twTaskDataMeshHoleBridge& r) { r.vertexB = VertexAt(m, 5, 2); }},
      // A', A, B and B' on the hole's straight lower side, as the rim of a
      // thin rod runs: every face of the strip would lie on that line.
      {"ends along one straight side: a strip without area",
       [](twTriMesh* m, twTaskDataMeshHoleBridge& r) { r.vertexB = VertexAt(m, 8, 2); }},
      {"a unit that is no finite length",
       [](twTriMesh* m, twTaskDataMeshHoleBridge&) {
         dynamic_cast<twAlignmentField*>(m)->SetTolerance(std::numeric_limits<float>::infinity());
       }},
      {"between holes: the same hole twice",
       [](twTriMesh*, twTaskDataMeshHoleBridge& r) {
         r.opCode = 2;
         r.holeB = r.holeA;
       }},
      {"between holes: B not on holeB",
       [](twTriMesh* m, twTaskDataMeshHoleBridge& r) {
         // Vertex B is still (6, 7) on the inner hole, while holeB now names the grid's rim.
         r.opCode = 2;
         r.holeB = HoleOf(m, VertexAt(m, 0, 0));
       }},
      {"rails along curves: no curve manager", [](twTriMesh*, twTaskDataMeshHoleBridge& r) { r.opCode = 3; }},
      {"two rail curves", [](twTriMesh*, twTaskDataMeshHoleBridge& r) { r.opCode = 4; }},
      {"between holes along a curve", [](twTriMesh*, twTaskDataMeshHoleBridge& r) { r.opCode = 5; }},
      {"between holes along two curves", [](twTriMesh*, twTaskDataMeshHoleBridge& r) { r.opCode = 6; }},
      {"an unknown code", [](twTriMesh*, twTaskDataMeshHoleBridge& r) { r.opCode = 7; }},
      {"a negative code", [](twTriMesh*, twTaskDataMeshHoleBridge& r) { r.opCode = -1; }},
  };
  int index = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    twTriMesh* mesh = AddLongHole(index);
    twTaskDataMeshHoleBridge* record = InsideRecord(mesh, 6, 2, 6, 7);
    record->meshIndex = index++;
    // Filling is switched on so that a fill carried out in spite of the refusal would show in the
    // snapshot.
    record->fillAfterBridge = true;
    c.spoil(mesh, *record);
    // Taken after spoil, so whatever spoil does to the mesh belongs to the state that must be
    // kept.
    const BridgeSnapshot before = TakeBridgeSnapshot(mesh);
    const int holeA = record->holeA, holeB = record->holeB;
    EXPECT_FALSE(Run(record));
    EXPECT_TRUE(TakeBridgeSnapshot(mesh) == before);
    EXPECT_EQ(record->holeA, holeA);
    EXPECT_EQ(record->holeB, holeB);
  }
}

TEST_F(HoleBridgeTest, OneSegmentAlongAnExistingEdgeIsRefused)
{
  // A column of three cells hangs into the hole from its upper side: its
  // root joins A (5, 7) and B (6, 7) by an edge, which one segment would
  // give a third face.  With more segments the strip has its own vertices.
  twTriMesh* mesh = AddCells(host, 1, 12, 9, [](int x, int y) {
    return !Inside(x, y, 2, 2, 10, 7) || Inside(x, y, 5, 4, 6, 7);
  });
  twTaskDataMeshHoleBridge* record = InsideRecord(mesh, 5, 7, 6, 7);
  record->segmentCount = 0;
  const BridgeSnapshot before = TakeBridgeSnapshot(mesh);
  EXPECT_FALSE(Run(record));
  EXPECT_TRUE(TakeBridgeSnapshot(mesh) == before);
  // Asks for two segments. The row between them gives each rail a vertex of its own, so no rail
  // runs along the existing edge from A to B, and the same record now succeeds.
  record->segmentCount = 1;
  EXPECT_TRUE(Run(record));
  EXPECT_TRUE(Sound(mesh));
  EXPECT_TRUE(AsRebuilt(mesh));
}

TEST_F(HoleBridgeTest, NewRecordsHoldTheRecordsOwnDefaults)
{
  twTaskDataMeshHoleBridge* record = Record(1);
  record->meshIndex = -1;
  // Created after the first record was changed. That one has fillAfterBridge off, so finding it on
  // here shows that a new record does not take over values from an earlier one.
  auto* fresh = dynamic_cast<twTaskDataMeshHoleBridge*>(host.NewRecord(kBridgeTask));
  ASSERT_NE(fresh, nullptr);
  held.push_back(fresh);
  EXPECT_EQ(fresh->gapMode, 0);
  EXPECT_EQ(fresh->meshIndex, -1);
  EXPECT_EQ(fresh->holeA, -1);
  EXPECT_EQ(fresh->vertexB, -1);
  EXPECT_EQ(fresh->spare, 1);
  EXPECT_FALSE(fresh->selectNewHoles);
  EXPECT_TRUE(fresh->fillAfterBridge);
  EXPECT_EQ(fresh->segmentCount, -1);

  record->opCode = 2;
  record->vertexA = 5;
  record->segmentCount = 3;
  record->selectNewHoles = true;
  // The source comes first and the target second. The four values checked below differ from those
  // the target started with, so a copy that did nothing would fail.
  host.Tasks()->CopyTaskData(kBridgeTask, record, fresh);
  EXPECT_EQ(fresh->opCode, 2);
  EXPECT_EQ(fresh->vertexA, 5);
  EXPECT_EQ(fresh->segmentCount, 3);
  EXPECT_TRUE(fresh->selectNewHoles);
}

}  // namespace
