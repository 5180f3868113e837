// The point-cloud and texture commands on the real kernel, as a host links
// libtwTaskApi.so and libtwAppCore.so, over a scratch plug-in root.  The
// clipping boxes come from the box widget's box, which the real
// analytic-surface module keeps; without that module there is no box and
// the commands leave the kernel's clip flags alone.  The selection and
// deletion of clouds are twKernel's tasks; no module of this system
// registers the other tasks of these families yet: each of their commands
// answers false and changes nothing.  ctest runs every test in a
// process of its own, so each starts a fresh kernel.

#include "ApiHost.h"
#include "KernelCommandTest.h"
#include "KernelUntouched.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApi.h"
#include "twApp.h"
#include "twBox.h"
#include "twDataBaseMgr.h"
#include "twImportExportData.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twTaskApi.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kSharedClipBox = 0x27008;
constexpr int kGlobalMin = 0x65004, kGlobalMax = 0x65005, kInputMin = 0x65006, kInputMax = 0x65007;
constexpr int kClipFlags[] = {kGlobalMin, kGlobalMax, kInputMin, kInputMax};

using Corner = std::array<float, 3>;

Corner Flag(int id) { return {twApi_GetVec3fFlag(id, 0), twApi_GetVec3fFlag(id, 1), twApi_GetVec3fFlag(id, 2)}; }

std::map<int, Corner> ClipFlags()
{
  std::map<int, Corner> flags;
  for (const int id : kClipFlags)
    flags[id] = Flag(id);
  return flags;
}

// Nothing is clipped until a command says otherwise.
const std::map<int, Corner> kNothingClipped = {{kGlobalMin, {-1e20f, -1e20f, -1e20f}},
                                               {kGlobalMax, {1e20f, 1e20f, 1e20f}},
                                               {kInputMin, {-1e20f, -1e20f, -1e20f}},
                                               {kInputMax, {1e20f, 1e20f, 1e20f}}};

twAnalyticSurfaceMgr* AnalyticMgr()
{
  twApp* app = twApi_GetApp(ApiHost::kAppType);
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  return database ? database->GetAnalyticSurfaceMgr() : nullptr;
}

class PointCloudKernelTest : public KernelCommandTest {
protected:
  explicit PointCloudKernelTest(bool withAnalyticModule) : KernelCommandTest(ModulesWith(withAnalyticModule), 160, 120)
  {
  }

  void SetUp() override
  {
    KernelCommandTest::SetUp();
    ASSERT_EQ(ClipFlags(), kNothingClipped);
  }

  static Modules ModulesWith(bool withAnalyticModule)
  {
    Modules modules = {{TW_BASIC_PLUGIN, "Plugins/twBasic.so"},
                       {TW_KERNEL_PLUGIN, "Plugins/twKernel.so"},
                       {TW_IMAGEMGR_PLUGIN, "Plugins/twImageMgr.so"},
                       {TW_POINTCLOUD_PLUGIN, "FileIO/twPointCloudFileIO.so"}};
    if (withAnalyticModule)
      modules.emplace_back(TW_ANALYTIC_PLUGIN, "Plugins/twAnalyticSurfaceMgr.so");
    return modules;
  }
};

class WithAnalyticSurfaces : public PointCloudKernelTest {
protected:
  WithAnalyticSurfaces() : PointCloudKernelTest(true) {}
};

class WithoutAnalyticSurfaces : public PointCloudKernelTest {
protected:
  WithoutAnalyticSurfaces() : PointCloudKernelTest(false) {}
};

// The box the box widget edits, stored in the analytic-surface manager
// under the id of the shared clip box flag, becomes the global clipping
// box and the importer's box, narrowed to float.  Until there is such a
// box, and for an id without one, the commands refuse and the flags keep
// what they had.
TEST_F(WithAnalyticSurfaces, TheClippingBoxesTakeTheBoxWidgetsBox)
{
  twAnalyticSurfaceMgr* analytic = AnalyticMgr();
  ASSERT_NE(analytic, nullptr);
  const int id = twApi_GetLongFlag(kSharedClipBox);
  ASSERT_FALSE(analytic->HasBox(id));
  EXPECT_FALSE(doSetGlobalClippingBox());
  EXPECT_FALSE(doSetInputClippingBox());
  EXPECT_EQ(ClipFlags(), kNothingClipped) << "no box: nothing clipped, rather than everything";
  EXPECT_FALSE(analytic->HasBox(id)) << "asking for the box does not make one";

  twBox3d box;
  box.min = {-1.25, 0.1, 2.0};
  box.max = {3.5, 4.75, 1e3};
  analytic->SetBox(id, box);
  ASSERT_TRUE(doSetGlobalClippingBox());
  std::map<int, Corner> expected = kNothingClipped;
  expected[kGlobalMin] = {-1.25f, static_cast<float>(0.1), 2.0f};
  expected[kGlobalMax] = {3.5f, 4.75f, 1000.0f};
  EXPECT_EQ(ClipFlags(), expected);
  ASSERT_TRUE(doSetInputClippingBox());
  expected[kInputMin] = expected[kGlobalMin];
  expected[kInputMax] = expected[kGlobalMax];
  EXPECT_EQ(ClipFlags(), expected);

  // One component of one corner of the importer's box.
  ASSERT_TRUE(doSetInputClippingBoxComponent(false, 1, 5.0f));
  expected[kInputMax] = {3.5f, 5.0f, 1000.0f};
  EXPECT_EQ(ClipFlags(), expected);
  ASSERT_TRUE(doSetInputClippingBoxComponent(true, 2, -8.0f));
  expected[kInputMin] = {-1.25f, static_cast<float>(0.1), -8.0f};
  EXPECT_EQ(ClipFlags(), expected);
  EXPECT_FALSE(doSetInputClippingBoxComponent(true, 3, 9.0f));
  EXPECT_FALSE(doSetInputClippingBoxComponent(false, -1, 9.0f));
  EXPECT_EQ(ClipFlags(), expected);

  // The flag names another box, which is not there.
  twApi_SetLongFlag(kSharedClipBox, id + 1);
  EXPECT_FALSE(doSetGlobalClippingBox());
  EXPECT_FALSE(doSetInputClippingBox());
  EXPECT_EQ(ClipFlags(), expected);
  // And back: the box is still there.
  twApi_SetLongFlag(kSharedClipBox, id);
  box.max.z = 20.0;
  analytic->SetBox(id, box);
  ASSERT_TRUE(doSetGlobalClippingBox());
  expected[kGlobalMax] = {3.5f, 4.75f, 20.0f};
  EXPECT_EQ(ClipFlags(), expected);
}

// What the operator meets: the box drawn with the box widget, made the
// importer's box, keeps the points inside it (its faces included) when an
// import asks for clipping.
TEST_F(WithAnalyticSurfaces, AnImportKeepsThePointsInsideTheBoxWidgetsBox)
{
  twAnalyticSurfaceMgr* analytic = AnalyticMgr();
  ASSERT_NE(analytic, nullptr);
  twBox3d box;
  box.min = {2.5, 0.0, 0.0};
  box.max = {5.0, 1.0, 1.0};
  analytic->SetBox(twApi_GetLongFlag(kSharedClipBox), box);
  ASSERT_TRUE(doSetInputClippingBox());

  const std::filesystem::path file = host_.root() / "line.xyz";
  {
    std::ofstream out(file);
    for (int x = 1; x <= 10; ++x)
      out << x << " 0.5 0.5\n";
  }
  twImportExportData* request = twApi_GetImportData();
  ASSERT_NE(request, nullptr);
  request->clipToBox = 1;
  ASSERT_TRUE(ApiHost::Import(file, false));

  twPointMgr* points = twApi_GetApp(ApiHost::kAppType)->GetDataBaseMgr()->GetPointMgr();
  ASSERT_NE(points, nullptr);
  std::vector<float> xs;
  int index = -1;
  for (bool more = points->GetFirstObjectIndex(&index); more; more = points->GetNextObjectIndex(&index)) {
    twPointSet* set = points->GetPointSet(index);
    ASSERT_NE(set, nullptr);
    for (int i = 0; i < set->GetNumElements(); ++i)
      if (set->IsElementUsed(i))
        xs.push_back(set->GetPoint(i)->x);
  }
  EXPECT_EQ(xs, (std::vector<float>{3, 4, 5}));
}

// Without the analytic-surface module the kernel has no manager to keep
// the box widget's box: both box commands refuse and the flags keep their
// defaults.  Editing one component needs no box.
TEST_F(WithoutAnalyticSurfaces, TheClippingBoxesStayAsTheyWere)
{
  ASSERT_EQ(AnalyticMgr(), nullptr);
  EXPECT_FALSE(doSetGlobalClippingBox());
  EXPECT_FALSE(doSetInputClippingBox());
  EXPECT_EQ(ClipFlags(), kNothingClipped);
  ASSERT_TRUE(doSetInputClippingBoxComponent(true, 0, 2.5f));
  std::map<int, Corner> expected = kNothingClipped;
  expected[kInputMin] = {2.5f, -1e20f, -1e20f};
  EXPECT_EQ(ClipFlags(), expected);
}

// The selection and deletion commands reach twKernel's tasks.
TEST_F(WithAnalyticSurfaces, SelectionAndDeletionCommandsReachTheKernelsTasks)
{
  twPointMgr* points = twApi_GetApp(ApiHost::kAppType)->GetDataBaseMgr()->GetPointMgr();
  ASSERT_NE(points, nullptr);
  twPointSet* cloud = points->CreatePointSet({1, 0x11000000, nullptr, nullptr});
  ASSERT_NE(cloud, nullptr);
  cloud->CreateAttribute(27);
  cloud->SetNumElements(5);
  for (int i = 0; i < 5; ++i)
    cloud->SetPointXYZ(i, float(i), 0.0f, 0.0f);
  cloud->MarkChanged();

  ASSERT_TRUE(doSkipPointSelectOnVisibleCloud());
  EXPECT_EQ(*cloud->GetSelectedElements(), (std::set<int>{0, 2, 4}));
  ASSERT_TRUE(doDeleteSelectedPoint());
  EXPECT_EQ(cloud->GetNumElements(), 2);
  ASSERT_TRUE(doSelectAllVisibleCloud());
  EXPECT_EQ(*points->GetSelectionList(), std::list<int>{1});
  ASSERT_TRUE(doClearCloudSelection());
  EXPECT_TRUE(points->GetSelectionList()->empty());
  ASSERT_TRUE(doSelectAllVisibleCloud());
  ASSERT_TRUE(doDeleteSelectedCloud());
  EXPECT_EQ(points->GetPointSet(1), nullptr);
}

// Every command of the two families whose task no module of this system
// registers: false, no request, and the kernel's records, flags and
// messages as they were.
TEST_F(WithAnalyticSurfaces, CommandsOfUnregisteredTasksAnswerFalseAndChangeNothing)
{
  const std::vector<RefusedCommand> rows = {
      {"doCopyCloudByPointSelection", 0x100C, doCopyCloudByPointSelection},
      {"doCutCloudByPointSelection", 0x100C, doCutCloudByPointSelection},
      {"doSetMergeRemoveOriginal", 0x1004, [] { return doSetMergeRemoveOriginal(true); }},
      {"doMergeCloud", 0x1004, doMergeCloud},
      {"doTriangulateSelectedCloud", 0x1F03, doTriangulateSelectedCloud},
      {"doTriangulateSelectedPoint", 0x1F03, doTriangulateSelectedPoint},
      {"doComputeNormalOnSelectedCloud", 0x1F03, doComputeNormalOnSelectedCloud},
      {"doSetTriangulationOption", 0x1F03, [] { return doSetTriangulationOption(L"eXYPlaneDelaunay"); }},
      {"doSetTriangulationRetryLoop", 0x1F03, [] { return doSetTriangulationRetryLoop(4); }},
      {"doSetTriangulationMaxEdgeLength", 0x1F03, [] { return doSetTriangulationMaxEdgeLength(2.0f); }},
      {"doSetTriangulationGuessEdgeLength", 0x1F03, [] { return doSetTriangulationGuessEdgeLength(false); }},
      {"doSetTriangulationReverseNormal", 0x1F03, [] { return doSetTriangulationReverseNormal(true); }},
      {"doSetTriangulationSmoothZLoop", 0x1F03, [] { return doSetTriangulationSmoothZLoop(2); }},
      {"doSetTriangulationSmoothZWeight", 0x1F03, [] { return doSetTriangulationSmoothZWeight(2, 0.5f); }},
      {"doSetTriangulationDeleteBadFace", 0x1F03, [] { return doSetTriangulationDeleteBadFace(true); }},
      {"doSetTriangulationBadFaceAngle", 0x1F03, [] { return doSetTriangulationBadFaceAngle(60.0f); }},
      {"doSetTriangulationBadFaceAspect", 0x1F03, [] { return doSetTriangulationBadFaceAspect(8.0f); }},
      {"doSetTriangulationDeleteFloater", 0x1F03, [] { return doSetTriangulationDeleteFloater(true); }},
      {"doSetTriangulationFillSmallHole", 0x1F03, [] { return doSetTriangulationFillSmallHole(false); }},
      {"doSetTriangulationFillSmallHoleSize", 0x1F03, [] { return doSetTriangulationFillSmallHoleSize(6); }},
      {"doSetTriangulationFillLargestHoleExceptN", 0x1F03,
       [] { return doSetTriangulationFillLargestHoleExceptN(true); }},
      {"doSetTriangulationFillLargestHoleExceptNSize", 0x1F03,
       [] { return doSetTriangulationFillLargestHoleExceptNSize(3); }},
      {"doSetTriangulationSmoothHole", 0x1F03, [] { return doSetTriangulationSmoothHole(true); }},
      {"doSetTriangulationSmoothHoleLoop", 0x1F03, [] { return doSetTriangulationSmoothHoleLoop(7); }},
      {"doSetTriangulationDeleteOriginal", 0x1F03, [] { return doSetTriangulationDeleteOriginal(true); }},
      {"doConvertMeshToPointCloud", 0x1F04, doConvertMeshToPointCloud},
      {"doSetConvertMeshToPointCloudOption", 0x1F04,
       [] { return doSetConvertMeshToPointCloudOption(L"eMeshToPointCloudDitherConst"); }},
      {"doSetMeshToPointCloudMinDist", 0x1F04, [] { return doSetMeshToPointCloudMinDist(0.5f); }},
      {"doSetMeshToPointCloudMaxDist", 0x1F04, [] { return doSetMeshToPointCloudMaxDist(2.0f); }},
      {"doSetMeshToPointCloudZDist", 0x1F04, [] { return doSetMeshToPointCloudZDist(1.0f); }},
      {"doSetTextureProjectionAxis", 0x2029, [] { return doSetTextureProjectionAxis(0); }},
      {"doSetTextureSeamRotationAngle", 0x2029, [] { return doSetTextureSeamRotationAngle(15.0f); }},
      {"doSetTextureSeamOverlapAngle", 0x2029, [] { return doSetTextureSeamOverlapAngle(5.0f); }},
      {"doDeleteAllTextureUVOnSelectedMesh", 0x2029, doDeleteAllTextureUVOnSelectedMesh},
      {"doDeleteVisibleTextureUVOnSelectedMesh", 0x2029, doDeleteVisibleTextureUVOnSelectedMesh},
      {"doCreateTextureUVOnSelectedMeshSphericalProjection", 0x2029,
       doCreateTextureUVOnSelectedMeshSphericalProjection},
      {"doCreateTextureUVOnSelectedMeshCylindericalProjection", 0x2029,
       doCreateTextureUVOnSelectedMeshCylindericalProjection},
      {"doCopyCMeshUVFromConstrainer", 0x2029, doCopyCMeshUVFromConstrainer},
      {"doFinalizeUVOnSelectedMesh", 0x2029, doFinalizeUVOnSelectedMesh},
      {"doSetQuadRectangularMeshUVLayout", 0x2029, doSetQuadRectangularMeshUVLayout},
      {"doSetQuadRectangularCMeshUVLayout", 0x2029, doSetQuadRectangularCMeshUVLayout},
      {"doCopyPerFaceUVFromBaseToCMesh", 0x2029, doCopyPerFaceUVFromBaseToCMesh},
      {"doCopyPerFaceUVFromInputToOutput", 0x2029, doCopyPerFaceUVFromInputToOutput},
      {"doUpdateAllVisibleCMeshUV", 0x2029, doUpdateAllVisibleCMeshUV},
  };

  // Besides what any stray request would change: the box widget's box and
  // the clip flags.
  twAnalyticSurfaceMgr* analytic = AnalyticMgr();
  ASSERT_NE(analytic, nullptr);
  const int boxId = twApi_GetLongFlag(kSharedClipBox);
  twBox3d box;
  box.min = {1.0, 2.0, 3.0};
  box.max = {4.0, 5.0, 6.0};
  analytic->SetBox(boxId, box);
  analytic->SetBoxEnabled(boxId, true);

  ExpectRefusedAndNothingMoved(rows, {kSharedClipBox});
  EXPECT_EQ(ClipFlags(), kNothingClipped);
  const twBox3d kept = analytic->GetBox(boxId);
  EXPECT_EQ(kept.min.x, 1.0);
  EXPECT_EQ(kept.max.z, 6.0);
  EXPECT_TRUE(analytic->IsBoxEnabled(boxId)) << "the clipping box is not reset";
}

}  // namespace
