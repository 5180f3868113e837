// The tasks a VRD import requests, through a host whose plug-in folder holds
// the real modules of the mesh options beside a stand-in for the one task
// no module offers (tests/fileio/plugins).  The mesh options are twMesh-
// Selection's face feature selection and twKernel's face deletion, so the
// tests judge them by the faces that are left; the stand-in scales a cloud
// into the scene's unit and logs every request, so the tests see both what
// was asked and that nothing was done twice.  The deletion of a cloud's
// faceless points is twKernel's own task, run for real.

#include "FileIOHost.h"
#include "FileIOTaskLog.h"
#include "MeshTopologyChecker.h"
#include "VrdFixture.h"

#include "twAlignmentField.h"
#include "twTaskDataMeshFaceFeatureSelect.h"
#include "twTaskDataPointCloudDelete.h"
#include "twTaskMgr.h"
#include "twAppImpl.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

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

constexpr int kFaceSelect = 0x2003;
constexpr int kPointDelete = 0x1002;
constexpr int kPointScale = 0x100A;
using twTypeCode::kPointSets;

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

// The centroids of the mesh's live faces.
std::vector<twVec3f> FaceCentroids(twTriMesh& mesh)
{
  twPointSet& vertices = *mesh.GetPointSetSlot(0);
  twTriSet& faces = *mesh.GetTriSet();
  std::vector<twVec3f> centroids;
  for (int f = 0; f < faces.GetNumElements(); ++f) {
    if (!faces.IsElementUsed(f))
      continue;
    const int* corners = faces.GetFaceVertices(f);
    centroids.push_back((*vertices.GetPoint(corners[0]) + *vertices.GetPoint(corners[1]) +
                         *vertices.GetPoint(corners[2])) *
                        (1.0f / 3.0f));
  }
  return centroids;
}

using Options = std::function<void(twImportExportData&)>;

class VrdTaskRequestTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.Started());
    // The mesh options' selection is the real one, not the stand-in's.
    twTaskData* selection = host.App().GetTaskMgr()->CreateTaskData(kFaceSelect);
    ASSERT_NE(dynamic_cast<twTaskDataMeshFaceFeatureSelect*>(selection), nullptr);
    selection->AddRef();
    selection->Release();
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

  FileIOHost host{{TW_VRD_MODULE}, {TW_FILEIO_TASKS_MODULE, TW_MESH_SELECTION_PLUGIN}};
  FileIOTaskLog* log = nullptr;
};


// Each option on the scans of a dump whose slivers and small piece are
// known: the faces left are those of the parts the options keep, and the
// vertices only those faces use went with them.
TEST_F(VrdTaskRequestTest, MeshOptionsDeleteTheSliversAndTheSmallPieceOfEachScan)
{
  const VrdCleanupScan scan = VrdCleanupScanFrame();
  const std::string dump = VrdBinary({scan.record, scan.record});
  struct Case {
    const char* name;
    bool badFaces, floaters;
  };
  const Case cases[] = {
      {"slivers", true, false},
      {"floating parts", false, true},
      {"both", true, true},
      {"neither", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    ASSERT_TRUE(Import(dump, [&](twImportExportData& r) {
      r.asMesh = 1;
      r.deleteBadFaces = c.badFaces;
      r.deleteFloaters = c.floaters;
    }));
    std::vector<twVec3f> kept = scan.body;
    int vertices = scan.bodyVertices;
    if (!c.badFaces) {
      kept.insert(kept.end(), scan.slivers.begin(), scan.slivers.end());
      vertices += scan.sliverVertices;
    }
    if (!c.floaters) {
      kept.insert(kept.end(), scan.piece.begin(), scan.piece.end());
      vertices += scan.pieceVertices;
    }
    for (twVec3f& centroid : kept)
      centroid *= 25.4f;

    const std::vector<int> meshes = Indices(*host.Meshes());
    ASSERT_EQ(meshes.size(), 2u);
    for (const int index : meshes) {
      SCOPED_TRACE(index);
      twTriMesh& mesh = *host.Meshes()->GetMesh(index);
      twTriSet& faces = *mesh.GetTriSet();
      VrdExpectSamePoints(FaceCentroids(mesh), kept, 0.01f);
      EXPECT_EQ(mesh.GetPointSetSlot(0)->GetNumLiveElements(), vertices);
      EXPECT_EQ(faces.GetNumSelectedElements(), 0);
      EXPECT_FALSE(faces.HasDeletedElements(0)) << "compacted";
      EXPECT_TRUE(CheckTopology(mesh));
      // Both scans are still linked to each other.
      EXPECT_EQ(*dynamic_cast<twAlignmentField&>(mesh).GetIds(), std::set<int>{meshes[0] + meshes[1] - index});
    }
    EXPECT_TRUE(log->TaskIds().empty()) << "meshes ask the stand-in for nothing";
  }
}

TEST_F(VrdTaskRequestTest, TextLayoutsRunTheMeshOptionsToo)
{
  // Two lines of three points, the first two 0.02 apart: the two faces
  // between them are slivers, the other two are sound.
  std::string grid = "VERSION=6\r\nL\r\n2\r\nX\r\n0.5\r\nW\r\n0,0,1,0\r\n";
  for (int line = 0; line < 2; ++line)
    grid += "S\r\n0," + std::to_string(line) + ",1\r\n0.02," + std::to_string(line) + ",1\r\n1," +
            std::to_string(line) + ",1\r\n";
  for (const bool badFaces : {false, true}) {
    SCOPED_TRACE(badFaces);
    Restart();
    ASSERT_TRUE(Import(grid, [&](twImportExportData& r) {
      r.deleteBadFaces = badFaces;
      r.deleteFloaters = 1;
    }));
    const std::vector<int> meshes = Indices(*host.Meshes());
    ASSERT_EQ(meshes.size(), 1u);
    twTriMesh& mesh = *host.Meshes()->GetMesh(meshes[0]);
    int slivers = 0, sound = 0;
    for (const twVec3f& centroid : FaceCentroids(mesh))
      ++(centroid.x < 0.02f * 25.4f ? slivers : sound);
    EXPECT_EQ(slivers, badFaces ? 0 : 2);
    EXPECT_EQ(sound, 2) << "the scan is one piece";
    EXPECT_EQ(mesh.GetPointSetSlot(0)->GetNumLiveElements(), badFaces ? 4 : 6);
    EXPECT_TRUE(CheckTopology(mesh));
  }
}

// The face deletion takes the selected faces of every mesh: those a user
// selected in a mesh already in the scene stay, and stay selected.
TEST_F(VrdTaskRequestTest, MeshesAlreadyInTheSceneKeepTheirSelectedFaces)
{
  twTriMesh* earlier = host.AddCube(7);
  ASSERT_NE(earlier, nullptr);
  earlier->GetTriSet()->SelectElementSet({2, 5, 11}, false);
  ASSERT_TRUE(Import(VrdBinary({VrdCleanupScanFrame().record}), [](twImportExportData& r) {
    r.asMesh = 1;
    r.deleteBadFaces = 1;
    r.deleteFloaters = 1;
  }));
  ASSERT_EQ(host.MeshCount(), 2);
  EXPECT_EQ(earlier->GetTriSet()->GetNumLiveElements(), 12);
  EXPECT_EQ(*earlier->GetTriSet()->GetSelectedElements(), (std::set<int>{2, 5, 11}));
  EXPECT_TRUE(CheckTopology(*earlier));
}

// A scan made of slivers alone loses every face, and the deletion removes
// the empty mesh: the import goes on with the scans that are left and
// links only those.
TEST_F(VrdTaskRequestTest, AScanOfSliversAloneIsGone)
{
  VrdRecord slivers;
  slivers.Line();
  for (int k = 0; k < 3; ++k) {
    slivers.Valid(k * 300, 0, 500);
    slivers.Valid(k * 300 + 100, 0, 500);
    slivers.Valid(k * 300 + 50, 2, 500);
    slivers.Triangle(3 * k, 3 * k + 1, 3 * k + 2);
  }
  const VrdRecord body = VrdCleanupScanFrame().record;
  ASSERT_TRUE(Import(VrdBinary({body, slivers, body}), [](twImportExportData& r) {
    r.asMesh = 1;
    r.deleteBadFaces = 1;
  }));
  const std::vector<int> meshes = Indices(*host.Meshes());
  ASSERT_EQ(meshes.size(), 2u);
  for (const int index : meshes) {
    SCOPED_TRACE(index);
    twTriMesh& mesh = *host.Meshes()->GetMesh(index);
    EXPECT_GT(mesh.GetTriSet()->GetNumLiveElements(), 500);
    EXPECT_TRUE(CheckTopology(mesh));
    EXPECT_EQ(*dynamic_cast<twAlignmentField&>(mesh).GetIds(), std::set<int>{meshes[0] + meshes[1] - index});
  }
}

TEST_F(VrdTaskRequestTest, PointSetsLoseTheirFacelessPointsAndHandTheirScaleToTheTask)
{
  // The kernel's deletion task is the one the import finds.
  twTaskData* deletion = host.App().GetTaskMgr()->CreateTaskData(kPointDelete);
  ASSERT_NE(dynamic_cast<twTaskDataPointCloudDelete*>(deletion), nullptr);
  deletion->AddRef();
  deletion->Release();

  ASSERT_TRUE(Import(TwoFrameDump(), VrdAsPoints));
  const std::vector<int> clouds = Indices(*host.Points());
  ASSERT_EQ(clouds.size(), 2u);
  ASSERT_EQ(log->TaskIds(), (std::vector<int>{kPointScale, kPointScale}));
  for (size_t k = 0; k < clouds.size(); ++k) {
    SCOPED_TRACE(k);
    const FileIOTaskRequest& scale = log->requests[k];
    EXPECT_EQ(scale.opCode, 1);
    EXPECT_EQ(scale.targetKind, kPointSets);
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
  twPointSet* earlier = host.Points()->CreatePointSet({7, kPointSets, L"earlier", L""});
  ASSERT_NE(earlier, nullptr);
  earlier->CreateAttribute(27);
  for (int i = 0; i < 4; ++i)
    earlier->SetPointXYZ(earlier->AddElement(), float(i), 0.0f, 0.0f);
  earlier->SelectElementSet({1, 3}, false);

  ASSERT_TRUE(Import(VrdBinary({VrdScannerFrame(kLines, kColumns, kPitch, kDepth, 0, 0)}), VrdAsPoints));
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
  host.App().SetLongFlag(FileIOHost::kSceneUnitFlag, 9, false);
  ASSERT_TRUE(Import(VrdBinary({VrdScannerFrame(kLines, kColumns, kPitch, kDepth, 0, 0)}), VrdAsPoints));
  EXPECT_TRUE(log->TaskIds().empty());
  ExpectSamePoints(*host.Points()->GetPointSet(Indices(*host.Points()).at(0)), FacedPoints(1.0f), 0.002f);
}

TEST_F(VrdTaskRequestTest, ScalingTheTaskDeclinesIsDoneByTheImport)
{
  log->decliningTask = kPointScale;
  ASSERT_TRUE(Import(VrdBinary({VrdScannerFrame(kLines, kColumns, kPitch, kDepth, 0, 0)}), VrdAsPoints));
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
  ASSERT_TRUE(Import(frame, VrdAsPoints));
  const std::vector<int> meshes = Indices(*host.Meshes()), clouds = Indices(*host.Points());

  log->throwingTask = kPointScale;
  EXPECT_FALSE(Import(TwoFrameDump(), VrdAsPoints));
  EXPECT_EQ(log->TaskIds().back(), kPointScale);
  EXPECT_EQ(Indices(*host.Meshes()), meshes);
  EXPECT_EQ(Indices(*host.Points()), clouds);
  EXPECT_EQ(host.Meshes()->GetMesh(meshes[0])->GetTriSet()->GetNumLiveElements(), kFacesPerFrame);
  EXPECT_EQ(host.Points()->GetPointSet(clouds[0])->GetNumElements(), kLines * (kColumns - 2));
  EXPECT_TRUE(host.Points()->GetSelectionList()->empty()) << "no removed scan left selected";
  EXPECT_EQ(log->liveRecords, 0) << "records given back on the way out";
}

}  // namespace
