// The database manager's steps over meshes, with the built twKernel module
// (point-set and mesh managers) found and registered by a real application
// object: the mesh boxes, compaction, the release of constrained meshes
// before a topology change, element numbers, clearing the scene, and the
// show and hide walks of the tree-update task.

#include "FileIOHost.h"
#include "twAppImpl.h"
#include "twDataBaseMgr.h"
#include "twDataBaseMgrImpl.h"
#include "twImportExportData.h"
#include "twMeshFunc.h"
#include "twModelFile.h"
#include "twObjectMgr.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataTreeUpdate.h"
#include "twTaskTreeUpdate.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"
#include "twXformf.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using twTypeCode::kMeshes;
using twTypeCode::kConstrainedMeshes;

// Starts a host for each test and keeps shortcuts to its application, database and managers. The
// raw pointers come from host_ and are not deleted here.
class DataBaseMgrMeshTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use these
    // pointers unchecked.
    ASSERT_TRUE(host_.Started());
    app_ = &host_.App();
    db_ = host_.Database();
    meshes_ = host_.Meshes();
    points_ = host_.Points();
    ASSERT_NE(meshes_, nullptr);
    ASSERT_NE(points_, nullptr);
    Drain();
  }

  // A unit cube under the index, topology built.
  twTriMesh* Cube(int index, int kind = kMeshes) { return host_.AddCube(index, kind); }

  // The lifecycle messages since the last look: code and object id.
  std::vector<std::pair<int, int>> Drain()
  {
    std::vector<std::pair<int, int>> out;
    twMsg msg;
    // The loop consumes messages of other kinds too, so anything that is not a lifecycle message
    // is lost here.
    while (app_->GetMsg(&msg))
      if (msg.msgClass == 1 && (msg.code == 0xA000 || msg.code == 0xA001))
        out.emplace_back(msg.code, msg.GetInt(1));
    return out;
  }

  FileIOHost host_;
  twAppImpl* app_ = nullptr;
  twDataBaseMgr* db_ = nullptr;
  twSurfaceMgr* meshes_ = nullptr;
  twPointMgr* points_ = nullptr;
};

TEST_F(DataBaseMgrMeshTest, TheKernelModuleOffersTheMeshManager)
{
  // The lookup returns the general manager type, and the cast checks that the object found really
  // has the mesh interface.
  EXPECT_EQ(meshes_, dynamic_cast<twSurfaceMgr*>(db_->GetObjectMgr(kMeshes)));
  EXPECT_STREQ(db_->GetObjectMgrName(kMeshes), L"Mesh");
  // Constrained meshes live in the same manager: their kind finds it too,
  // while the registry's walks still meet it once.
  EXPECT_EQ(meshes_, dynamic_cast<twSurfaceMgr*>(db_->GetObjectMgr(kConstrainedMeshes)));
}

TEST_F(DataBaseMgrMeshTest, WorldBoxOfMeshesTakesTheVisibleOnesWhereTheyAreShown)
{
  twTriMesh* shown = Cube(1);
  twXformf shift;
  // Element 12 is the shift along x: the cube from 0 to 1 is then shown from 10 to 11.
  shift.m[12] = 10.0f;
  shown->SetTransform(0, shift.m);
  twTriMesh* hidden = Cube(2);
  // Placed far to the other side, so that counting the hidden cube would pull the lower x to -50.
  shift.m[12] = -50.0f;
  hidden->SetTransform(0, shift.m);
  hidden->SetVisible(false, false);

  const twBox3f moved(twVec3f(10, 0, 0), twVec3f(11, 1, 1));
  EXPECT_EQ(db_->GetBoundingBoxEx(8, 0, 0, 0), moved);
  EXPECT_EQ(db_->GetBoundingBoxEx(8, 0x11000000, 1, 0), moved) << "type code and manager mode are not used";
  EXPECT_EQ(db_->GetBoundingBoxEx(0, kMeshes, 0, 0), moved);
  EXPECT_EQ(db_->GetBoundingBox(0, 0), moved) << "the vertex sets do not count as point clouds";

  hidden->SetVisible(true, false);
  // With both cubes visible the box spans from the left cube's lower x, -50, to the right cube's
  // upper x, 11.
  EXPECT_EQ(db_->GetBoundingBoxEx(8, 0, 0, 0), twBox3f(twVec3f(-50, 0, 0), twVec3f(11, 1, 1)));
  shown->SetVisible(false, false);
  hidden->SetVisible(false, false);
  EXPECT_EQ(db_->GetBoundingBoxEx(8, 0, 0, 0), twBox3f());
}

TEST_F(DataBaseMgrMeshTest, PackingCompactsHiddenAndUnselectableMeshesButNotConstrainedOnes)
{
  twTriMesh* hidden = Cube(1);
  hidden->SetVisible(false, false);
  twTriMesh* locked = Cube(2);
  locked->SetSelectable(false, false);
  twTriMesh* constrained = Cube(3, kConstrainedMeshes);
  // A cube has 12 triangles. Deleting one leaves its slot in place, so the element count drops to
  // 11 only where packing has run and stays 12 on the constrained mesh.
  for (twTriMesh* mesh : {hidden, locked, constrained})
    mesh->GetTriSet()->DeleteElement(4);
  // Switched on so that the test shows packing clears the filter itself and still reaches the
  // hidden and the unselectable mesh.
  meshes_->SetTraversalFilter(true, true, true);

  db_->PackMeshes(0);
  EXPECT_EQ(hidden->GetTriSet()->GetNumElements(), 11);
  EXPECT_EQ(locked->GetTriSet()->GetNumElements(), 11);
  EXPECT_EQ(constrained->GetTriSet()->GetNumElements(), 12);

  // The filter stays cleared for the walks that follow.
  class Count : public twMeshFunc {
  public:
    int meshes = 0;
    void Apply(int) override { ++meshes; }
  } count;
  // The walk asks for plain meshes only, so the expected 2 are exactly the hidden and the locked
  // one. A filter still in force would lower the count.
  meshes_->ApplyMeshFunc(&count, 0, kMeshes, nullptr, 1);
  EXPECT_EQ(count.meshes, 2);
}

TEST_F(DataBaseMgrMeshTest, TopologyPreparationDetachesTheConstrainedMeshesOnTheObject)
{
  Cube(4);
  Cube(5);
  twTriMesh* onFive = Cube(6, kConstrainedMeshes);
  twTriMesh* onFour = Cube(7, kConstrainedMeshes);
  // Ties every vertex of mesh 6 to mesh 5 and every vertex of mesh 7 to mesh 4, so that a change
  // to one object should concern just one of them.
  for (auto [mesh, on] : {std::pair{onFive, 5}, std::pair{onFour, 4}}) {
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    // The attribute is created before the loop below stores a value in it for each vertex.
    vertices->CreateAttribute(32);
    ConstrainedPoint p;
    p.kind = 1;
    p.meshId = on;
    for (int v = 0; v < vertices->GetNumElements(); ++v)
      vertices->SetAttr32Value(v, &p);
  }
  Drain();

  db_->PrepareTopologyChange(5);
  // Message ids combine the kind with the index. The mesh keeps index 6 and its object but changes
  // kind, so it is reported as leaving under the constrained code and then arriving under the
  // plain one.
  EXPECT_EQ(Drain(), (std::vector<std::pair<int, int>>{{0xA001, kConstrainedMeshes | 6}, {0xA000, kMeshes | 6}}));
  EXPECT_EQ(onFive->GetTypeCode(), static_cast<uint32_t>(kMeshes));
  EXPECT_EQ(onFour->GetTypeCode(), static_cast<uint32_t>(kConstrainedMeshes));

  // Here -1 stands for all objects. Mesh 6 is already plain and is not reported again, so only
  // mesh 7 appears.
  db_->PrepareTopologyChange(-1);
  EXPECT_EQ(Drain(), (std::vector<std::pair<int, int>>{{0xA001, kConstrainedMeshes | 7}, {0xA000, kMeshes | 7}}));
  EXPECT_EQ(onFour->GetTypeCode(), static_cast<uint32_t>(kMeshes));
}

TEST_F(DataBaseMgrMeshTest, ElementNumbersReachVerticesAndFaces)
{
  twTriMesh* mesh = Cube(1);
  // Numbers count live elements only. With slot 0 deleted, slot 1 gets 0 and slot 11 gets 10,
  // while the untouched vertices keep number and slot equal, 7 for the last.
  mesh->GetTriSet()->DeleteElement(0);
  db_->NumberAllElements();
  ASSERT_TRUE(mesh->GetTriSet()->HasAttribute(12));
  EXPECT_EQ(mesh->GetTriSet()->GetAttr12Value(11), 10u);
  ASSERT_TRUE(mesh->GetPointSetSlot(0)->HasAttribute(12));
  EXPECT_EQ(mesh->GetPointSetSlot(0)->GetAttr12Value(7), 7u);
  db_->ClearElementNumbers();
  EXPECT_FALSE(mesh->GetTriSet()->HasAttribute(12));
  EXPECT_FALSE(mesh->GetPointSetSlot(0)->HasAttribute(12));
}

TEST_F(DataBaseMgrMeshTest, ClearingTheSceneTakesTheMeshesBeforeTheirVertexSets)
{
  Cube(1);
  Cube(2, kConstrainedMeshes);
  // Removes the constrained mesh beforehand. Its messages are drained, so the list checked below
  // holds only what Clear itself reports.
  meshes_->DeleteObject(2, true);
  Drain();
  db_->Clear();
  // One record, for the mesh. The vertex set goes with it and leaves no lifecycle message of its
  // own, though the point manager ends up empty as well.
  EXPECT_EQ(Drain(), (std::vector<std::pair<int, int>>{{0xA001, kMeshes | 1}}));
  EXPECT_EQ(meshes_->GetNumObjects(), 0);
  EXPECT_EQ(points_->GetNumObjects(), 0);
}

TEST_F(DataBaseMgrMeshTest, AMeshSceneComesBackFromItsModelFile)
{
  twTriMesh* cube = Cube(2);
  cube->GetTriSet()->DeleteElement(3);
  Cube(3, kConstrainedMeshes);
  const std::wstring path = (host_.Folder() / "scene.twf").wstring();
  // The manager list is reached through the implementation class, hence the cast. The same list
  // serves writing and reading.
  const auto& managers = static_cast<twDataBaseMgrImpl*>(db_)->ObjectMgrs();
  ASSERT_EQ(twModelFile::Write(app_, db_, managers, path, twModelFile::kTypeTWF, false),
            twModelFile::Status::Ok);
  EXPECT_FALSE(cube->GetTriSet()->HasAttribute(12)) << "the numbers are dropped after writing";
  // From here on cube must not be used. The meshes are looked up again by index after reading.
  db_->Clear();

  ASSERT_EQ(twModelFile::Read(app_, managers, path, twModelFile::kTypeTWF), twModelFile::Status::Ok);
  twTriMesh* plain = meshes_->GetMesh(2);
  twTriMesh* constrained = meshes_->GetMesh(3);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(constrained, nullptr);
  // Counts live elements: 12 triangles less the one deleted before writing. The deletion therefore
  // survives the trip through the file, and all 8 vertices are kept.
  EXPECT_EQ(plain->GetTriSet()->GetNumLiveElements(), 11);
  EXPECT_EQ(plain->GetPointSetSlot(0)->GetNumLiveElements(), 8);
  EXPECT_EQ(constrained->GetTypeCode(), static_cast<uint32_t>(kConstrainedMeshes));
  EXPECT_EQ(points_->GetNumObjects(), 2) << "the vertex sets, no point cloud";
}

TEST_F(DataBaseMgrMeshTest, SavedAndLoadedThroughTheApplicationAndImportedIntoAnotherUnit)
{
  app_->SetLongFlag(0x26000, 3, false);  // millimetres
  twTriMesh* cube = Cube(2);
  cube->GetTriSet()->DeleteElement(5);
  const std::wstring path = (host_.Folder() / "cube.twf").wstring();
  ASSERT_TRUE(app_->SaveUnicodeFile(path.c_str()));
  // Empties the scene, so the mesh found at index 2 later can only have come from the file.
  db_->Clear();
  ASSERT_TRUE(app_->LoadUnicodeFile(path.c_str()));
  app_->OnTimer(0);
  twTriMesh* loaded = meshes_->GetMesh(2);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetTriSet()->GetNumLiveElements(), 11);
  EXPECT_EQ(app_->GetLongFlag(0x26000), 3) << "opening takes the file's unit";
  twBox3f box;
  loaded->GetBoundingBox(box, 0);
  EXPECT_FLOAT_EQ(box.max.x, 1.0f) << "no scaling on open";

  // Merged into an inch scene, the millimetre cube shrinks by 25.4.
  db_->Clear();
  // Changes the scene's unit after the file was written in millimetres, so the import has two
  // different units to reconcile.
  app_->SetLongFlag(0x26000, 9, false);
  twImportExportData request;
  // The request holds its path in UTF-16 units, while a wide string on Linux has 32-bit
  // characters, so the path is converted and not copied directly.
  const std::u16string units = fs::path(path).u16string();
  std::copy(units.begin(), units.end(), request.path);
  ASSERT_TRUE(app_->ImportFile(&request, true));
  app_->OnTimer(0);
  // The test does not assume which index a merged mesh receives. The scene was cleared, so the
  // first one found is the imported cube.
  int index = -1;
  ASSERT_TRUE(meshes_->GetFirstObjectIndex(&index));
  twTriMesh* imported = meshes_->GetMesh(index);
  ASSERT_NE(imported, nullptr);
  imported->GetPointSetSlot(0)->ResetBoundingBox();
  imported->GetBoundingBox(box, 0);
  // The edge of 1 mm becomes 1 / 25.4, about 0.03937 inch. The tolerance allows for float
  // rounding.
  EXPECT_NEAR(box.max.x, 1.0 / 25.4, 1e-6);
  EXPECT_EQ(app_->GetLongFlag(0x26000), 9) << "a merge keeps the scene's unit";
}

TEST_F(DataBaseMgrMeshTest, TreeEditsShowAndHideTheMeshesWithFlag0)
{
  twTriMesh* plain = Cube(1);
  twTriMesh* unflagged = Cube(2);
  // Without flag 0 this mesh must be passed over by the edit, so it stays visible while the plain
  // one is hidden.
  unflagged->SetFlag0(false, false);
  twTriMesh* constrained = Cube(3, kConstrainedMeshes);
  twTaskDataTreeUpdate record;
  record.operation = 19;  // hide all meshes
  // The edit is applied by a direct call, so its effect can be checked on the next line without
  // waiting for a task.
  EXPECT_TRUE(twTaskTreeUpdate::ApplyEdit(app_, &record));
  EXPECT_FALSE(plain->IsVisible());
  EXPECT_TRUE(unflagged->IsVisible());
  EXPECT_TRUE(constrained->IsVisible()) << "the walk is over plain meshes";

  record.operation = 12;  // show all meshes
  // The same record is used again with only the operation changed, and it undoes the hiding.
  EXPECT_TRUE(twTaskTreeUpdate::ApplyEdit(app_, &record));
  EXPECT_TRUE(plain->IsVisible());
}

}  // namespace
