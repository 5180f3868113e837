// The quick level-of-detail commands on the real kernel: libtwTaskApi.so
// and libtwAppCore.so as a host links them, over a scratch plug-in root
// with twBasic, twKernel, the STL reader, twMesh and twAdvMesh, and the
// level-of-detail tests' composite-surface manager.  Each command reaches
// twAdvMesh's task 0x7A000 on the worker thread: the option commands edit
// its default record, and each run command shows its operation by the
// steps the pipeline prints and the answer it gives.  ctest runs every
// test in a process of its own, so each starts a fresh kernel.

#include "ApiHost.h"
#include "KernelCommandTest.h"
#include "LatticeSurfaceMgr.h"
#include "twApi.h"
#include "twDataBaseMgr.h"
#include "twSurfaceMgr.h"
#include "twTaskApi.h"
#include "twTaskDataQuickSurface.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kQuickTask = 0x7A000;

class QuickLODCommandsKernelTest : public KernelCommandTest {
protected:
  QuickLODCommandsKernelTest()
      : KernelCommandTest({{TW_BASIC_PLUGIN, "Plugins/twBasic.so"},
                           {TW_KERNEL_PLUGIN, "Plugins/twKernel.so"},
                           {TW_STL_PLUGIN, "FileIO/twStlFileIO.so"},
                           {TW_MESH_PLUGIN, "Plugins/twMesh.so"},
                           {TW_ADV_MESH_PLUGIN, "Plugins/twAdvMesh.so"},
                           {TW_LOD_SURFACES_PLUGIN, "Plugins/twLODTestSurfaces.so"}},
                          64, 64)
  {
  }

  LatticeSurfaceMgr* Surfaces()
  {
    void* module = dlopen((host_.root() / "Plugins/twLODTestSurfaces.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    auto* get = module ? reinterpret_cast<LatticeSurfaceMgr* (*)()>(dlsym(module, "LODTestSurfaces")) : nullptr;
    return get ? get() : nullptr;
  }
};

TEST_F(QuickLODCommandsKernelTest, OptionCommandsEditTheTasksDefaultRecord)
{
  // The record class lives in the module: read it by the task's id.
  auto* defaults = static_cast<twTaskDataQuickSurface*>(twApi_GetDefaultTaskData(kQuickTask));
  ASSERT_NE(defaults, nullptr);
  EXPECT_TRUE(doSetQLODResolution(150));
  EXPECT_TRUE(doSetQLODPrecision(3));
  EXPECT_TRUE(doSetQLODIniLoop(4));
  EXPECT_TRUE(doSetQLODLoop(2, 6));
  EXPECT_FALSE(doSetQLODLoop(10, 6));
  EXPECT_TRUE(doSetQLODFinalLoop1(2));
  EXPECT_TRUE(doSetQLODFinalLoop2(3));
  EXPECT_EQ(defaults->resolution, 150);
  EXPECT_EQ(defaults->numLevels, 5);
  EXPECT_EQ(defaults->iniLoop, 4);
  EXPECT_EQ(defaults->loop[2], 6);
  EXPECT_EQ(defaults->finalLoop1, 2);
  EXPECT_EQ(defaults->finalLoop2, 3);
}

// The run commands hand the request to the worker and answer at once; the
// steps a run prints, and the surface manager it clears, show which
// operation ran.  With no mesh, the three base-building operations stop at
// their first step; the patch operations clear the surface manager; the
// levels of a selected mesh that is no control mesh stop when no new level
// comes of the subdivision.
TEST_F(QuickLODCommandsKernelTest, RunCommandsReachTheirOperations)
{
  ASSERT_NE(Surfaces(), nullptr);
  struct Row {
    const char* name;
    std::function<bool()> command;
    std::string printed;
    int clears;
    bool withMesh;
  };
  const std::vector<Row> rows = {
      {"doCreateQuickLODBase", doCreateQuickLODBase, "step 0: Select all meshes\n", 0, false},
      {"doCreateQuickLOD", doCreateQuickLOD, "step 0: Select all meshes\n", 0, false},
      {"doCreatQuickNURBS", doCreatQuickNURBS, "step 0: Select all meshes\n", 1, false},
      {"doCreateSubDNURBS", doCreateSubDNURBS, "", 1, false},
      {"doCreateQuickSubD", doCreateQuickSubD,
       "step 9c: Select level 0 cmesh\nstep 10a: SubD level 1\nstep 10b: SubD level 1, selecte newly create cmesh\n", 0,
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.withMesh) {
      ASSERT_TRUE(ImportSlab());
      twSurfaceMgr* meshes = app_->GetDataBaseMgr()->GetSurfaceMgr();
      int slab = -1;
      ASSERT_TRUE(meshes->GetFirstObjectIndex(&slab));
      meshes->ClearSelection();
      meshes->SelectObject(slab, false);
    }
    const int clearsBefore = Surfaces()->clears;
    ::testing::internal::CaptureStdout();
    const bool requested = row.command();
    while (twApi_IsTaskComplete() != 1)
      std::this_thread::yield();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(twApi_OnTimer(-1), 1);
    EXPECT_TRUE(requested);
    EXPECT_EQ(printed, row.printed);
    EXPECT_EQ(Surfaces()->clears - clearsBefore, row.clears);
  }
}

}  // namespace
