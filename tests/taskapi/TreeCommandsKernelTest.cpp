// The object tree, primitive fitting, composite-surface and scan-file merge
// commands on the real kernel: libtwTaskApi.so and libtwAppCore.so as a
// host links them, over a scratch plug-in root with the real twBasic,
// twKernel and the STL and point-cloud readers, one offscreen view, a mesh
// and a point cloud imported from files.  The tree commands reach the
// kernel's own tree task; the others address tasks no module of this
// system registers.  ctest runs every test in a process of its own.

#include "ApiHost.h"
#include "KernelCommandTest.h"
#include "KernelUntouched.h"
#include "twApi.h"
#include "twApp.h"
#include "twBasicObject.h"
#include "twDataBaseMgr.h"
#include "twPointMgr.h"
#include "twSurfaceMgr.h"
#include "twTaskApi.h"
#include "twTaskDataTreeUpdate.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using twTypeCode::kMeshes;
using twTypeCode::kPointSets;

// A record's bytes, to see that a command left it alone.
template <class Record>
std::vector<unsigned char> Bytes(const Record* record)
{
  std::vector<unsigned char> bytes(sizeof(Record));
  std::memcpy(bytes.data(), static_cast<const void*>(record), bytes.size());
  return bytes;
}

class TreeCommandsKernelTest : public KernelCommandTest {
protected:
  TreeCommandsKernelTest()
      : KernelCommandTest({{TW_BASIC_PLUGIN, "Plugins/twBasic.so"},
                           {TW_KERNEL_PLUGIN, "Plugins/twKernel.so"},
                           {TW_STL_PLUGIN, "FileIO/twStlFileIO.so"},
                           {TW_POINTCLOUD_PLUGIN, "FileIO/twPointCloudFileIO.so"}},
                          160, 120)
  {
  }

  void SetUp() override
  {
    KernelCommandTest::SetUp();
    twDataBaseMgr* database = app_->GetDataBaseMgr();
    ASSERT_NE(database, nullptr);
    meshes_ = database->GetSurfaceMgr();
    points_ = database->GetPointMgr();
    ASSERT_NE(meshes_, nullptr);
    ASSERT_NE(points_, nullptr);

    // Two triangles, and four points.
    ASSERT_TRUE(ImportSlab());
    ASSERT_TRUE(ImportText("cloud.xyz", "0 0 0\n1 0 0\n0 1 0\n0 0 1\n"));

    int index = -1;
    ASSERT_TRUE(meshes_->GetFirstObjectIndex(&index));
    meshId_ = kMeshes | index;
    mesh_ = meshes_->GetObject(index);
    // The point manager also keeps the mesh's vertices, under the mesh's
    // type code: the cloud is the one point set of its own.
    for (bool more = points_->GetFirstObjectIndex(&index); more; more = points_->GetNextObjectIndex(&index))
      if (points_->GetObject(index)->GetTypeCode() == kPointSets) {
        cloudId_ = kPointSets | index;
        cloud_ = points_->GetObject(index);
      }
    ASSERT_NE(mesh_, nullptr);
    ASSERT_NE(cloud_, nullptr);
    tree_ = dynamic_cast<twTaskDataTreeUpdate*>(twApi_GetDefaultTaskData(6));
    ASSERT_NE(tree_, nullptr) << "the kernel registers its tree task";
  }

  twSurfaceMgr* meshes_ = nullptr;
  twPointMgr* points_ = nullptr;
  twBasicObject* mesh_ = nullptr;
  twBasicObject* cloud_ = nullptr;
  int meshId_ = 0;
  int cloudId_ = 0;
  twTaskDataTreeUpdate* tree_ = nullptr;
};

// UTF-8 names reach the objects decoded: "Scan é" is six characters, the
// last one U+00E9, not the two bytes of its encoding.
TEST_F(TreeCommandsKernelTest, NamesAndDescriptionsReachTheObjectsDecoded)
{
  for (const auto& [object, id] : {std::pair{mesh_, meshId_}, std::pair{cloud_, cloudId_}}) {
    SCOPED_TRACE(id == meshId_ ? "mesh" : "point cloud");
    ASSERT_TRUE(doSetObjectName(id, "Scan"));
    EXPECT_EQ(std::wstring(object->GetName()), L"Scan");
    ASSERT_TRUE(doSetObjectName(id, "Scan \xC3\xA9"));
    EXPECT_EQ(std::wstring(object->GetName()), L"Scan \u00E9");
    ASSERT_TRUE(doSetObjectDescription(id, "left \xC2\xBD"));
    EXPECT_EQ(std::wstring(object->GetAnnotation()), L"left \u00BD");
    EXPECT_EQ(std::wstring(object->GetName()), L"Scan \u00E9") << "the description leaves the name";
  }
  // A name longer than the field is refused: the object keeps its own.
  EXPECT_FALSE(doSetObjectName(meshId_, std::string(1024, 'n').c_str()));
  EXPECT_EQ(std::wstring(mesh_->GetName()), L"Scan \u00E9");
  // The longest name the record takes; the object keeps what its own name
  // holds (31 units, as model files store it).
  EXPECT_TRUE(doSetObjectName(meshId_, std::string(1023, 'n').c_str()));
  EXPECT_EQ(std::wstring(tree_->text), std::wstring(1023, L'n'));
  EXPECT_EQ(std::wstring(mesh_->GetName()), std::wstring(31, L'n'));
}

// Locking an object that is locked already is no error; hiding, showing
// and selecting act on the one object named.
TEST_F(TreeCommandsKernelTest, LockHideShowAndSelectOneObject)
{
  for (const auto& [object, id, manager] :
       {std::tuple{mesh_, meshId_, static_cast<twObjectMgr*>(meshes_)},
        std::tuple{cloud_, cloudId_, static_cast<twObjectMgr*>(points_)}}) {
    SCOPED_TRACE(id == meshId_ ? "mesh" : "point cloud");
    twBasicObject* other = object == mesh_ ? cloud_ : mesh_;
    const int index = id & 0x00FFFFFF;

    ASSERT_FALSE(object->IsLocked());
    EXPECT_TRUE(doSetObjectLock(id));
    EXPECT_TRUE(object->IsLocked());
    EXPECT_TRUE(doSetObjectLock(id));
    EXPECT_TRUE(object->IsLocked());
    EXPECT_FALSE(other->IsLocked());
    EXPECT_TRUE(doSetObjectUnlock(id));
    EXPECT_FALSE(object->IsLocked());

    ASSERT_TRUE(object->IsVisible());
    EXPECT_TRUE(doSetObjectInvisible(id));
    EXPECT_FALSE(object->IsVisible());
    EXPECT_TRUE(other->IsVisible());
    EXPECT_TRUE(doSetObjectVisible(id));
    EXPECT_TRUE(object->IsVisible());

    ASSERT_FALSE(manager->IsObjectSelected(index));
    EXPECT_TRUE(doSetObjectSelect(id));
    EXPECT_TRUE(manager->IsObjectSelected(index));
    EXPECT_TRUE(doSetObjectUnselect(id));
    EXPECT_FALSE(manager->IsObjectSelected(index));
  }
}

// Hiding and showing by kind; the kinds the tree task cannot walk answer
// false, ask nothing and leave the scene and the task's record alone.
TEST_F(TreeCommandsKernelTest, ShowAndHideAllByKind)
{
  EXPECT_TRUE(doSetHideAllMesh(false));
  EXPECT_FALSE(mesh_->IsVisible());
  EXPECT_TRUE(cloud_->IsVisible());
  EXPECT_TRUE(doSetHideAllPointCloud(true));
  EXPECT_FALSE(cloud_->IsVisible());
  EXPECT_TRUE(doSetShowAllMesh(true));
  EXPECT_TRUE(mesh_->IsVisible());
  EXPECT_FALSE(cloud_->IsVisible());
  EXPECT_TRUE(doSetShowAll(false));
  EXPECT_TRUE(mesh_->IsVisible());
  EXPECT_TRUE(cloud_->IsVisible());
  EXPECT_TRUE(doSetHideAll(true));
  EXPECT_FALSE(mesh_->IsVisible());
  EXPECT_FALSE(cloud_->IsVisible());
  EXPECT_TRUE(doSetShowAllPointCloud(false));
  EXPECT_TRUE(cloud_->IsVisible());
  EXPECT_FALSE(mesh_->IsVisible());

  const std::vector<unsigned char> record = Bytes(tree_);
  const std::vector<std::pair<const char*, std::function<bool(bool)>>> refused = {
      {"doSetShowAllPatch", doSetShowAllPatch},         {"doSetShowAllImage", doSetShowAllImage},
      {"doSetHideAllPatch", doSetHideAllPatch},         {"doSetShowAllPrimitive", doSetShowAllPrimitive},
      {"doSetHideAllPrimitive", doSetHideAllPrimitive}, {"doSetHideAllImage", doSetHideAllImage},
  };
  for (const auto& [name, call] : refused) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(call(true));
    EXPECT_FALSE(call(false));
  }
  EXPECT_EQ(Bytes(tree_), record);
  EXPECT_FALSE(mesh_->IsVisible());
  EXPECT_TRUE(cloud_->IsVisible());
}

// Fitting, composite surfaces and the scan-file merge: no module here
// registers their tasks (the merge also lacks mesh copy and
// triangulation), so each command answers false and changes nothing: not
// the kernel's records, not the flags, not the scene.  The merge would
// first show every object and select every mesh; it does neither.
TEST_F(TreeCommandsKernelTest, CommandsOfUnregisteredTasksAnswerFalseAndChangeNothing)
{
  for (const int task : {0x3000, 0x3003, 0x5F00, 0x2014, 0x1F03})
    ASSERT_EQ(twApi_GetDefaultTaskData(task), nullptr) << std::hex << task << " is registered: test the command";
  const std::vector<RefusedCommand> rows = {
      {"doFitSelectedCloudToPlane", doFitSelectedCloudToPlane},
      {"doFitSelectedPointToPlane", doFitSelectedPointToPlane},
      {"doFitSelectedMeshToPlane", doFitSelectedMeshToPlane},
      {"doFitSelectedFaceToPlane", doFitSelectedFaceToPlane},
      {"doFitSelectedMarkerToPlane", doFitSelectedMarkerToPlane},
      {"doFitSelectedCloudToSphere", doFitSelectedCloudToSphere},
      {"doFitSelectedPointToSphere", doFitSelectedPointToSphere},
      {"doFitSelectedMeshToSphere", doFitSelectedMeshToSphere},
      {"doFitSelectedFaceToSphere", doFitSelectedFaceToSphere},
      {"doFitSelectedMarkerToSphere", doFitSelectedMarkerToSphere},
      {"doFitSelectedCloudToCylinder", doFitSelectedCloudToCylinder},
      {"doFitSelectedPointToCylinder", doFitSelectedPointToCylinder},
      {"doFitSelectedMeshToCylinder", doFitSelectedMeshToCylinder},
      {"doFitSelectedFaceToCylinder", doFitSelectedFaceToCylinder},
      {"doFitSelectedMarkerToCylinder", doFitSelectedMarkerToCylinder},
      {"doSetCounterSinkNumLayers", [] { return doSetCounterSinkNumLayers(4); }},
      {"doSetCounterSinkSeedFillRings", [] { return doSetCounterSinkSeedFillRings(2); }},
      {"doFindCounterSinkTopPlane", doFindCounterSinkTopPlane},
      {"doFindCounterSinkBottomPlane", doFindCounterSinkBottomPlane},
      {"doFindCounterSinkLayerCircles", doFindCounterSinkLayerCircles},
      {"doFindCounterSinkConeCenterPoint", doFindCounterSinkConeCenterPoint},
      {"doFindCounterSinkCone", doFindCounterSinkCone},
      {"doFindCounterSink", doFindCounterSink},
      {"doSetCreateCompSurfCV_U", [] { return doSetCreateCompSurfCV_U(8); }},
      {"doSetCreateCompSurfCV_V", [] { return doSetCreateCompSurfCV_V(8); }},
      {"doSetCreateCompSurfDeg_U", [] { return doSetCreateCompSurfDeg_U(3); }},
      {"doSetCreateCompSurfDeg_V", [] { return doSetCreateCompSurfDeg_V(3); }},
      {"doFitVRDMesh", doFitVRDMesh},
      {"doMergeVRDScan", doMergeVRDScan},
  };

  ASSERT_TRUE(doSetObjectInvisible(meshId_));
  ASSERT_TRUE(doSetObjectName(cloudId_, "kept"));
  const std::vector<unsigned char> treeBefore = Bytes(tree_);
  ExpectRefusedAndNothingMoved(rows);
  EXPECT_EQ(Bytes(tree_), treeBefore);
  EXPECT_FALSE(mesh_->IsVisible()) << "nothing shown";
  EXPECT_FALSE(meshes_->IsObjectSelected(meshId_ & 0x00FFFFFF)) << "nothing selected";
  EXPECT_EQ(meshes_->GetNumObjects(), 1) << "nothing merged or triangulated";
  EXPECT_EQ(std::wstring(cloud_->GetName()), L"kept");
}

// Deleting from the tree goes through the kernel's own deletion tasks: the
// mesh and the cloud land in their managers' trash (boolean flag 0x10002
// is off) and come back from it.
TEST_F(TreeCommandsKernelTest, DeletingObjectsGoesThroughTheKernelsDeletionTasks)
{
  ASSERT_NE(twApi_GetDefaultTaskData(0x200B), nullptr);
  const int meshIndex = meshId_ & 0x00FFFFFF;
  const int cloudIndex = cloudId_ & 0x00FFFFFF;
  EXPECT_TRUE(doSetObjectDelete(meshId_));
  EXPECT_FALSE(meshes_->HasObject(meshIndex));
  EXPECT_TRUE(doSetObjectDelete(cloudId_));
  EXPECT_FALSE(points_->HasObject(cloudIndex));
  EXPECT_TRUE(meshes_->RestoreDeletedObjects());
  EXPECT_TRUE(meshes_->HasObject(meshIndex)) << "kept in the trash";
  EXPECT_TRUE(points_->RestoreDeletedObjects());
  EXPECT_TRUE(points_->HasObject(cloudIndex));
}

}  // namespace
