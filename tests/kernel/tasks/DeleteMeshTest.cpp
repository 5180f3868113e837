// The mesh deletion task through the real task manager on the plain
// kernel host: whole meshes to the trash or destroyed, selected faces,
// faces around vertices, quick delete of whole pieces, constrained meshes,
// crops to a plane's region and the region replacement on the real face
// feature selection, with the real smoothing or a stand-in that logs it.
// Every mesh a run leaves is held to the topology checker.

#include "DeletePeerLog.h"
#include "TaskHost.h"
#include "TaskMeshChecks.h"
#include "TaskTestHelpers.h"
#include "twAlignmentField.h"
#include "twAppImpl.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataDeleteMesh.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriMeshImpl.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kDeleteTask = 0x200B;
constexpr int kSmoothTask = 0x200C;
using twTypeCode::kMeshes;
using twTypeCode::kConstrainedMeshes;

// n x n grids of unit squares in the z = 0 plane, each square split along
// its rising diagonal, normals up, as the pieces of one mesh; a piece's
// vertex (x, y) is first + y * (n + 1) + x, its square (x, y) the faces
// 2 (y * n + x) and one more, counted from the piece's first face.
struct GridPiece {
  int n;
  float x = 0.0f;
  float y = 0.0f;
};

twTriMesh* AddGrids(TaskHost& host, int index, const std::vector<GridPiece>& pieces, int kind = kMeshes)
{
  twTriMesh* mesh = host.Meshes()->CreateMesh(index, kind, nullptr, nullptr);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->CreateAttribute(27);
  twTriSet* faces = mesh->GetTriSet();
  faces->CreateAttribute(27);
  for (const GridPiece& piece : pieces) {
    const int n = piece.n;
    const int first = vertices->GetNumElements();
    for (int y = 0; y <= n; ++y)
      for (int x = 0; x <= n; ++x)
        vertices->SetPointXYZ(vertices->AddElement(), piece.x + float(x), piece.y + float(y), 0.0f);
    const auto at = [n, first](int x, int y) { return first + y * (n + 1) + x; };
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const int lower[3] = {at(x, y), at(x + 1, y), at(x + 1, y + 1)};
        const int upper[3] = {at(x, y), at(x + 1, y + 1), at(x, y + 1)};
        faces->SetFaceVertices(faces->AddElement(), lower);
        faces->SetFaceVertices(faces->AddElement(), upper);
      }
  }
  mesh->BuildTopology(1, 0, 100);
  mesh->ResetBoundingBox();
  return mesh;
}

twTriMesh* AddGrid(TaskHost& host, int index, int n, int kind = kMeshes, float xOffset = 0.0f)
{
  return AddGrids(host, index, {{n, xOffset}}, kind);
}

// The corners of every live face, as sorted position triples.
std::set<std::vector<std::array<float, 2>>> FaceCorners(twTriMesh* mesh)
{
  std::set<std::vector<std::array<float, 2>>> corners;
  twTriSet* faces = mesh->GetTriSet();
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    if (!faces->IsElementUsed(f))
      continue;
    const int* t = faces->GetFaceVertices(f);
    std::vector<std::array<float, 2>> face;
    for (int k = 0; k < 3; ++k)
      face.push_back({vertices->GetPoint(t[k])->x, vertices->GetPoint(t[k])->y});
    std::sort(face.begin(), face.end());
    corners.insert(face);
  }
  return corners;
}

std::vector<int> Indices(twObjectMgr& manager)
{
  std::vector<int> indices;
  int index = 0;
  for (bool more = manager.GetFirstObjectIndex(&index); more; more = manager.GetNextObjectIndex(&index))
    indices.push_back(index);
  return indices;
}

class DeleteMeshTest : public ::testing::Test {
protected:
  explicit DeleteMeshTest(const std::vector<std::string>& modules = {}) : host(64, 64, modules) {}

  void SetUp() override { ASSERT_TRUE(host.Started()); }

  // A fresh record of the task with the operation code set, one reference
  // taken.
  twTaskDataDeleteMesh* Record(int opCode)
  {
    twTaskData* record = host.NewRecord(kDeleteTask);
    auto* deletion = dynamic_cast<twTaskDataDeleteMesh*>(record);
    if (deletion)
      deletion->opCode = opCode;
    held.push_back(record);
    return deletion;
  }

  bool Run(int opCode) { return host.Run(kDeleteTask, Record(opCode)); }

  void TearDown() override
  {
    for (twTaskData* record : held)
      if (record)
        record->Release();
  }

  TaskHost host;
  std::vector<twTaskData*> held;
};

// --- The common end ------------------------------------------------------------------------------

TEST_F(DeleteMeshTest, EveryRunDestroysTheMeshesLeftWithoutVertices)
{
  // 4 is the tools' code for the end alone; unknown codes answer false too.
  for (const int opCode : {4, 7, 99, -1}) {
    SCOPED_TRACE(opCode);
    host.Clear();
    twTriMesh* kept = host.AddCube(1);
    twTriMesh* emptied = host.AddCube(2);
    twPointSet* vertices = emptied->GetPointSetSlot(0);
    for (int v = 0; v < 8; ++v)
      vertices->DeleteElement(v);
    kept->GetTriSet()->SelectElement(0, false);

    EXPECT_FALSE(Run(opCode));
    EXPECT_EQ(Indices(*host.Meshes()), std::vector<int>{1});
    EXPECT_EQ(LiveFaces(kept), 12);
    EXPECT_EQ(kept->GetTriSet()->GetNumSelectedElements(), 1) << "nothing else changes";
    host.Meshes()->RestoreDeletedObjects();
    EXPECT_EQ(Indices(*host.Meshes()), std::vector<int>{1}) << "destroyed, not trashed";
  }
}

TEST_F(DeleteMeshTest, ARecordOfAnotherClassIsRefused)
{
  host.AddCube(1);
  twTaskData other;
  EXPECT_FALSE(host.Run(kDeleteTask, &other));
  EXPECT_EQ(Indices(*host.Meshes()), std::vector<int>{1});
}

// --- Whole meshes --------------------------------------------------------------------------------

TEST_F(DeleteMeshTest, SelectedMeshesGoToTheTrashOrAreDestroyedAndTheirLinksGoBothWays)
{
  struct Case {
    const char* name;
    bool destroy;
    std::vector<int> afterRestore;
  };
  const Case cases[] = {{"kept in the trash", false, {1, 2, 3}}, {"destroyed", true, {3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.Clear();
    host.App().SetBooleanFlag(kDestroyFlag, c.destroy, false);
    host.AddCube(1);
    host.AddCube(2);
    twTriMesh* partner = host.AddCube(3);
    twTriMesh* emptied = host.AddCube(4);
    for (int v = 0; v < 8; ++v)
      emptied->GetPointSetSlot(0)->DeleteElement(v);
    auto& linked = dynamic_cast<twAlignmentField&>(*host.Meshes()->GetMesh(1));
    auto& other = dynamic_cast<twAlignmentField&>(*partner);
    auto& second = dynamic_cast<twAlignmentField&>(*host.Meshes()->GetMesh(2));
    linked.AddId(3);
    second.AddId(3);
    other.AddId(1);
    other.AddId(2);
    other.AddIndex(1);
    other.AddIndex(3);
    host.Meshes()->SelectObject(1, false);
    host.Meshes()->SelectObject(2, false);
    // A constrained mesh on the list is not this operation's.
    host.AddCube(5, kConstrainedMeshes);
    host.Meshes()->SelectObject(5, false);

    EXPECT_TRUE(Run(0));
    EXPECT_EQ(Indices(*host.Meshes()), (std::vector<int>{3, 5}));
    EXPECT_EQ(*other.GetIds(), std::set<int>{}) << "the partner forgets both deleted meshes";
    EXPECT_TRUE(other.GetIndices()->empty());
    EXPECT_TRUE(Sound(partner));

    host.Meshes()->RestoreDeletedObjects();
    std::vector<int> restored = c.afterRestore;
    restored.push_back(5);
    EXPECT_EQ(Indices(*host.Meshes()), restored) << "the emptied mesh 4 is gone either way";
    if (!c.destroy) {
      EXPECT_EQ(*dynamic_cast<twAlignmentField&>(*host.Meshes()->GetMesh(1)).GetIds(), std::set<int>{})
          << "the deleted side let go too";
    }
  }
  host.App().SetBooleanFlag(kDestroyFlag, false, false);
}

TEST_F(DeleteMeshTest, OneMeshByIndex)
{
  host.AddCube(1);
  host.AddCube(2, kConstrainedMeshes);
  twTaskDataDeleteMesh* record = Record(1);
  record->meshIndex = 9;
  EXPECT_TRUE(host.Run(kDeleteTask, record)) << "no mesh there is no error";
  EXPECT_EQ(Indices(*host.Meshes()), (std::vector<int>{1, 2}));

  for (const int index : {2, 1}) {
    record->meshIndex = index;
    EXPECT_TRUE(host.Run(kDeleteTask, record));
  }
  EXPECT_TRUE(Indices(*host.Meshes()).empty());
  host.Meshes()->RestoreDeletedObjects();
  EXPECT_EQ(Indices(*host.Meshes()), (std::vector<int>{1, 2})) << "both kinds go to the trash";
}

TEST_F(DeleteMeshTest, SelectedConstrainedMeshesAreDestroyed)
{
  host.AddCube(1);
  host.AddCube(2, kConstrainedMeshes);
  host.AddCube(3, kConstrainedMeshes);
  host.Meshes()->SelectObject(1, false);
  host.Meshes()->SelectObject(2, false);
  EXPECT_TRUE(Run(6));
  EXPECT_EQ(Indices(*host.Meshes()), (std::vector<int>{1, 3}));
  host.Meshes()->RestoreDeletedObjects();
  EXPECT_EQ(Indices(*host.Meshes()), (std::vector<int>{1, 3}));
}

// --- Faces ---------------------------------------------------------------------------------------

TEST_F(DeleteMeshTest, SelectedFacesGoAndTheMeshIsCompactedAsAsked)
{
  // Meshes are compacted after the edit whatever the record says; a
  // constrained mesh only when the record asks.
  struct Case {
    const char* name;
    int kind;
    bool compact;
    bool compacted;
  };
  const Case cases[] = {
      {"mesh, compact", kMeshes, true, true},
      {"mesh, no compact", kMeshes, false, true},
      {"constrained mesh, compact", kConstrainedMeshes, true, true},
      {"constrained mesh, no compact", kConstrainedMeshes, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.Clear();
    twTriMesh* grid = AddGrid(host, 1, 3, c.kind);
    twTriMesh* bystander = AddGrid(host, 2, 1, c.kind == kMeshes ? kConstrainedMeshes : kMeshes);
    grid->GetTriSet()->SelectElementSet({8, 9}, false);  // the middle square
    bystander->GetTriSet()->SelectElement(0, false);
    twTaskDataDeleteMesh* record = Record(2);
    record->targetKind = c.kind;
    record->compactAfterDelete = c.compact;
    EXPECT_TRUE(host.Run(kDeleteTask, record));
    EXPECT_EQ(LiveFaces(grid), 16);
    EXPECT_EQ(LiveVertices(grid), 16) << "every vertex keeps a face";
    EXPECT_EQ(grid->GetTriSet()->GetNumSelectedElements(), 0);
    EXPECT_EQ(grid->GetTriSet()->GetNumHoles(), 2) << "the outer rim and the new hole";
    EXPECT_EQ(!grid->GetTriSet()->HasDeletedElements(0), c.compacted);
    EXPECT_TRUE(Sound(grid));
    EXPECT_EQ(LiveFaces(bystander), 2) << "another kind is not walked";
  }
}

// Only shown meshes are walked: a hidden mesh keeps its selected faces,
// also when a shown mesh has some too (preparing the shown mesh's edit must
// not widen the walk).
TEST_F(DeleteMeshTest, HiddenMeshesKeepTheirSelectedFaces)
{
  for (const bool shownSelected : {false, true}) {
    SCOPED_TRACE(shownSelected ? "a shown mesh has selected faces" : "no shown mesh has selected faces");
    host.Clear();
    twTriMesh* shown = host.AddCube(1);
    twTriMesh* hidden = host.AddCube(2);
    shown->SetFlag0(true, true);
    hidden->SetFlag0(true, true);
    hidden->SetVisible(false, false);
    if (shownSelected)
      shown->GetTriSet()->SelectElement(3, false);
    hidden->GetTriSet()->SelectElementSet({1, 2}, false);
    EXPECT_TRUE(Run(2));
    EXPECT_EQ(LiveFaces(shown), shownSelected ? 11 : 12);
    EXPECT_EQ(LiveFaces(hidden), 12);
    EXPECT_EQ(hidden->GetTriSet()->GetNumSelectedElements(), 2);
    EXPECT_TRUE(Sound(shown));
    EXPECT_TRUE(Sound(hidden));
  }
}

// The camera and light tools pass requests on with the kind "any": it
// stands for both kinds of mesh.
TEST_F(DeleteMeshTest, SelectedFacesOfAnyKind)
{
  twTriMesh* plain = AddGrid(host, 1, 2);
  twTriMesh* constrained = AddGrid(host, 2, 2, kConstrainedMeshes);
  plain->GetTriSet()->SelectElement(0, false);
  constrained->GetTriSet()->SelectElementSet({0, 1}, false);
  twTaskDataDeleteMesh* record = Record(2);
  record->targetKind = static_cast<int>(0xFF000000u);
  EXPECT_TRUE(host.Run(kDeleteTask, record));
  EXPECT_EQ(LiveFaces(plain), 7);
  EXPECT_EQ(LiveFaces(constrained), 6);
  EXPECT_TRUE(Sound(plain));
  EXPECT_TRUE(Sound(constrained));
}

TEST_F(DeleteMeshTest, SelectedFacesOfConstrainedMeshes)
{
  twTriMesh* plain = AddGrid(host, 1, 2);
  twTriMesh* constrained = AddGrid(host, 2, 2, kConstrainedMeshes);
  plain->GetTriSet()->SelectElement(0, false);
  constrained->GetTriSet()->SelectElementSet({0, 1}, false);
  EXPECT_TRUE(Run(8));
  EXPECT_EQ(LiveFaces(plain), 8);
  EXPECT_EQ(plain->GetTriSet()->GetNumSelectedElements(), 1);
  EXPECT_EQ(LiveFaces(constrained), 6);
  EXPECT_FALSE(constrained->GetTriSet()->HasDeletedElements(0));
  EXPECT_TRUE(Sound(constrained));
}

TEST_F(DeleteMeshTest, FacesAroundTheSelectedVertices)
{
  twTriMesh* cube = host.AddCube(1);
  twTriMesh* untouched = AddGrid(host, 2, 2);
  cube->GetPointSetSlot(0)->SelectElement(0, false);
  EXPECT_TRUE(Run(3));
  EXPECT_EQ(LiveFaces(cube), 9) << "the three faces at the corner";
  EXPECT_EQ(LiveVertices(cube), 7);
  EXPECT_EQ(cube->GetPointSetSlot(0)->GetNumSelectedElements(), 0);
  EXPECT_EQ(cube->GetTriSet()->GetNumHoles(), 1);
  EXPECT_TRUE(Sound(cube));
  EXPECT_EQ(LiveFaces(untouched), 8) << "no selected vertex, nothing deleted";
  EXPECT_TRUE(Sound(untouched));
}

// --- Quick delete --------------------------------------------------------------------------------

TEST_F(DeleteMeshTest, QuickDeleteTakesWholePiecesWithTheirVerticesAndHoles)
{
  // Two pieces in one mesh: a closed cube and, beside it, a 2 x 2 grid.
  twTriMesh* mesh = host.Meshes()->CreateMesh(1, kMeshes, nullptr, nullptr);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->CreateAttribute(27);
  for (int i = 0; i < 8; ++i)
    vertices->SetPointXYZ(vertices->AddElement(), float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1));
  for (int y = 0; y <= 2; ++y)
    for (int x = 0; x <= 2; ++x)
      vertices->SetPointXYZ(vertices->AddElement(), 5.0f + float(x), float(y), 0.0f);
  twTriSet* faces = mesh->GetTriSet();
  faces->CreateAttribute(27);
  const int cube[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                           {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  for (const auto& f : cube)
    faces->SetFaceVertices(faces->AddElement(), f);
  const auto at = [](int x, int y) { return 8 + y * 3 + x; };
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      const int lower[3] = {at(x, y), at(x + 1, y), at(x + 1, y + 1)};
      const int upper[3] = {at(x, y), at(x + 1, y + 1), at(x, y + 1)};
      faces->SetFaceVertices(faces->AddElement(), lower);
      faces->SetFaceVertices(faces->AddElement(), upper);
    }
  mesh->BuildTopology(1, 0, 100);
  ASSERT_EQ(faces->GetNumHoles(), 1);
  int rim = 0;
  faces->GetFirstHoleId(&rim);
  faces->SelectHole(rim);
  std::set<int> grid;
  for (int f = 12; f < 20; ++f)
    grid.insert(f);
  faces->SelectElementSet(grid, false);

  EXPECT_TRUE(Run(5));
  EXPECT_EQ(LiveFaces(mesh), 12);
  EXPECT_EQ(LiveVertices(mesh), 8) << "the grid's vertices went with it";
  EXPECT_EQ(faces->GetNumHoles(), 0) << "the grid's rim record went too";
  EXPECT_EQ(faces->GetNumSelectedHoles(), 0);
  EXPECT_EQ(faces->GetNumSelectedElements(), 0);
  EXPECT_FALSE(faces->HasDeletedElements(0));
  EXPECT_TRUE(Sound(mesh));
}

TEST_F(DeleteMeshTest, QuickDeleteOfFacesThatShareAVertexWithOthersRepairsAsOperationTwoDoes)
{
  // The same selection deleted by quick delete and by the selected-face
  // deletion ends in the same mesh.
  twTriMesh* quick = AddGrid(host, 1, 3);
  twTriMesh* repaired = AddGrid(host, 2, 3, kMeshes, 10.0f);
  quick->GetTriSet()->SelectElementSet({8, 9, 10}, false);
  // Both runs walk every mesh: each runs with the other mesh's selection
  // aside.
  repaired->GetTriSet()->ClearElementSelection();
  EXPECT_TRUE(Run(5));
  quick->GetTriSet()->ClearElementSelection();
  repaired->GetTriSet()->SelectElementSet({8, 9, 10}, false);
  EXPECT_TRUE(Run(2));

  EXPECT_EQ(LiveFaces(quick), 15);
  EXPECT_EQ(LiveFaces(quick), LiveFaces(repaired));
  EXPECT_EQ(LiveVertices(quick), LiveVertices(repaired));
  EXPECT_EQ(quick->GetTriSet()->GetNumHoles(), repaired->GetTriSet()->GetNumHoles());
  EXPECT_TRUE(Sound(quick));
  EXPECT_TRUE(Sound(repaired));
}

// --- Crops ---------------------------------------------------------------------------------------

TEST_F(DeleteMeshTest, CropsKeepEveryFaceWithAVertexInsideTheRegion)
{
  // A 3 x 3 grid; the region's frame lies 5 above it (height does not
  // count) centred on vertex (0, 0).
  struct Case {
    const char* name;
    int opCode;
    float extent;
    bool hideFarFace;
    int facesLeft;
  };
  const Case cases[] = {
      {"rectangle over the lower left square", 12, 1.2f, false, 8},
      {"ellipse through (1, 0) and (0, 1)", 10, 1.0f, false, 6},
      {"rectangle covering everything", 12, 10.0f, false, 18},
      {"hidden faces stay", 12, 1.2f, true, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.Clear();
    twTriMesh* grid = AddGrid(host, 1, 3);
    if (c.hideFarFace)
      grid->GetTriSet()->SetElementHidden(17, true);  // the upper right corner
    twTaskDataDeleteMesh* record = Record(c.opCode);
    record->plane.origin = twVec3f(0.0f, 0.0f, 5.0f);
    record->plane.umin = record->plane.vmin = -c.extent;
    record->plane.umax = record->plane.vmax = c.extent;
    EXPECT_TRUE(host.Run(kDeleteTask, record));
    EXPECT_EQ(LiveFaces(grid), c.facesLeft);
    EXPECT_FALSE(grid->GetTriSet()->HasDeletedElements(0));
    EXPECT_TRUE(Sound(grid));
  }
}

// A region nothing can be inside would crop every face away: refused.
TEST_F(DeleteMeshTest, ACropToAnEmptyRegionIsRefused)
{
  struct Case {
    const char* name;
    int opCode;
    float umin, umax;
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {"crossed rectangle", 12, 1.0f, -1.0f},
      {"rectangle without numbers", 12, nan, 1.0f},
      {"ellipse without width", 10, 0.0f, 0.0f},
      {"ellipse on the negative side", 10, -2.0f, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.Clear();
    twTriMesh* grid = AddGrid(host, 1, 3);
    twTaskDataDeleteMesh* record = Record(c.opCode);
    record->plane.umin = c.umin;
    record->plane.umax = c.umax;
    EXPECT_FALSE(host.Run(kDeleteTask, record));
    EXPECT_EQ(LiveFaces(grid), 18);
  }
}

TEST_F(DeleteMeshTest, AFaceWithOneVertexInsideStays)
{
  twTriMesh* grid = AddGrid(host, 1, 3);
  twTaskDataDeleteMesh* record = Record(12);
  record->plane.umin = record->plane.vmin = -0.5f;
  record->plane.umax = record->plane.vmax = 1.0f;
  EXPECT_TRUE(host.Run(kDeleteTask, record));
  const auto corners = FaceCorners(grid);
  const std::vector<std::array<float, 2>> oneInside = {{1, 1}, {2, 1}, {2, 2}};
  EXPECT_TRUE(corners.count(oneInside)) << "only (1, 1) of it is inside";
  const std::vector<std::array<float, 2>> noneInside = {{1, 2}, {2, 2}, {2, 3}};
  EXPECT_FALSE(corners.count(noneInside));
}

// --- Region replacement --------------------------------------------------------------------------

// Without the selection or the smoothing the region would be cut out and
// left open.
TEST(DeleteMeshPeerlessTest, ReplacingARegionIsRefusedWithoutItsPeers)
{
  struct Case {
    const char* name;
    std::vector<std::string> modules;
  };
  const Case cases[] = {
      {"neither", {}},
      {"the selection alone", {TW_MESH_SELECTION_PLUGIN}},
      {"the smoothing alone", {TW_MESH_PLUGIN}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TaskHost host(64, 64, c.modules);
    ASSERT_TRUE(host.Started());
    twTriMesh* grid = AddGrid(host, 1, 3);
    grid->GetTriSet()->SelectElementSet({8, 9}, false);
    const float strength = host.App().GetFloatFlag(kStrengthFlag);
    twTaskData* record = host.NewRecord(kDeleteTask);
    ASSERT_NE(record, nullptr);
    dynamic_cast<twTaskDataDeleteMesh&>(*record).opCode = 14;
    EXPECT_FALSE(host.Run(kDeleteTask, record));
    record->Release();
    EXPECT_EQ(LiveFaces(grid), 18);
    EXPECT_EQ(grid->GetTriSet()->GetNumSelectedElements(), 2);
    EXPECT_EQ(grid->GetTriSet()->GetNumHoles(), 1);
    EXPECT_EQ(host.App().GetFloatFlag(kStrengthFlag), strength);
  }
}

// The faces of the squares on the border of the square block [from, to]
// of an n x n grid piece whose faces start at `first`.
std::set<int> SquareRing(int n, int from, int to, int first = 0)
{
  std::set<int> faces;
  for (int y = from; y <= to; ++y)
    for (int x = from; x <= to; ++x)
      if (x == from || x == to || y == from || y == to) {
        faces.insert(first + 2 * (y * n + x));
        faces.insert(first + 2 * (y * n + x) + 1);
      }
  return faces;
}

// The sizes, in faces, of the mesh's pieces (faces joined through shared
// vertices), smallest first.
std::vector<int> PieceSizes(twTriMesh* mesh)
{
  twTriSet* faces = mesh->GetTriSet();
  std::vector<int> parent(static_cast<size_t>(mesh->GetPointSetSlot(0)->GetNumElements()));
  for (size_t v = 0; v < parent.size(); ++v)
    parent[v] = static_cast<int>(v);
  const auto root = [&parent](int v) {
    while (parent[v] != v)
      v = parent[v] = parent[parent[v]];
    return v;
  };
  for (int f = 0; f < faces->GetNumElements(); ++f)
    if (faces->IsElementUsed(f)) {
      const int* t = faces->GetFaceVertices(f);
      parent[root(t[1])] = root(t[0]);
      parent[root(t[2])] = root(t[0]);
    }
  std::map<int, int> sizes;
  for (int f = 0; f < faces->GetNumElements(); ++f)
    if (faces->IsElementUsed(f))
      ++sizes[root(faces->GetFaceVertices(f)[0])];
  std::vector<int> out;
  for (const auto& [piece, count] : sizes)
    out.push_back(count);
  std::sort(out.begin(), out.end());
  return out;
}

// The signed areas, seen from +z, of the live faces: all positive and
// summing to the plane area they cover when a flat mesh has no face
// folded over another.
std::vector<double> UpAreas(twTriMesh* mesh)
{
  std::vector<double> areas;
  twTriSet* faces = mesh->GetTriSet();
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  for (int f = 0; f < faces->GetNumElements(); ++f)
    if (faces->IsElementUsed(f)) {
      const int* t = faces->GetFaceVertices(f);
      const twVec3f a = *vertices->GetPoint(t[0]), b = *vertices->GetPoint(t[1]), c = *vertices->GetPoint(t[2]);
      areas.push_back(0.5 * ((double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y)));
    }
  return areas;
}

// The region replacement on the real feature selection and smoothing.
class DeleteMeshRegionTest : public DeleteMeshTest {
protected:
  DeleteMeshRegionTest() : DeleteMeshTest({TW_MESH_SELECTION_PLUGIN, TW_MESH_PLUGIN}) {}
};

TEST_F(DeleteMeshRegionTest, TheCutIsFilledAndOnlyTheCutMeshesLoseTheirSmallPieces)
{
  // Two meshes each cut along a ring of squares: the block inside the ring
  // is left as a small piece (8 of 1776 faces, 2 of 784: under one in a
  // hundred).  A third mesh has a small piece of its own and no selection.
  twTriMesh* wide = AddGrid(host, 1, 30);
  twTriMesh* narrow = AddGrid(host, 2, 20, kMeshes, 40.0f);
  twTriMesh* bystander = AddGrids(host, 3, {{20, -30.0f}, {1, -5.0f}});
  wide->GetTriSet()->SelectElementSet(SquareRing(30, 12, 15), false);
  narrow->GetTriSet()->SelectElementSet(SquareRing(20, 8, 10), false);
  ASSERT_EQ(PieceSizes(bystander), (std::vector<int>{2, 800}));
  const auto bystanderFaces = FaceCorners(bystander);
  const float strength = 0.7f;
  host.App().SetFloatFlag(kStrengthFlag, strength, false);

  EXPECT_TRUE(Run(14));

  struct Cut {
    const char* name;
    twTriMesh* mesh;
    int n;
  };
  for (const Cut& cut : {Cut{"wide", wide, 30}, Cut{"narrow", narrow, 20}}) {
    SCOPED_TRACE(cut.name);
    EXPECT_EQ(PieceSizes(cut.mesh).size(), 1u) << "the block inside the ring went";
    EXPECT_EQ(cut.mesh->GetTriSet()->GetNumHoles(), 1) << "only the outer rim is open";
    const std::vector<double> areas = UpAreas(cut.mesh);
    double total = 0.0;
    for (const double a : areas)
      total += a;
    EXPECT_NEAR(total, double(cut.n) * cut.n, 1e-3) << "the patch covers the cut once";
    EXPECT_GT(*std::min_element(areas.begin(), areas.end()), 0.0) << "no face folded over";
    EXPECT_EQ(cut.mesh->GetTriSet()->GetNumSelectedElements(), 0);
    EXPECT_TRUE(Sound(cut.mesh));
  }
  EXPECT_EQ(PieceSizes(bystander), (std::vector<int>{2, 800})) << "the other mesh keeps its small piece";
  EXPECT_TRUE(FaceCorners(bystander) == bystanderFaces);
  EXPECT_EQ(bystander->GetTriSet()->GetNumSelectedElements(), 0);
  EXPECT_TRUE(Sound(bystander));
  EXPECT_FLOAT_EQ(host.App().GetFloatFlag(kStrengthFlag), strength);
}

TEST_F(DeleteMeshRegionTest, ReplacingNothingChangesNoMesh)
{
  // Nothing is cut, so no mesh is searched for small pieces.
  twTriMesh* grid = AddGrids(host, 1, {{20}, {1, 30.0f}});
  const auto faces = FaceCorners(grid);
  EXPECT_TRUE(Run(14));
  EXPECT_TRUE(FaceCorners(grid) == faces) << "its small piece stays";
  EXPECT_EQ(grid->GetTriSet()->GetNumSelectedElements(), 0);
  EXPECT_TRUE(Sound(grid));
}

// The real selection beside a smoothing stand-in that logs each request.
class DeleteMeshLoggedSmoothingTest : public DeleteMeshTest {
protected:
  DeleteMeshLoggedSmoothingTest() : DeleteMeshTest({TW_MESH_SELECTION_PLUGIN, TW_DELETE_PEERS_PLUGIN}) {}

  void SetUp() override
  {
    DeleteMeshTest::SetUp();
    log = reinterpret_cast<DeletePeerLog* (*)()>(host.ModuleExport("twTestDeletePeers.so", "GetDeletePeerLog"))();
    ASSERT_NE(log, nullptr);
    log->requests.clear();
    log->watchedMesh = 1;
    log->throwingTask = 0;
  }

  DeletePeerLog* log = nullptr;
};

TEST_F(DeleteMeshLoggedSmoothingTest, TheFilledPatchIsGrownAndSmoothedTwiceAtItsOwnStrengths)
{
  twTriMesh* grid = AddGrid(host, 1, 8);
  grid->GetTriSet()->SelectElementSet({72, 73}, false);  // square (4, 4)
  host.App().SetFloatFlag(kStrengthFlag, 0.7f, false);

  EXPECT_TRUE(Run(14));

  ASSERT_EQ(log->requests.size(), 2u);
  const DeletePeerRequest& coons = log->requests[0];
  EXPECT_EQ(coons.taskId, kSmoothTask);
  EXPECT_EQ(coons.opCode, 3);
  EXPECT_EQ(coons.smoothedQuantity, 0);
  EXPECT_EQ(coons.positionMethod, 3);
  EXPECT_EQ(coons.iterations, 3);
  EXPECT_FALSE(coons.weighted);
  EXPECT_FLOAT_EQ(coons.strength, 1.0f);
  EXPECT_EQ(coons.liveFaces, 128) << "the square is filled again";
  EXPECT_GT(coons.selectedFaces, 2) << "the patch grown by a ring";
  EXPECT_LT(coons.selectedFaces, 128);

  const DeletePeerRequest& laplacian = log->requests[1];
  EXPECT_EQ(laplacian.taskId, kSmoothTask);
  EXPECT_EQ(laplacian.opCode, 3);
  EXPECT_EQ(laplacian.smoothedQuantity, 0);
  EXPECT_EQ(laplacian.positionMethod, 0);
  EXPECT_EQ(laplacian.iterations, 1);
  EXPECT_FLOAT_EQ(laplacian.strength, 0.5f);
  EXPECT_EQ(laplacian.selectedFaces, coons.selectedFaces);

  EXPECT_FLOAT_EQ(host.App().GetFloatFlag(kStrengthFlag), 0.7f) << "the user's strength comes back";
  EXPECT_EQ(grid->GetTriSet()->GetNumSelectedElements(), 0);
  EXPECT_TRUE(Sound(grid));
}

TEST_F(DeleteMeshLoggedSmoothingTest, ReplacingNothingStillRunsTheSmoothingSteps)
{
  twTriMesh* grid = AddGrid(host, 1, 2);
  EXPECT_TRUE(Run(14));
  ASSERT_EQ(log->requests.size(), 2u);
  EXPECT_EQ(log->requests[0].selectedHoles, 0) << "no vertex was marked";
  EXPECT_EQ(log->requests[0].selectedFaces, 0);
  EXPECT_EQ(LiveFaces(grid), 8);
  EXPECT_TRUE(Sound(grid));
}

// A peer that throws ends the run with false; the user's smoothing
// strength comes back and the meshes left empty still go.
TEST_F(DeleteMeshLoggedSmoothingTest, APeerThatThrowsEndsTheRunCleanly)
{
  twTriMesh* grid = AddGrid(host, 1, 3);
  twTriMesh* emptied = host.AddCube(2);
  for (int v = 0; v < 8; ++v)
    emptied->GetPointSetSlot(0)->DeleteElement(v);
  grid->GetTriSet()->SelectElementSet({8, 9}, false);
  host.App().SetFloatFlag(kStrengthFlag, 0.7f, false);
  log->throwingTask = kSmoothTask;

  EXPECT_FALSE(Run(14));
  log->throwingTask = 0;
  ASSERT_EQ(log->requests.size(), 1u) << "the run stopped at the first smoothing";
  EXPECT_FLOAT_EQ(host.App().GetFloatFlag(kStrengthFlag), 0.7f);
  EXPECT_EQ(Indices(*host.Meshes()), std::vector<int>{1});
  EXPECT_EQ(LiveFaces(grid), 18) << "the hole fill closed the square before the smoothing threw";
  EXPECT_TRUE(Sound(grid));
}

}  // namespace
