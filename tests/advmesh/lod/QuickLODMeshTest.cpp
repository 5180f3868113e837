// The quick level-of-detail pipeline (0x7A000) through the task manager on
// the real modules: what it refuses, how it leaves the input when a step
// fails, and the chain and patch surfaces it builds.

#include "LODHost.h"
#include "MeshTaskShapes.h"
#include "MeshTopologyChecker.h"
#include "twAppImpl.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataQuickSurface.h"
#include "twTriMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace QuickLOD {

constexpr int kQuick = 0x7A000;
constexpr int kAux = 28;
constexpr int kRelaxWeight = 0x44000;

// A closed, scan-like surface: a sphere with broad bumps and a fine,
// repeatable roughness, 2 x segments x (rings - 1) faces.
MeshShape ScanLike(int rings, int segments)
{
  MeshShape shape = MeshTaskShapes::Sphere(1.0f, rings, segments);
  unsigned state = 12345u;
  for (twVec3f& p : shape.points) {
    state = state * 1664525u + 1013904223u;
    const float rough = (float(state >> 8) / float(1u << 24) - 0.5f) * 0.004f;
    const float bump = 0.03f * std::sin(5.0f * p.x) * std::cos(4.0f * p.y) + 0.02f * std::sin(3.0f * p.z);
    p = p * (1.0f + bump + rough);
  }
  return shape;
}

bool HasAux(twTriMesh* mesh) { return mesh->GetPointSetSlot(0)->HasAttribute(kAux); }

class QuickLODMesh : public ::testing::Test {
protected:
  bool Quick(LODHost& host, int op, std::string* printed, int numLevels = 5)
  {
    return host.RunWith<twTaskDataQuickSurface>(
        kQuick,
        [&](twTaskDataQuickSurface& r) {
          r.opCode = op;
          r.numLevels = numLevels;
        },
        printed);
  }
};

TEST_F(QuickLODMesh, TwoVisibleMeshesStopAtTheFirstStep)
{
  for (const int op : {0, 1, 2}) {
    SCOPED_TRACE(op);
    LODHost host;
    ASSERT_TRUE(host.Started());
    twTriMesh* a = host.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 8, 16));
    twTriMesh* b = host.AddMesh(2, MeshTaskShapes::Sphere(0.5f, 8, 16), false);
    const auto before = MeshTaskHost::Positions(a);
    std::string printed;
    EXPECT_FALSE(Quick(host, op, &printed));
    EXPECT_EQ(printed, "step 0: Select all meshes\n");
    EXPECT_EQ(MeshTaskHost::MeshIndices(host.Meshes()), (std::set<int>{1, 2}));
    EXPECT_EQ(MeshTaskHost::Positions(a), before);
    EXPECT_FALSE(HasAux(a));
    EXPECT_FALSE(HasAux(b));
  }
}

TEST_F(QuickLODMesh, LevelsAndPatchesNeedALevelAndPatchesAManager)
{
  LODHost host;
  ASSERT_TRUE(host.Started());
  host.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 8, 16));
  std::string printed;
  for (const int op : {0, 1, 3, 4}) {
    EXPECT_FALSE(Quick(host, op, &printed, 0)) << op;
    EXPECT_EQ(printed, "") << op;
  }
  EXPECT_FALSE(Quick(host, 4, &printed)) << "no composite-surface manager";
  EXPECT_FALSE(Quick(host, 9, &printed)) << "no such operation";
  EXPECT_EQ(printed, "");

  LODHost withSurfaces(LODHost::Peers{true, false});
  ASSERT_TRUE(withSurfaces.Started());
  ASSERT_NE(withSurfaces.Surfaces(), nullptr);
  EXPECT_TRUE(Quick(withSurfaces, 4, &printed)) << "nothing selected: an empty run";
  EXPECT_EQ(withSurfaces.Surfaces()->clears, 1);
  EXPECT_TRUE(withSurfaces.Surfaces()->surfaces.empty());
}

// The morphing stand-in makes no control mesh: the run stops after the
// input was smoothed, copied and decimated.
TEST_F(QuickLODMesh, AFailureAfterSmoothingPutsTheInputBack)
{
  for (const int op : {0, 1, 2}) {
    SCOPED_TRACE(op);
    LODHost host(LODHost::Peers{false, true});
    ASSERT_TRUE(host.Started());
    twTriMesh* input = host.AddMesh(1, ScanLike(24, 48));
    const auto before = MeshTaskHost::Positions(input);
    host.App().SetFloatFlag(kRelaxWeight, 0.25f, false);
    std::string printed;
    EXPECT_FALSE(Quick(host, op, &printed));
    EXPECT_EQ(host.MorphStandInRuns(), 1);
    EXPECT_NE(printed.find("step 2: Smooth mesh 10 loops\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("step 5b: Decimate mesh to create proxy mesh with 400 triangles\n"), std::string::npos);
    EXPECT_NE(printed.find("step 8d: Delete proxy mesh\n"), std::string::npos);
    EXPECT_TRUE(printed.ends_with("step 9a: Selecte proxy cmesh\n")) << printed;
    EXPECT_EQ(MeshTaskHost::MeshIndices(host.Meshes()), std::set<int>{1}) << "the proxy went";
    EXPECT_EQ(MeshTaskHost::Positions(input), before) << "bit for bit";
    EXPECT_FALSE(HasAux(input));
    EXPECT_EQ(host.App().GetFloatFlag(kRelaxWeight), 0.25f);
    EXPECT_TRUE(CheckTopology(*input));
  }
}

}  // namespace QuickLOD
