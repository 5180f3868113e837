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
#include <cstdint>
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
  // each frame checked against its faces before.  `unbounded`: checked as
  // a cut by the plane without edges, every face across it cut.
  void CutAndCheck(bool unbounded = false)
  {
    twPlane3f plane;
    ASSERT_TRUE(ReadPlane(plane));
    if (unbounded) {
      plane.umin = plane.vmin = -1e30f;
      plane.umax = plane.vmax = 1e30f;
    }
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

  // The plane's origin moved to the point, its frame unchanged.
  void MoveThrough(const twVec3f& point)
  {
    ASSERT_TRUE(doSetPlaneMoveAbsolute(true));
    ASSERT_TRUE(doSetPlaneTranslateX(point.x));
    ASSERT_TRUE(doSetPlaneTranslateY(point.y));
    ASSERT_TRUE(doSetPlaneTranslateZ(point.z));
    ASSERT_TRUE(doTranslatePlane());
  }

  // The middle of every frame's placed box.
  twVec3f Middle()
  {
    twVec3f low(1e20f, 1e20f, 1e20f), high(-1e20f, -1e20f, -1e20f);
    for (twTriMesh* mesh : meshes_list_)
      for (const Corners& c : PlaneCutOracle::PlacedFaces(mesh))
        for (const twVec3f& p : c) {
          low = twVec3f(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
          high = twVec3f(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
        }
    return (low + high) * 0.5f;
  }

  // A number that moves whenever any of the meshes changes.
  uint64_t Serials()
  {
    uint64_t serials = 0;
    for (twTriMesh* mesh : meshes_list_)
      serials += mesh->GetChangeSerial();
    return serials;
  }

  void WaitAndTick()
  {
    while (twApi_IsTaskComplete() != 1) {
    }
    ASSERT_EQ(twApi_OnTimer(0), 1);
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

// The plane acts only where it is seen.  The plane display entered with no
// selection shows no plane: Plane cut, Flip plane, Plane cut change no
// mesh and make no plane (the flip would make a default one at the origin
// for the next cut to cut by).  A plane placed and then dropped off the
// screen is not flipped or cut by either.  Once the plane shows, both work.
TEST_F(PlaneCutCommandsKernelTest, CutAndFlipActOnlyOnAPlaneThatShows)
{
  ImportSeparate();
  meshes_->ClearSelection();
  ASSERT_TRUE(doSetPlaneXZ());
  ASSERT_EQ(twApi_SetTool(kPlaneDisplayTool), 1);
  Redraw();
  twAnalyticSurfaceMgr* analytics = app_->GetDataBaseMgr()->GetAnalyticSurfaceMgr();
  const auto pressBoth = [&] {
    ASSERT_TRUE(doSetDeletePositive());
    ASSERT_TRUE(doCutMeshByPlaneWidget());
    WaitAndTick();
    ASSERT_TRUE(doFlipPlane());
    ASSERT_TRUE(doSetDeletePositive());
    ASSERT_TRUE(doCutMeshByPlaneWidget());
    WaitAndTick();
  };
  const int faces = Faces();
  const uint64_t serials = Serials();
  pressBoth();
  EXPECT_EQ(Faces(), faces);
  EXPECT_EQ(Serials(), serials) << "a mesh changed";
  EXPECT_FALSE(analytics->IsPlane(kActivePlane)) << "a plane nobody placed was made";

  // Placed by a selection, then dropped (the middle button).  A camera
  // tool in between: the plane display shows the plane at the selection
  // it finds when it is entered.
  constexpr int kCameraTool = 0x1001;
  ASSERT_EQ(twApi_SetTool(kCameraTool), 1);
  ASSERT_TRUE(doSelectAllMesh(false));
  ASSERT_EQ(twApi_SetTool(kPlaneDisplayTool), 1);
  Redraw();
  twPlane3f placed;
  ASSERT_TRUE(ReadPlane(placed));
  ASSERT_EQ(twApi_OnMouseButton(1, 0, 10.0f, 10.0f), 1);
  ASSERT_EQ(twApi_OnMouseButton(1, 1, 10.0f, 10.0f), 1);
  const uint64_t dropped = Serials();
  pressBoth();
  EXPECT_EQ(Faces(), faces);
  EXPECT_EQ(Serials(), dropped) << "a mesh changed";
  twPlane3f after;
  ASSERT_TRUE(ReadPlane(after));
  EXPECT_EQ(after.normal.y, placed.normal.y) << "the dropped plane was flipped";

  // Shown again, through the middle: the flip turns it and the cut cuts.
  ASSERT_EQ(twApi_SetTool(kCameraTool), 1);
  ASSERT_TRUE(doSelectAllMesh(false));
  ASSERT_EQ(twApi_SetTool(kPlaneDisplayTool), 1);
  Redraw();
  MoveThrough(Middle());
  ASSERT_TRUE(doFlipPlane());
  ASSERT_TRUE(ReadPlane(after));
  EXPECT_LT(after.normal.y, -0.999f);
  CutAndCheck(true);
  EXPECT_GT(Faces(), 0);
  EXPECT_LT(Faces(), faces);
}

// Whatever way the plane stands, a cut by it leaves nothing past it: every
// face it crosses is cut, also where the model reaches beyond the plane's
// rectangle (fitted to the box of what was selected when it was placed,
// and turned with the plane).  Upright planes and a tilted one through the
// frames of a scan, through the shared scan's own frames, and through a
// closed shape; one plane fitted to a single frame and cutting them all.
struct UprightCut {
  const char* name;
  int source;       // 0 the frames, 1 the raw scan file, 2 the closed shape
  int orientation;  // of the plane editor: 1 normal along x, 0 along z
  float tilt;       // degrees about the plane's u axis
  bool oneFrame;    // fitted to the first frame only
};

void PrintTo(const UprightCut& c, std::ostream* out) { *out << c.name; }

class PlaneCutUpright : public PlaneCutCommandsKernelTest, public ::testing::WithParamInterface<UprightCut> {};

TEST_P(PlaneCutUpright, LeavesNothingPastThePlane)
{
  const UprightCut& c = GetParam();
  const twScannedShape& scan = twScannedShape::Get();
  if (c.source == 0) {
    ImportSeparate();
  } else {
    ASSERT_TRUE(scan.Ok()) << scan.Error();
    ImportFile(c.source == 1 ? scan.VrdPath() : scan.ShapeStl());
  }
  if (c.oneFrame) {
    ASSERT_TRUE(meshes_list_.size() > 1);
    meshes_->ClearSelection();
    meshes_->SelectObject(meshes_list_.front()->GetIndex(), false);
  } else {
    ASSERT_TRUE(doSelectAllMesh(false));
  }
  ASSERT_TRUE(doSetPlaneYZ());
  if (c.orientation == 0)
    ASSERT_TRUE(doSetPlaneXY());
  ASSERT_EQ(twApi_SetTool(kPlaneDisplayTool), 1);
  Redraw();
  // The tool's button sets the level plane; the editor's own command
  // fits the upright one to the selection.
  if (c.orientation == 0) {
    ASSERT_TRUE(doSetPlaneXY());
  } else {
    ASSERT_TRUE(doSetPlaneYZ());
  }
  ASSERT_TRUE(doResetPlane());
  twPlane3f plane;
  ASSERT_TRUE(ReadPlane(plane));
  ASSERT_LT(std::abs(plane.normal.y), 1e-6f) << "upright";
  MoveThrough(Middle());
  if (c.tilt != 0.0f) {
    ASSERT_TRUE(doSetPlaneRotateAngle(c.tilt));
    ASSERT_TRUE(doRotatePlus());
  }
  const int faces = Faces();
  CutAndCheck(true);
  EXPECT_GT(Faces(), 0);
  EXPECT_LT(Faces(), faces);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, PlaneCutUpright,
    ::testing::Values(UprightCut{"FramesAlongX", 0, 1, 0, false}, UprightCut{"FramesAlongZ", 0, 0, 0, false},
                      UprightCut{"FramesTilted", 0, 1, 35, false}, UprightCut{"FramesFittedToOne", 0, 1, 0, true},
                      UprightCut{"ScanAlongX", 1, 1, 0, false}, UprightCut{"ScanAlongZ", 1, 0, 0, false},
                      UprightCut{"ScanTilted", 1, 1, 35, false}, UprightCut{"ScanFittedToOneFrame", 1, 1, 0, true},
                      UprightCut{"ClosedShapeAlongX", 2, 1, 0, false}, UprightCut{"ClosedShapeAlongZ", 2, 0, 0, false},
                      UprightCut{"ClosedShapeTilted", 2, 0, 35, false}),
    [](const ::testing::TestParamInfo<UprightCut>& info) { return std::string(info.param.name); });

}  // namespace
