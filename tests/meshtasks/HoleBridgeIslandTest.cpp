// The hole bridge's zip to an island when the island is a mesh of its own:
// with twMesh's copy task present, the island mesh and the mesh around it
// become one mesh before the gap between them is zipped.

#include "MeshTaskHost.h"
#include "TaskMeshChecks.h"
#include "twHole.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataMeshHoleBridge.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

constexpr int kBridgeTask = 0x2019;

bool Inside(int x, int y, int x0, int y0, int x1, int y1) { return x >= x0 && x < x1 && y >= y0 && y < y1; }

// The cells of a 10 x 10 grid that `keep` names, two triangles each.
MeshShape Cells(const std::function<bool(int, int)>& keep)
{
  MeshShape shape = MeshShapes::Grid(10);
  shape.faces.clear();
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      if (!keep(x, y))
        continue;
      const int a = y * 11 + x, b = a + 1, c = a + 11, d = c + 1;
      shape.faces.push_back({a, b, d});
      shape.faces.push_back({a, d, c});
    }
  return shape;
}

// Selects the hole whose rim passes through the grid point (x, y).
void SelectHoleAt(twTriMesh* mesh, float x, float y)
{
  twTriSet* faces = mesh->GetTriSet();
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  int hole = -1;
  for (faces->GetFirstHoleId(&hole); hole != faces->GetHoleEndId(); faces->GetNextHoleId(&hole))
    for (const int v : faces->GetHole(hole)->vertices)
      if (vertices->GetPoint(v)->x == x && vertices->GetPoint(v)->y == y)
        faces->SelectHole(hole);
}

int UsedFaceCount(twTriMesh* mesh)
{
  int live = 0;
  twTriSet* faces = mesh->GetTriSet();
  for (int f = 0; f < faces->GetNumElements(); ++f)
    live += faces->IsElementUsed(f) ? 1 : 0;
  return live;
}

TEST(HoleBridgeIsland, AnIslandMeshIsMergedIntoTheMeshAroundItAndTheGapZipped)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  // Mesh 1: a frame with a hole from 2 to 8; mesh 2: an island from 3 to 7
  // inside it.  Unused grid vertices go with the topology build.
  twTriMesh* outer = host.AddMesh(1, Cells([](int x, int y) { return !Inside(x, y, 2, 2, 8, 8); }), false);
  twTriMesh* island = host.AddMesh(2, Cells([](int x, int y) { return Inside(x, y, 3, 3, 7, 7); }), false);
  ASSERT_NE(outer, nullptr);
  ASSERT_NE(island, nullptr);
  const int faces = UsedFaceCount(outer) + UsedFaceCount(island);
  SelectHoleAt(outer, 2, 2);
  SelectHoleAt(island, 3, 3);

  twTaskData* data = host.NewRecord(kBridgeTask);
  auto* record = dynamic_cast<twTaskDataMeshHoleBridge*>(data);
  ASSERT_NE(record, nullptr);
  record->opCode = 0;
  record->gapMode = 0;
  EXPECT_TRUE(host.Run(kBridgeTask, record));
  data->Release();

  // The first listed mesh is appended to the second and deleted.
  EXPECT_EQ(host.Meshes()->GetMesh(1), nullptr);
  twTriMesh* merged = host.Meshes()->GetMesh(2);
  ASSERT_NE(merged, nullptr);
  EXPECT_TRUE(Sound(merged));
  // The band between the island's 16 sides and the frame's 24 inner sides
  // is zipped: 40 new faces, and the frame's outer rim is the only hole left.
  EXPECT_EQ(UsedFaceCount(merged), faces + 40);
  EXPECT_EQ(merged->GetTriSet()->GetNumHoles(), 1);
}

}  // namespace
