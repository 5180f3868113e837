// The plane cut as the scan page's buttons run it, on the real kernel:
// libtwTaskApi.so and libtwAppCore.so as a host links them, twBasic,
// twKernel, the STL and VRD readers, twMesh and the analytic-surface
// module on a scratch plug-in root, one offscreen view.  Every mesh is selected, the
// plane display (tool 0x6001) is entered after doSetPlaneXZ and
// doSetPlaneInteractiveTranlateOnNormal, the plane is moved or flipped by
// the plane commands, and doSetDeletePositive with doCutMeshByPlaneWidget
// cuts.  The meshes are open frames (PlaneCutOracle), joined into one mesh
// or kept as meshes of their own, each placed by its own transform, and
// the shared scan's frames (twScannedShape): joined, and as the import of
// the raw scan file gives them, each frame a mesh of its own.
// ctest runs every test in a process of its own, so each starts a fresh
// kernel with fresh default records.

#include "KernelCommandTest.h"
#include "PlaneCutOracle.h"
#include "twAnalyticPlane.h"
#include "twImportExportData.h"
#include "twScannedShape.h"
#include "twPointSet.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPlane3d.h"
#include "twPlane3f.h"
#include "twSurfaceMgr.h"
#include "twTaskApi.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twXformf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kPlaneDisplayTool = 0x6001;
constexpr int kFlagPlaneId = 0x27000;
constexpr int kActivePlane = 0x130000;
constexpr int kFlagPlaneStyle = 0x20082;
using Corners = PlaneCutOracle::Corners;

// The frames' placements: turned about the table's axis, one raised, one
// tipped, as frames of one scan lie in the scene.
struct Placing {
  float degrees, rise, tip;
};
const Placing kPlacings[] = {{0, 0, 0}, {90, 0.1f, 0}, {200, -0.2f, 3}};

class PlaneCutCommandsKernelTest : public KernelCommandTest {
protected:
  PlaneCutCommandsKernelTest()
      : KernelCommandTest({{TW_BASIC_PLUGIN, "Plugins/twBasic.so"},
                           {TW_KERNEL_PLUGIN, "Plugins/twKernel.so"},
                           {TW_STL_PLUGIN, "FileIO/twStlFileIO.so"},
                           {TW_MESH_PLUGIN, "Plugins/twMesh.so"},
                           {TW_ANALYTIC_PLUGIN, "Plugins/twAnalyticSurfaceMgr.so"},
                           {TW_VRD_PLUGIN, "FileIO/twVRDFileIO.so"}},
                          320, 240)
  {
  }

  void SetUp() override
  {
    KernelCommandTest::SetUp();
    meshes_ = app_->GetDataBaseMgr()->GetSurfaceMgr();
    ASSERT_NE(meshes_, nullptr);
  }

  std::set<int> MeshIndices()
  {
    std::set<int> out;
    int index = -1;
    for (bool more = meshes_->GetFirstObjectIndex(&index); more; more = meshes_->GetNextObjectIndex(&index))
      out.insert(index);
    return out;
  }

  // The mesh one STL import adds.
  twTriMesh* Import(const std::string& name, const PlaneCutOracle::Shape& shape)
  {
    const std::set<int> before = MeshIndices();
    if (!ImportText((name + ".stl").c_str(), PlaneCutOracle::Stl(shape)))
      return nullptr;
    for (int index : MeshIndices())
      if (!before.count(index))
        return meshes_->GetMesh(index);
    return nullptr;
  }

  // The frames joined into one mesh without welding, their placements
  // applied, as a scan's frames are joined.
  void ImportJoined()
  {
    PlaneCutOracle::Shape joined;
    for (const Placing& p : kPlacings) {
      const PlaneCutOracle::Shape frame = PlaneCutOracle::Placed(PlaneCutOracle::Frame(-40, 50, 3.0f),
                                                                 PlaneCutOracle::Placement(p.degrees, p.rise, p.tip));
      const int base = int(joined.points.size());
      joined.points.insert(joined.points.end(), frame.points.begin(), frame.points.end());
      for (auto f : frame.faces)
        joined.faces.push_back({f[0] + base, f[1] + base, f[2] + base});
    }
    twTriMesh* mesh = Import("joined", joined);
    ASSERT_NE(mesh, nullptr);
    meshes_list_.push_back(mesh);
  }

  // The frames as meshes of their own, each stored as the scanner saw it
  // and placed by its own transform.
  void ImportSeparate()
  {
    int n = 0;
    for (const Placing& p : kPlacings) {
      twTriMesh* mesh = Import("frame" + std::to_string(n++), PlaneCutOracle::Frame(-40, 50, 3.0f));
      ASSERT_NE(mesh, nullptr);
      const twXformf placement = PlaneCutOracle::Placement(p.degrees, p.rise, p.tip);
      mesh->SetTransform(0, placement.m);
      mesh->ResetBoundingBox();
      meshes_list_.push_back(mesh);
    }
  }

  // The meshes one import of the file adds, as they come.
  void ImportFile(const std::filesystem::path& file)
  {
    const std::set<int> before = MeshIndices();
    twImportExportData* request = twApi_GetImportData();
    ASSERT_NE(request, nullptr);
    // Each scan of the file a mesh, turned back by its table angle.
    request->asMesh = 1;
    request->useScanAxis = 1;
    ASSERT_TRUE(ApiHost::Import(file, false)) << file;
    for (int index : MeshIndices())
      if (!before.count(index))
        meshes_list_.push_back(meshes_->GetMesh(index));
    ASSERT_FALSE(meshes_list_.empty());
  }

  // The height of the row of scanned points nearest the middle of the
  // frames: the rows of a scan each lie at one height.
  float MiddleRow()
  {
    float low = 1e20f, high = -1e20f;
    std::vector<float> heights;
    for (twTriMesh* mesh : meshes_list_)
      for (const Corners& c : PlaneCutOracle::PlacedFaces(mesh))
        for (const twVec3f& p : c) {
          low = std::min(low, p.y);
          high = std::max(high, p.y);
          heights.push_back(p.y);
        }
    const float middle = 0.5f * (low + high);
    float best = heights.empty() ? middle : heights.front();
    for (float h : heights)
      if (std::fabs(h - middle) < std::fabs(best - middle))
        best = h;
    return best;
  }

  // The highest placed corner of every frame.
  float Top()
  {
    float top = -1e20f;
    for (twTriMesh* mesh : meshes_list_)
      for (const Corners& c : PlaneCutOracle::PlacedFaces(mesh))
        for (const twVec3f& p : c)
          top = std::max(top, p.y);
    return top;
  }

  // Every mesh selected and the plane display entered as its button does.
  void EnterPlaneDisplay()
  {
    ASSERT_TRUE(doSelectAllMesh(false));
    ASSERT_TRUE(doSetPlaneXZ());
    ASSERT_TRUE(doSetPlaneInteractiveTranlateOnNormal());
    ASSERT_EQ(twApi_SetLongFlag(kFlagPlaneStyle, 0), 1);
    ASSERT_EQ(twApi_SetTool(kPlaneDisplayTool), 1);
    ASSERT_EQ(twApi_GetCurrentToolID(), kPlaneDisplayTool);
    Redraw();
  }

  bool ReadPlane(twPlane3f& plane)
  {
    twAnalyticSurfaceMgr* analytics = app_->GetDataBaseMgr()->GetAnalyticSurfaceMgr();
    const int id = app_->GetLongFlag(kFlagPlaneId);
    if (!analytics || !analytics->IsPlane(id))
      return false;
    analytics->GetPlane(id)->GetPlane3f(plane);
    return true;
  }

  // The plane moved to the height, along nothing else.
  void MoveTo(float height)
  {
    twPlane3f plane;
    ASSERT_TRUE(ReadPlane(plane));
    ASSERT_TRUE(doSetPlaneMoveAbsolute(true));
    ASSERT_TRUE(doSetPlaneTranslateX(plane.origin.x));
    ASSERT_TRUE(doSetPlaneTranslateY(height));
    ASSERT_TRUE(doSetPlaneTranslateZ(plane.origin.z));
    ASSERT_TRUE(doTranslatePlane());
  }

  // Plane cut as its button runs it, waited for as the view's timer does;
  // each frame checked against its faces before.
  void CutAndCheck()
  {
    twPlane3f plane;
    ASSERT_TRUE(ReadPlane(plane));
    std::vector<std::vector<Corners>> before;
    for (twTriMesh* mesh : meshes_list_)
      before.push_back(PlaneCutOracle::PlacedFaces(mesh));
    ASSERT_TRUE(doSetDeletePositive());
    ASSERT_TRUE(doCutMeshByPlaneWidget());
    while (twApi_IsTaskComplete() != 1) {
    }
    ASSERT_EQ(twApi_OnTimer(0), 1);
    for (size_t i = 0; i < meshes_list_.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(meshes_->GetMesh(meshes_list_[i]->GetIndex()), meshes_list_[i]);
      PlaneCutOracle::ExpectCleanCut(meshes_list_[i], before[i], plane, 1, 1e-5);
    }
  }

  int Faces()
  {
    int faces = 0;
    for (twTriMesh* mesh : meshes_list_)
      faces += mesh->GetTriSet()->GetNumLiveElements();
    return faces;
  }

  // From the plane as it first stands on the top: moved to the height `row`
  // gives when the cut goes through the middle, flipped when asked, then
  // cut and checked.  Through the middle faces stay; at the top all of
  // them stay, or none when flipped.
  template <typename Row>
  void CutFromTheTop(bool throughMiddle, Row row, bool flipped)
  {
    const int facesBefore = Faces();
    if (throughMiddle)
      MoveTo(row());
    if (flipped) {
      ASSERT_TRUE(doFlipPlane());
    }
    CutAndCheck();
    if (throughMiddle) {
      EXPECT_GT(Faces(), 0);
    } else {
      EXPECT_EQ(Faces(), flipped ? 0 : facesBefore);
    }
  }

  twSurfaceMgr* meshes_ = nullptr;
  std::vector<twTriMesh*> meshes_list_;
};

struct Cut {
  const char* name;
  bool joined;
  bool throughMiddle;
  bool flipped;
};

void PrintTo(const Cut& c, std::ostream* out) { *out << c.name; }

class PlaneCutByButtons : public PlaneCutCommandsKernelTest, public ::testing::WithParamInterface<Cut> {};

// The plane first stands on the top of the selection's box, facing up: a
// cut there finds nothing above it, and flipped it takes everything below
// the top, leaving no face.  Moved through a row of the frames it cuts
// every frame where the frame is placed.  Each cut leaves the faces wholly
// on the kept side as they were, no face without area, none new in the
// plane.
TEST_P(PlaneCutByButtons, CutsCleanly)
{
  const Cut& c = GetParam();
  if (c.joined)
    ImportJoined();
  else
    ImportSeparate();
  EnterPlaneDisplay();
  twPlane3f plane;
  ASSERT_TRUE(ReadPlane(plane));
  EXPECT_EQ(app_->GetLongFlag(kFlagPlaneId), kActivePlane);
  EXPECT_NEAR(plane.normal.y, 1.0f, 1e-6f);
  EXPECT_NEAR(plane.origin.y, Top(), 1e-5f) << "on the top of the selection's box";
  // Through a row of the first frame, which lies as scanned.
  CutFromTheTop(c.throughMiddle, [] { return 4 * PlaneCutOracle::kPitch; }, c.flipped);
}

INSTANTIATE_TEST_SUITE_P(Frames, PlaneCutByButtons,
                         ::testing::Values(Cut{"JoinedAtTheTop", true, false, false},
                                           Cut{"JoinedAtTheTopFlipped", true, false, true},
                                           Cut{"JoinedThroughTheMiddle", true, true, false},
                                           Cut{"JoinedThroughTheMiddleFlipped", true, true, true},
                                           Cut{"SeparateAtTheTop", false, false, false},
                                           Cut{"SeparateAtTheTopFlipped", false, false, true},
                                           Cut{"SeparateThroughTheMiddle", false, true, false},
                                           Cut{"SeparateThroughTheMiddleFlipped", false, true, true}),
                         [](const ::testing::TestParamInfo<Cut>& info) { return std::string(info.param.name); });

// The shared scan's frames, joined into one mesh, and as meshes of their
// own from the raw scan file.  The plane touches the top of them as it
// first stands, or runs through the row of points nearest their middle.
struct ScanCut {
  const char* name;
  bool fromRawFile;
  bool throughMiddle;
  bool flipped;
};

void PrintTo(const ScanCut& c, std::ostream* out) { *out << c.name; }

class PlaneCutOnAScan : public PlaneCutCommandsKernelTest, public ::testing::WithParamInterface<ScanCut> {};

TEST_P(PlaneCutOnAScan, CutsCleanly)
{
  const ScanCut& c = GetParam();
  const twScannedShape& scan = twScannedShape::Get();
  ASSERT_TRUE(scan.Ok()) << scan.Error();
  ImportFile(c.fromRawFile ? scan.VrdPath() : scan.JoinedStl());
  if (c.fromRawFile) {
    EXPECT_EQ(meshes_list_.size(), scan.Frames().size());
  }
  EnterPlaneDisplay();
  twPlane3f plane;
  ASSERT_TRUE(ReadPlane(plane));
  EXPECT_NEAR(plane.origin.y, Top(), 1e-5f) << "on the top of the selection's box";
  CutFromTheTop(c.throughMiddle, [this] { return MiddleRow(); }, c.flipped);
}

INSTANTIATE_TEST_SUITE_P(Scan, PlaneCutOnAScan,
                         ::testing::Values(ScanCut{"JoinedAtTheTop", false, false, false},
                                           ScanCut{"JoinedAtTheTopFlipped", false, false, true},
                                           ScanCut{"JoinedThroughTheMiddle", false, true, false},
                                           ScanCut{"JoinedThroughTheMiddleFlipped", false, true, true},
                                           ScanCut{"RawFileAtTheTop", true, false, false},
                                           ScanCut{"RawFileAtTheTopFlipped", true, false, true},
                                           ScanCut{"RawFileThroughTheMiddle", true, true, false},
                                           ScanCut{"RawFileThroughTheMiddleFlipped", true, true, true}),
                         [](const ::testing::TestParamInfo<ScanCut>& info) { return std::string(info.param.name); });

}  // namespace
