// The tasks a VRD import requests, through a host whose plug-in folder holds
// stand-ins for those no module offers yet (tests/fileio/plugins): the face
// selection of the mesh options and the scale of a cloud into the scene's
// unit.  The stand-ins log every request, the selection selects known
// faces and the scale really scales, so the tests see both what was asked
// and that nothing was done twice.  The face deletion after the selection
// and the deletion of a cloud's faceless points are twKernel's own tasks,
// run for real.

#include "FileIOHost.h"
#include "FileIOTaskLog.h"
#include "VrdFixture.h"

#include "twAlignmentField.h"
#include "twTaskDataPointCloudDelete.h"
#include "twTaskMgr.h"
#include "twAppImpl.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kSceneUnitFlag = 0x26000;
constexpr int kFaceSelect = 0x2003;
constexpr int kPointDelete = 0x1002;
constexpr int kPointScale = 0x100A;
constexpr int kPointSetKind = 0x11000000;

using namespace VrdPatch;
// The faces skip the first and last point of every line.
constexpr int kFacesPerFrame = (kLines - 1) * (kColumns - 3) * 2;

// Two frames of the patch, the second a quarter turn round.
std::string TwoFrameDump()
{
  return VrdBinary({VrdScannerFrame(kLines, kColumns, kPitch, kDepth, 3600, 0),
                    VrdScannerFrame(kLines, kColumns, kPitch, kDepth, 3600, 900)});
}

void ExpectSamePoints(twPointSet& set, const std::vector<twVec3f>& want, float tolerance)
{
  VrdExpectSamePoints(VrdLivePoints(set), want, tolerance);
}

std::vector<int> Indices(twObjectMgr& manager)
{
  std::vector<int> indices;
  int index = 0;
  for (bool more = manager.GetFirstObjectIndex(&index); more; more = manager.GetNextObjectIndex(&index))
    indices.push_back(index);
  return indices;
}

using Options = std::function<void(twImportExportData&)>;

class VrdTaskRequestTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.Started());
    log = reinterpret_cast<FileIOTaskLog* (*)()>(host.ModuleExport("twTestFileIOTasks.so", "TaskLog"))();
    ASSERT_NE(log, nullptr);
  }

  bool Import(const std::string& bytes, const Options& options)
  {
    const fs::path path = host.Folder() / "scan.vrd";
    std::ofstream(path, std::ios::binary) << bytes;
    twImportExportData request = FileIOHost::Request(path);
    options(request);
    return host.ImportSucceeded(request);
  }

  // The scene emptied and the log too, keeping the script.
  void Restart()
  {
    host.Clear();
    log->requests.clear();
  }

  // The faces the selection stand-in selects in each run.
  static constexpr int kSelected = 3;

  FileIOHost host{{TW_VRD_MODULE}, {TW_FILEIO_TASKS_MODULE}};
  FileIOTaskLog* log = nullptr;
};

const Options asPoints = [](twImportExportData& r) { r.asPointCloud = 1; };

}  // namespace

TEST_F(VrdTaskRequestTest, MeshOptionsSelectThenDeleteTheFacesOfEachScan)
{
  struct Case {
    const char* name;
    bool badFaces, floaters;
    std::vector<int> modes;
  };
  const Case cases[] = {
      {"steep faces", true, false, {11}},
      {"floating parts", false, true, {46}},
      {"both, steep faces first", true, true, {11, 46}},
      {"neither: no request", false, false, {}},
  };
  log->facesToSelect = kSelected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    ASSERT_TRUE(Import(TwoFrameDump(), [&](twImportExportData& r) {
      r.asMesh = 1;
      r.deleteBadFaces = c.badFaces;
      r.deleteFloaters = c.floaters;
      r.badFaceAngle = 12.5f;
    }));
    const std::vector<int> meshes = Indices(*host.Meshes());
    ASSERT_EQ(meshes.size(), 2u);

    ASSERT_EQ(log->TaskIds(), std::vector<int>(meshes.size() * c.modes.size(), kFaceSelect));
    size_t next = 0;
    for (const int mesh : meshes) {
      int faces = kFacesPerFrame;
      for (const int mode : c.modes) {
        SCOPED_TRACE(mode);
        const FileIOTaskRequest& select = log->requests[next++];
        EXPECT_EQ(select.opCode, 2);
        EXPECT_EQ(select.selectionMode, mode);
        EXPECT_FLOAT_EQ(select.angle, 12.5f);
        EXPECT_EQ(select.meshIndex, mesh);
        EXPECT_EQ(select.meshFaces, faces) << "the mesh is finished, and the previous selection deleted, first";
        EXPECT_EQ(select.references, 1);
        faces -= kSelected;
      }
      // The kernel's deletion removed exactly what was selected.
      twTriSet* set = host.Meshes()->GetMesh(mesh)->GetTriSet();
      EXPECT_EQ(set->GetNumLiveElements(), faces);
      EXPECT_EQ(set->GetNumSelectedElements(), 0);
      EXPECT_FALSE(set->HasDeletedElements(0)) << "compacted";
    }
    EXPECT_EQ(log->liveRecords, 0) << "every record given back";
  }
  log->facesToSelect = 0;
}

TEST_F(VrdTaskRequestTest, TextLayoutsRunTheMeshOptionsToo)
{
  std::string grid = "VERSION=6\r\nL\r\n2\r\nX\r\n0.5\r\nW\r\n0,0,1,0\r\n";
  for (int line = 0; line < 2; ++line)
    grid += "S\r\n0," + std::to_string(line) + ",1\r\n0.5," + std::to_string(line) + ",1\r\n1," +
            std::to_string(line) + ",1\r\n";
  ASSERT_TRUE(Import(grid, [](twImportExportData& r) {
    r.deleteBadFaces = 1;
    r.deleteFloaters = 1;
  }));
  const std::vector<int> meshes = Indices(*host.Meshes());
  ASSERT_EQ(meshes.size(), 1u);
  ASSERT_EQ(log->TaskIds(), (std::vector<int>{kFaceSelect, kFaceSelect}));
  EXPECT_EQ(log->requests[0].selectionMode, 11);
  EXPECT_EQ(log->requests[1].selectionMode, 46);
  EXPECT_FLOAT_EQ(log->requests[0].angle, 5.0f) << "the request's default angle";
  for (const size_t k : {0u, 1u})
    EXPECT_EQ(log->requests[k].meshIndex, meshes[0]);
  EXPECT_EQ(log->liveRecords, 0);
}

TEST_F(VrdTaskRequestTest, PointSetsLoseTheirFacelessPointsAndHandTheirScaleToTheTask)
{
  // The kernel's deletion task is the one the import finds.
  twTaskData* deletion = host.App().GetTaskMgr()->CreateTaskData(kPointDelete);
  ASSERT_NE(dynamic_cast<twTaskDataPointCloudDelete*>(deletion), nullptr);
  deletion->AddRef();
  deletion->Release();

  ASSERT_TRUE(Import(TwoFrameDump(), asPoints));
  const std::vector<int> clouds = Indices(*host.Points());
  ASSERT_EQ(clouds.size(), 2u);
  ASSERT_EQ(log->TaskIds(), (std::vector<int>{kPointScale, kPointScale}));
  for (size_t k = 0; k < clouds.size(); ++k) {
    SCOPED_TRACE(k);
    const FileIOTaskRequest& scale = log->requests[k];
    EXPECT_EQ(scale.opCode, 1);
    EXPECT_EQ(scale.targetKind, kPointSetKind);
    EXPECT_EQ(scale.references, 1);
    EXPECT_EQ(scale.modeWords[0], 1);
    EXPECT_EQ(scale.modeWords[1], 1);
    for (const float factor : scale.factors)
      EXPECT_FLOAT_EQ(factor, 25.4f);
    EXPECT_EQ(scale.selectedObjects, std::vector<int>{clouds[k]});

    twPointSet& cloud = *host.Points()->GetPointSet(clouds[k]);
    // Every line without its first and last point, scaled once, by the
    // task; turned back by the frame's angle after it.
    ExpectSamePoints(cloud, FacedPoints(25.4f), 0.002f * 25.4f);
    EXPECT_EQ(cloud.GetNumElements(), kLines * (kColumns - 2)) << "compacted";
    EXPECT_FALSE(cloud.HasDeletedElements(0));
    EXPECT_EQ(cloud.GetNumSelectedElements(), 0);
    const double meanEdge = (2.0 + std::sqrt(2.0)) / 3.0 * kPitch * 0.001 * 25.4;
    EXPECT_NEAR(dynamic_cast<twAlignmentField&>(cloud).GetTolerance(), meanEdge, 0.05);
  }
  EXPECT_TRUE(host.Points()->GetSelectionList()->empty());
  EXPECT_EQ(log->liveRecords, 0);
}

// The deletion of a new scan's faceless points removes selected points:
// the points a user selected in a cloud already in the scene stay, and
// stay selected.
TEST_F(VrdTaskRequestTest, CloudsAlreadyInTheSceneKeepTheirSelectedPoints)
{
  twPointSet* earlier = host.Points()->CreatePointSet({7, kPointSetKind, L"earlier", L""});
  ASSERT_NE(earlier, nullptr);
  earlier->CreateAttribute(27);
  for (int i = 0; i < 4; ++i)
    earlier->SetPointXYZ(earlier->AddElement(), float(i), 0.0f, 0.0f);
  earlier->SelectElementSet({1, 3}, false);

  ASSERT_TRUE(Import(VrdBinary({VrdScannerFrame(kLines, kColumns, kPitch, kDepth, 0, 0)}), asPoints));
  EXPECT_EQ(earlier->GetNumLiveElements(), 4);
  EXPECT_EQ(*earlier->GetSelectedElements(), (std::set<int>{1, 3}));
  for (const int index : Indices(*host.Points())) {
    if (index != 7) {
      EXPECT_EQ(host.Points()->GetPointSet(index)->GetNumElements(), kLines * (kColumns - 2));
    }
  }
}

TEST_F(VrdTaskRequestTest, AnInchSceneAsksForNoScale)
{
  host.App().SetLongFlag(kSceneUnitFlag, 9, false);
  ASSERT_TRUE(Import(VrdBinary({VrdScannerFrame(kLines, kColumns, kPitch, kDepth, 0, 0)}), asPoints));
  EXPECT_TRUE(log->TaskIds().empty());
  ExpectSamePoints(*host.Points()->GetPointSet(Indices(*host.Points()).at(0)), FacedPoints(1.0f), 0.002f);
}

TEST_F(VrdTaskRequestTest, ScalingTheTaskDeclinesIsDoneByTheImport)
{
  log->decliningTask = kPointScale;
  ASSERT_TRUE(Import(VrdBinary({VrdScannerFrame(kLines, kColumns, kPitch, kDepth, 0, 0)}), asPoints));
  EXPECT_EQ(log->TaskIds(), (std::vector<int>{kPointScale}));
  twPointSet& cloud = *host.Points()->GetPointSet(Indices(*host.Points()).at(0));
  ExpectSamePoints(cloud, FacedPoints(25.4f), 0.002f * 25.4f);
  EXPECT_EQ(cloud.GetNumElements(), kLines * (kColumns - 2));
  EXPECT_EQ(cloud.GetNumSelectedElements(), 0);
  EXPECT_EQ(log->liveRecords, 0);
}

TEST_F(VrdTaskRequestTest, ATaskThatThrowsFailsTheImportAndLeavesTheScene)
{
  // A scan of each kind is in the scene already.
  const std::string frame = VrdBinary({VrdScannerFrame(kLines, kColumns, kPitch, kDepth, 0, 0)});
  ASSERT_TRUE(Import(frame, [](twImportExportData& r) { r.asMesh = 1; }));
  ASSERT_TRUE(Import(frame, asPoints));
  const std::vector<int> meshes = Indices(*host.Meshes()), clouds = Indices(*host.Points());

  const auto withBadFaces = [](twImportExportData& r) {
    r.asMesh = 1;
    r.deleteBadFaces = 1;
  };
  const std::pair<int, Options> cases[] = {{kFaceSelect, withBadFaces}, {kPointScale, asPoints}};
  for (const auto& [throwing, options] : cases) {
    SCOPED_TRACE(throwing);
    log->requests.clear();
    log->throwingTask = throwing;
    EXPECT_FALSE(Import(TwoFrameDump(), options));
    EXPECT_EQ(log->TaskIds().back(), throwing);
    EXPECT_EQ(Indices(*host.Meshes()), meshes);
    EXPECT_EQ(Indices(*host.Points()), clouds);
    EXPECT_EQ(host.Meshes()->GetMesh(meshes[0])->GetTriSet()->GetNumLiveElements(), kFacesPerFrame);
    EXPECT_EQ(host.Points()->GetPointSet(clouds[0])->GetNumElements(), kLines * (kColumns - 2));
    EXPECT_TRUE(host.Points()->GetSelectionList()->empty()) << "no removed scan left selected";
    EXPECT_EQ(log->liveRecords, 0) << "records given back on the way out";
  }
}
