// The texture-coordinate commands on the real kernel with the real
// advanced-mesh and analytic-surface modules: each command fills the
// default record of task 0x2029 and reaches the task, which leaves its
// mark on the selected mesh or on the display flags.
#include "KernelCommandTest.h"

#include "twDataBaseMgr.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskApi.h"
#include "twTaskDataMeshTextureCoordinateEditor.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <cstdio>
#include <functional>
#include <string>

namespace TextureCommandsKernelTestDetail {

// The first is a boolean flag, the other two are long flags, so they are read and written through
// different calls. ResetFlags puts all three to known values and Flags compares them.
constexpr int kShown = 0x10149, kDisplay = 0x20071, kKind = 0x20072;
constexpr int kMeshSelectionTool = 0x3000;

// A 2 x 2 grid of quads over a bump, as STL: facet 2k and 2k + 1 form quad
// k, their shared diagonal edge 2 -> 0 of both.
std::string GridStl()
{
  // Only the middle grid point (1, 1) is raised, to 0.5; the eight points around it lie at 0.
  auto z = [](int i, int j) { return (i == 1 && j == 1) ? 0.5 : 0.0; };
  std::string text = "solid grid\n";
  char line[160];
  // Corners come as pairs of grid indices, and z supplies the height, so a point shared by several
  // facets is printed with the same text each time.
  auto facet = [&](int ai, int aj, int bi, int bj, int ci, int cj) {
    text += "facet normal 0 0 1\nouter loop\n";
    for (const auto [i, j] : {std::pair{ai, aj}, std::pair{bi, bj}, std::pair{ci, cj}}) {
      std::snprintf(line, sizeof line, "vertex %d %d %g\n", i, j, z(i, j));
      text += line;
    }
    text += "endloop\nendfacet\n";
  };
  // With j outside and i inside, quad k is 2 * j + i. For i = 1, j = 0 that is quad 1: facets 2
  // and 3, on (1,0) (2,0) (2,1) and (2,1) (1,1) (1,0), both counterclockwise seen from above.
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      facet(i, j, i + 1, j, i + 1, j + 1);
      facet(i + 1, j + 1, i, j + 1, i, j);
    }
  return text + "endsolid grid\n";
}

}  // namespace TextureCommandsKernelTestDetail

using namespace TextureCommandsKernelTestDetail;

class TextureCommandsKernelTest : public KernelCommandTest {
protected:
  TextureCommandsKernelTest()
      : KernelCommandTest({{TW_BASIC_PLUGIN, "Plugins/twBasic.so"},
                           {TW_KERNEL_PLUGIN, "Plugins/twKernel.so"},
                           {TW_STL_PLUGIN, "FileIO/twStlFileIO.so"},
                           {TW_ANALYTIC_PLUGIN, "Plugins/twAnalyticSurfaceMgr.so"},
                           {TW_MESH_PLUGIN, "Plugins/twMesh.so"},
                           {TW_ADV_MESH_PLUGIN, "Plugins/twAdvMesh.so"}},
                          160, 120)
  {
  }

  void SetUp() override
  {
    KernelCommandTest::SetUp();
    meshes_ = app_->GetDataBaseMgr()->GetSurfaceMgr();
    ASSERT_NE(meshes_, nullptr);
    ASSERT_TRUE(ImportText("grid.stl", GridStl()));
    int index = -1;
    // The grid is the only file this fixture imports, so the first index found is taken as its
    // mesh. It is then selected, because the commands take no mesh argument.
    ASSERT_TRUE(meshes_->GetFirstObjectIndex(&index));
    meshes_->SelectObject(index, false);
    mesh_ = meshes_->GetMesh(index);
    ASSERT_NE(mesh_, nullptr);
    twTriSet* faces = mesh_->GetTriSet();
    // Four quads of two facets each. The pairing below and the row that selects facets 0 to 7 both
    // rely on this count and on the order in GridStl.
    ASSERT_EQ(faces->GetNumLiveElements(), 8);
    // STL stores triangles only, so the quads have to be declared by hand: facets 0 and 1, 2 and
    // 3, 4 and 5, 6 and 7.
    for (int k = 0; k < 4; ++k)
      faces->SetQuadPartners(2 * k, 2 * k + 1);
    // The current tool hands every request on with its own object kind as
    // the record's target: meshes, with the mesh selection tool current.
    ASSERT_TRUE(twApi_SetTool(kMeshSelectionTool) == 1 || twApi_GetCurrentToolID() == kMeshSelectionTool);
    // The cast gives null both when the task has no default record and when the record is of
    // another class. The pointer is the kernel's own record, so the tests see a command's writes
    // directly.
    defaults_ = dynamic_cast<twTaskDataMeshTextureCoordinateEditor*>(twApi_GetDefaultTaskData(0x2029));
    ASSERT_NE(defaults_, nullptr) << "twAdvMesh registers the texture-coordinate task";
  }

  // The value 9 is one that no flag-setting row expects, so a 2, 5 or 0 found afterwards was
  // written during the row, and a 9 means the flag was left alone.
  void ResetFlags()
  {
    app_->SetBooleanFlag(kShown, false, false);
    twApi_SetLongFlag(kDisplay, 9);
    twApi_SetLongFlag(kKind, 9);
  }

  bool Flags(bool shown, int display, int kind)
  {
    return (twApi_GetBooleanFlag(kShown) != 0) == shown && twApi_GetLongFlag(kDisplay) == display &&
           twApi_GetLongFlag(kKind) == kind;
  }

  // Asked of the mesh on each call instead of being kept, so a check looks at the set the mesh
  // holds after the command.
  twPointSet* Vertices() { return mesh_->GetPointSetSlot(0); }

  twSurfaceMgr* meshes_ = nullptr;
  twTriMesh* mesh_ = nullptr;
  twTaskDataMeshTextureCoordinateEditor* defaults_ = nullptr;
};

TEST_F(TextureCommandsKernelTest, SettingCommandsFillTheDefaultRecord)
{
  // Setting 0 first gives the refused call below a known value to leave in place.
  EXPECT_TRUE(doSetTextureProjectionAxis(0));
  EXPECT_EQ(defaults_->projectionAxis, 0);
  EXPECT_FALSE(doSetTextureProjectionAxis(7));
  EXPECT_EQ(defaults_->projectionAxis, 0) << "an axis outside x, y, z changes nothing";
  EXPECT_TRUE(doSetTextureSeamRotationAngle(90.0f));
  EXPECT_EQ(defaults_->seamRotationAngle, 90.0f);
  EXPECT_TRUE(doSetTextureSeamOverlapAngle(36.0f));
  EXPECT_EQ(defaults_->seamOverlapAngle, 36.0f);
}

// One row per requesting command: what the task leaves behind shows that
// the request reached it.
TEST_F(TextureCommandsKernelTest, EveryRequestReachesTheTask)
{
  // The loop runs before, command and check in that order. The command is a plain function
  // pointer, so only commands without arguments fit here.
  struct Row {
    const char* name;
    std::function<void()> before;
    bool (*command)();
    std::function<void()> check;
  };
  auto nothing = [] {};
  // The rows share one mesh and build on each other, so their order matters. The spherical row
  // creates attribute 474, which the cylindrical row removes first to prove its own work; the quad
  // layout row creates the extra point set B that the visible delete then has to remove.
  const std::vector<Row> rows = {
      {"doCreateTextureUVOnSelectedMeshSphericalProjection", nothing,
       doCreateTextureUVOnSelectedMeshSphericalProjection,
       [&] {
         EXPECT_TRUE(Vertices()->HasAttribute(474));
         EXPECT_EQ(Vertices()->GetLayerValue(474), 1);
         EXPECT_TRUE(Flags(true, 2, 5));
       }},
      {"doCreateTextureUVOnSelectedMeshCylindericalProjection", [&] { Vertices()->DeleteAttribute(474); },
       doCreateTextureUVOnSelectedMeshCylindericalProjection,
       [&] {
         EXPECT_TRUE(Vertices()->HasAttribute(474));
         EXPECT_TRUE(Flags(true, 2, 5));
       }},
      {"doDeleteAllTextureUVOnSelectedMesh", [] { twApi_SetLongFlag(kKind, 5); }, doDeleteAllTextureUVOnSelectedMesh,
       [&] { EXPECT_FALSE(Vertices()->HasAttribute(474)); }},
      {"doSetQuadRectangularMeshUVLayout",
       [&] {
         for (int f = 0; f < 8; ++f)
           mesh_->GetTriSet()->SelectElement(f, false);
       },
       doSetQuadRectangularMeshUVLayout,
       [&] {
         // A failed ASSERT leaves only this lambda: it keeps the next line from using a null
         // pointer, while the loop goes on to the next row.
         ASSERT_NE(mesh_->GetExtraPointSetB(), nullptr);
         EXPECT_EQ(mesh_->GetExtraPointSetB()->GetNumElements(), 9) << "one point per grid vertex";
         EXPECT_TRUE(Flags(true, 2, 0));
       }},
      {"doDeleteVisibleTextureUVOnSelectedMesh", [] { twApi_SetLongFlag(kKind, 3); },
       doDeleteVisibleTextureUVOnSelectedMesh,
       [&] {
         EXPECT_EQ(mesh_->GetExtraPointSetB(), nullptr);
         EXPECT_FALSE(mesh_->GetTriSet()->HasAttribute(41));
       }},
      {"doCopyPerFaceUVFromInputToOutput",
       [&] {
         // Builds the input by hand: a point set attached as extra set A, and attribute 40 on the
         // facets.
         twPointMgr* points = app_->GetDataBaseMgr()->GetPointMgr();
         const int index = points->GetNewObjectIndex();
         twPointSet* setA = points->CreatePointSet({index, 0x12000000, nullptr, nullptr});
         setA->CreateAttribute(352);
         // Three points, unlike the nine of the layout row, so a count of 3 in set B shows that
         // the copy came from this input.
         setA->SetNumElements(3);
         mesh_->SetExtraPointSetA(index);
         mesh_->GetTriSet()->CreateAttribute(40);
       },
       doCopyPerFaceUVFromInputToOutput,
       [&] {
         ASSERT_NE(mesh_->GetExtraPointSetB(), nullptr);
         EXPECT_EQ(mesh_->GetExtraPointSetB()->GetNumElements(), 3);
         EXPECT_TRUE(mesh_->GetTriSet()->HasAttribute(41));
         EXPECT_TRUE(Flags(true, 2, 0));
       }},
      {"doFinalizeUVOnSelectedMesh", nothing, doFinalizeUVOnSelectedMesh, [&] { EXPECT_TRUE(Flags(false, 2, 0)); }},
      {"doSetQuadRectangularCMeshUVLayout", nothing, doSetQuadRectangularCMeshUVLayout,
       [&] { EXPECT_TRUE(Flags(true, 2, 0)); }},
      {"doCopyPerFaceUVFromBaseToCMesh", nothing, doCopyPerFaceUVFromBaseToCMesh,
       [&] { EXPECT_TRUE(Flags(true, 2, 0)); }},
      {"doCopyCMeshUVFromConstrainer", nothing, doCopyCMeshUVFromConstrainer,
       [&] { EXPECT_EQ(defaults_->opCode, 4); }},
      {"doUpdateAllVisibleCMeshUV", nothing, doUpdateAllVisibleCMeshUV,
       [&] {
         // With no flag to look at, the evidence for this row is what the command left in the
         // default record.
         EXPECT_EQ(defaults_->opCode, 22);
         EXPECT_EQ(defaults_->faceSelector, 0);
         EXPECT_TRUE(Flags(false, 9, 9)) << "mode 22 sets no flags";
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The reset must come before row.before, since two rows set kKind there, to 5 and to 3, and a
    // later reset would put it back to 9.
    ResetFlags();
    row.before();
    EXPECT_TRUE(row.command());
    row.check();
  }
}
