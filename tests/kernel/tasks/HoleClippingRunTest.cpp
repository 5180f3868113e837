// The bridging clip with the real hole bridge task behind it: a bowl whose
// rim is a hole of 16 sides (two corners pulled in, so the bridge has one
// clear place) is split and closed by the bridge, in the mesh manager's
// walk as the hole fill task runs it.

#include "MeshTopologyChecker.h"
#include "TaskHost.h"
#include "twAppImpl.h"
#include "twFillHoleByEarClippingAndBridgeFunc.h"
#include "twHole.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskData.h"
#include "twTaskDataMeshHoleBridge.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriMeshImpl.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using twTypeCode::kMeshes;
constexpr int kSelectedHoles = 29;

// Inner 16-gon of radius 1 (corners 2 and 10 at 0.3), outer ring of radius
// 3, closed below by a cone to (0, 0, -3).
twTriMesh* AddBowl(TaskHost& host, int index)
{
  constexpr int n = 16;
  twTriMesh* mesh = host.Meshes()->CreateMesh(index, kMeshes, nullptr, nullptr);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->CreateAttribute(27);
  for (const float radius : {1.0f, 3.0f})
    for (int i = 0; i < n; ++i) {
      const double angle = 2.0 * std::numbers::pi * i / n;
      const float r = radius == 1.0f && (i == 2 || i == 10) ? 0.3f : radius;
      vertices->SetPointXYZ(vertices->AddElement(), r * float(std::cos(angle)), r * float(std::sin(angle)), 0.0f);
    }
  const int apex = vertices->AddElement();
  vertices->SetPointXYZ(apex, 0.0f, 0.0f, -3.0f);
  twTriSet* faces = mesh->GetTriSet();
  faces->CreateAttribute(27);
  for (int i = 0; i < n; ++i) {
    const int next = (i + 1) % n;
    const int triples[3][3] = {{i, n + i, n + next}, {i, n + next, next}, {n + next, n + i, apex}};
    for (const auto& t : triples)
      faces->SetFaceVertices(faces->AddElement(), t);
  }
  mesh->BuildTopology(1, 0, 100);
  mesh->ResetBoundingBox();
  return mesh;
}

TEST(HoleClippingRunTest, ALongHoleIsBridgedAndClosedByTheBridgeTask)
{
  TaskHost host;
  ASSERT_TRUE(host.Started());
  twTaskData* probe = host.Tasks()->CreateTaskData(twTaskDataMeshHoleBridge::kTaskId);
  if (!probe)
    GTEST_SKIP() << "no hole bridge task registered";
  probe->AddRef();
  probe->Release();
  twTriMesh* mesh = AddBowl(host, 0);
  twTriSet* faces = mesh->GetTriSet();
  ASSERT_EQ(faces->GetNumHoles(), 1);
  int hole = -1;
  faces->GetFirstHoleId(&hole);
  ASSERT_EQ(faces->GetHole(hole)->vertices.size(), 16u);
  faces->SelectHole(hole);

  twFillHoleByEarClippingAndBridgeFunc bridging(90.0f, 165.0f, true, true, true);
  host.Meshes()->SetTraversalFilter(true, false, false);
  EXPECT_TRUE(host.Meshes()->ApplyHoleFunc(&bridging, kSelectedHoles, kMeshes, nullptr, 1));

  EXPECT_EQ(bridging.GetNumBridges(), 1);
  EXPECT_EQ(faces->GetHole(hole) ? faces->GetHole(hole)->vertices.size() : 0u, 0u)
      << "the long hole was split";
  // Both halves are short enough for the bridge's own clipping, which
  // closes them.
  EXPECT_EQ(faces->GetNumHoles(), 0);
  EXPECT_EQ(faces->GetNumSelectedHoles(), 0);
  auto* impl = dynamic_cast<twTriMeshImpl*>(mesh);
  ASSERT_NE(impl, nullptr);
  EXPECT_TRUE(CheckTopology(*impl));
}

}  // namespace
