// The subdivision commands on the real kernel with the real twAdvMesh:
// libtwTaskApi.so and libtwAppCore.so as a host links them, over a scratch
// plug-in root with twBasic, twKernel, the STL reader, twMesh (its mesh
// selection tool current, and the copy task the whole-mesh subdivision
// keeps its lower level with), twMeshSelection and twAdvMesh.  The slab's
// two triangles share one edge, (5, 5, 5)-(15, 9, 7); every result passes
// the topology checker.  ctest runs every test in a process of its own.

#include "KernelCommandTest.h"
#include "MeshTopologyChecker.h"
#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twEdgeKey.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskApi.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace SubdivideCommandsKernel {

constexpr int kMeshSelectionTool = 0x3000;

class SubdivideCommandsKernelTest : public KernelCommandTest {
protected:
  SubdivideCommandsKernelTest()
      : KernelCommandTest({{TW_BASIC_PLUGIN, "Plugins/twBasic.so"},
                           {TW_KERNEL_PLUGIN, "Plugins/twKernel.so"},
                           {TW_STL_PLUGIN, "FileIO/twStlFileIO.so"},
                           {TW_MESH_PLUGIN, "Plugins/twMesh.so"},
                           {TW_MESH_SELECTION_PLUGIN, "Plugins/twMeshSelection.so"},
                           {TW_ADV_MESH_PLUGIN, "Plugins/twAdvMesh.so"}},
                          160, 120)
  {
  }

  void SetUp() override
  {
    KernelCommandTest::SetUp();
    meshes_ = app_->GetDataBaseMgr()->GetSurfaceMgr();
    ASSERT_NE(meshes_, nullptr);
    ASSERT_NE(twApi_GetDefaultTaskData(0x2013), nullptr) << "twAdvMesh registers the subdivision";
    ASSERT_TRUE(twApi_SetTool(kMeshSelectionTool) == 1 || twApi_GetCurrentToolID() == kMeshSelectionTool);
    ASSERT_TRUE(ImportSlab());
    ASSERT_TRUE(meshes_->GetFirstObjectIndex(&slab_));
    mesh_ = meshes_->GetMesh(slab_);
    ASSERT_NE(mesh_, nullptr);
    ASSERT_EQ(mesh_->GetTriSet()->GetNumLiveElements(), 2);
  }

  // The commands hand the run to the worker: pumps until the outcome shows
  // (the worker may take the run after a first look found it idle), then
  // until the run has ended.
  void PumpUntil(const std::function<bool()>& started)
  {
    // The kernel's objects are read only while no worker changes them.
    for (int turn = 0; turn < 100000; ++turn) {
      while (twApi_IsTaskComplete() != 1) {
      }
      if (started())
        break;
      twApi_OnTimer(0);
    }
    while (twApi_IsTaskComplete() != 1) {
    }
    twApi_OnTimer(0);
  }

  int MeshCount()
  {
    int count = 0, index = -1;
    for (bool more = meshes_->GetFirstObjectIndex(&index); more; more = meshes_->GetNextObjectIndex(&index))
      ++count;
    return count;
  }

  // The slab's shared edge, as the import numbered its ends.
  std::pair<int, int> SharedEdge()
  {
    twPointSet* vertices = mesh_->GetPointSetSlot(0);
    int a = -1, b = -1;
    for (int v = 0; v < vertices->GetNumElements(); ++v) {
      const twVec3f p = *vertices->GetPoint(v);
      if (p.x == 5 && p.y == 5)
        a = v;
      if (p.x == 15 && p.y == 9)
        b = v;
    }
    return {a, b};
  }

  twSurfaceMgr* meshes_ = nullptr;
  int slab_ = -1;
  twTriMesh* mesh_ = nullptr;
};

TEST_F(SubdivideCommandsKernelTest, SelectedMeshGetsARefinedHigherLevel)
{
  meshes_->SelectObject(slab_, false);
  ASSERT_TRUE(doSubdivideSelectedMesh());
  PumpUntil([&] { return MeshCount() == 2; });
  ASSERT_EQ(MeshCount(), 2);
  const int higher = mesh_->GetIntB();
  twTriMesh* refined = meshes_->GetMesh(higher);
  ASSERT_NE(refined, nullptr);
  EXPECT_FALSE(mesh_->IsVisible());
  EXPECT_EQ(refined->GetIntA(), slab_);
  // The boundary stays whole: only the shared edge gets a point.
  EXPECT_EQ(refined->GetTriSet()->GetNumLiveElements(), 4);
  EXPECT_TRUE(CheckTopology(*refined));
}

TEST_F(SubdivideCommandsKernelTest, SelectedFacesWithTheirBoundary)
{
  ASSERT_TRUE(doSetSubdivideBoundary(true));
  mesh_->GetTriSet()->SelectElement(0, false);
  mesh_->GetTriSet()->SelectElement(1, false);
  ASSERT_TRUE(doSubdivideSelectedFace());
  PumpUntil([&] { return mesh_->GetTriSet()->GetNumLiveElements() != 2; });
  EXPECT_EQ(mesh_->GetTriSet()->GetNumLiveElements(), 8);
  EXPECT_EQ(mesh_->GetTriSet()->GetNumSelectedElements(), 0);
  EXPECT_TRUE(CheckTopology(*mesh_));
}

TEST_F(SubdivideCommandsKernelTest, SelectedEdgeStoredLargerFirst)
{
  const auto [a, b] = SharedEdge();
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  mesh_->AddSelectedEdge(std::max(a, b), std::min(a, b));
  ASSERT_TRUE(doSubdivideSelectedEdge());
  PumpUntil([&] { return mesh_->GetTriSet()->GetNumLiveElements() != 2; });
  EXPECT_EQ(mesh_->GetTriSet()->GetNumLiveElements(), 4);
  EXPECT_TRUE(CheckTopology(*mesh_));
  std::set<twEdgeKey> selected;
  mesh_->GetSelectedEdges(selected);
  EXPECT_TRUE(selected.empty());
}

}  // namespace SubdivideCommandsKernel
