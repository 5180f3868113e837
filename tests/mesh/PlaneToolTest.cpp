// The plane tool (0x6000) and its direct variants (0x3003 printer editor,
// 0x6001 and 0x6008 curve creators, 0x6007 cookie cutter) as the desktop
// program drives them: a box (0,0,0)-(2,4,10) and a sphere beside it, from
// generated STL, in the front orthographic view (x right, y up, the viewer
// on +z).  The plane is the analytic plane named by long flag 0x27000.

#include "MeshFixtures.h"
#include "MeshToolHost.h"
#include "MeshToolProbe.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPlane3d.h"
#include "twPlane3f.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCopyMesh.h"
#include "twTaskDataDeleteMesh.h"
#include "twTaskDataOrientByPlane.h"
#include "twTaskDataPlaneCutMesh.h"
#include "twTaskDataPlaneSculptMesh.h"
#include "twTaskDataPlaneSectionCurve.h"
#include "twTaskDataPlaneWidgetEditor.h"
#include "twTaskDataSculptMesh.h"
#include "twTaskMgr.h"
#include "twTool.h"
#include "twToolMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twWidget.h"
#include "twWidgetData.h"
#include "twXformf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Named: the tests of this program share unity batches.
namespace plane_tool_test {

constexpr int kPlaneTool = 0x6000, kPrinterTool = 0x3003, kCurveCreatorTool = 0x6001;
constexpr int kCurveCreatorMode1 = 0x6008, kCookieCutterTool = 0x6007;
constexpr int kPlaneWidget = 5;
constexpr int kFlagPlaneId = 0x27000, kActivePlane = 0x130000;
constexpr int kFlagClipByPlane = 0x10111, kFlagClipBothSides = 0x10112;
constexpr int kFlagExtraPlaneDrawing = 0x19006, kFlagKeepAspect = 0x19004, kFlagPlaneStyle = 0x20082;
constexpr int kFlagPageHeight = 0x4B000, kFlagPageWidth = 0x4B001;

const twVec3f kBoxLow{0, 0, 0}, kBoxHigh{2, 4, 10};
const twVec3f kSphereCentre{6, 2, 5};
constexpr float kSphereRadius = 1.5f;

class PlaneScene {
public:
  bool SetUp()
  {
    if (!host.Ready())
      return false;
    app = host.App();
    box = host.Import("box", MeshFixtures::Box(kBoxLow, kBoxHigh));
    sphere = host.Import("sphere", MeshFixtures::Sphere(kSphereCentre, kSphereRadius));
    return box >= 0 && sphere >= 0 && Frame();
  }
  bool Frame()
  {
    if (!host.SetViewType(MeshToolHost::kFrontView))
      return false;
    oracle = std::make_unique<MeshOracle>(host.Oracle());
    return true;
  }
  // The mesh selected without a gesture, then the tool entered afresh.
  bool EnterWith(int tool, int mesh)
  {
    if (!host.SetTool(0))
      return false;
    Meshes()->ClearSelection();
    if (mesh >= 0)
      Meshes()->SelectObject(mesh, false);
    return host.SetTool(tool) && Frame();
  }

  twSurfaceMgr* Meshes() { return app->GetDataBaseMgr()->GetSurfaceMgr(); }
  twAnalyticSurfaceMgr* Analytics() { return app->GetDataBaseMgr()->GetAnalyticSurfaceMgr(); }
  twTool* Tool() { return app->GetToolMgr()->GetCurrentTool(); }
  twWidget* Widget() { return app->GetToolMgr()->GetWidget(kPlaneWidget); }
  twWidgetData* WidgetData() { return Widget() ? Widget()->GetWidgetData() : nullptr; }
  bool Shown() { return WidgetData() && WidgetData()->shown; }

  bool HasPlane(int id = kActivePlane) { return Analytics()->IsPlane(id); }
  twPlane3d Plane(int id = kActivePlane)
  {
    twPlane3d plane;
    if (twAnalyticPlane* object = Analytics()->GetPlane(id))
      object->GetPlane3d(plane);
    return plane;
  }
  void SetPlane(const twPlane3d& plane, int id = kActivePlane) { Analytics()->GetPlane(id)->SetPlane3d(plane); }

  std::vector<twVec3d> Positions(int mesh)
  {
    std::vector<twVec3d> out;
    twPointSet* vertices = Meshes()->GetMesh(mesh)->GetPointSetSlot(0);
    for (int v = 0; v < vertices->GetNumElements(); ++v)
      if (vertices->IsElementUsed(v))
        out.push_back(twVec3d(*vertices->GetPoint(v)));
    return out;
  }
  int Faces(int mesh) { return Meshes()->GetMesh(mesh)->GetTriSet()->GetNumLiveElements(); }

  twVec2d Window(const twVec3d& p) const { return oracle->Window(p); }

  // A new record of the task, one reference held by the caller.
  template <class Record>
  Record* NewRecord(int taskId)
  {
    twTaskData* made = app->GetTaskMgr()->CreateTaskData(taskId);
    if (!made)
      return nullptr;
    made->AddRef();
    return dynamic_cast<Record*>(made);
  }

  MeshToolHost host;
  twApp* app = nullptr;
  int box = -1, sphere = -1;
  std::unique_ptr<MeshOracle> oracle;
};

::testing::AssertionResult Near(const twVec3d& got, const twVec3d& want, double tolerance = 1e-5)
{
  if ((got - want).Length() <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ") instead of (" << want.x
                                       << ", " << want.y << ", " << want.z << ")";
}

// Where the plane widget's outline lies: the pixels its grey line and
// corner points changed (its axes are black, red and green), in window
// pixels with y downwards.
MeshToolHost::ChangedPixels Outline(const std::vector<unsigned char>& with, const std::vector<unsigned char>& without)
{
  MeshToolHost::ChangedPixels outline;
  for (int row = 0; row < MeshToolHost::kHeight; ++row)
    for (int column = 0; column < MeshToolHost::kWidth; ++column) {
      const size_t at = (size_t(row) * MeshToolHost::kWidth + size_t(column)) * 3;
      const bool changed = with[at] != without[at] || with[at + 1] != without[at + 1] || with[at + 2] != without[at + 2];
      const bool grey = with[at] >= 100 && with[at] == with[at + 1] && with[at] == with[at + 2];
      if (!changed || !grey)
        continue;
      const int y = MeshToolHost::kHeight - 1 - row;  // rows are bottom-up
      ++outline.count;
      outline.left = std::min(outline.left, column);
      outline.right = std::max(outline.right, column);
      outline.top = std::min(outline.top, y);
      outline.bottom = std::max(outline.bottom, y);
    }
  return outline;
}

class PlaneToolTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(scene.SetUp()); }

  // The tool entered with the box selected: the plane fitted to the box.
  void EnterWithBox(int tool = kPlaneTool) { ASSERT_TRUE(scene.EnterWith(tool, scene.box)); }

  // The box entered, the plane moved to z = 5 and made wide enough to
  // cross it, and a cut record at the widget that drops the positive side;
  // null when the kernel gives no record.
  twTaskDataPlaneCutMesh* CutAtTheMiddle()
  {
    EnterWithBox();
    twPlane3d middle = scene.Plane();
    middle.origin = {1, 2, 5};
    middle.umin = middle.vmin = -10;
    middle.umax = middle.vmax = 10;
    scene.SetPlane(middle);
    auto* cut = scene.NewRecord<twTaskDataPlaneCutMesh>(0x2017);
    if (cut) {
      cut->opCode = 1;
      cut->deleteSide = 1;
    }
    return cut;
  }

  // A request through the kernel (which waits while busy), answered as
  // twApi_OnTaskRequest answers.
  bool Request(int taskId, twTaskData* record) { return twApi_OnTaskRequest(taskId, record, 1) == 1; }

  PlaneScene scene;
};

// Enter with a selection: the plane 0x130000 fitted to the box's +z face
// (XY through its centre, sized 0.6 of the larger side with the aspect
// kept), active, the display clipping by it; the widget shown and placed.
// A first Enter also must not fit the plane another tool left under the
// id (here no plane at all under the default id).
TEST_F(PlaneToolTest, EnterWithASelectionFitsPlane130000ToTheBox)
{
  scene.app->SetLongFlag(kFlagPlaneId, 0x100000, false);
  ASSERT_TRUE(scene.app->GetBooleanFlag(kFlagKeepAspect));
  EnterWithBox();
  EXPECT_EQ(scene.app->GetLongFlag(kFlagPlaneId), kActivePlane);
  EXPECT_TRUE(scene.app->GetBooleanFlag(kFlagClipByPlane));
  EXPECT_FALSE(scene.app->GetBooleanFlag(kFlagClipBothSides));
  ASSERT_TRUE(scene.HasPlane());
  EXPECT_FALSE(scene.HasPlane(0x100000)) << "the plane under the old id was not touched";
  EXPECT_TRUE(scene.Analytics()->IsPlaneActive(kActivePlane));
  const twPlane3d plane = scene.Plane();
  EXPECT_TRUE(Near(plane.origin, {1, 2, 10}));
  EXPECT_TRUE(Near(plane.normal, {0, 0, 1}));
  EXPECT_NEAR(plane.umax, 2.4, 1e-5);
  EXPECT_NEAR(plane.vmax, 2.4, 1e-5);
  ASSERT_TRUE(scene.Shown());
  EXPECT_TRUE(scene.WidgetData()->placed);

  // Without a selection the widget stays hidden and the plane as it is.
  ASSERT_TRUE(scene.EnterWith(kPlaneTool, -1));
  EXPECT_FALSE(scene.Shown());
  EXPECT_TRUE(Near(scene.Plane().origin, {1, 2, 10}));
}

// A fit with refit off keeps an existing plane (only switching it active);
// the widget synchronisation refits it.  The curve creators always write
// the plane from the widget.
TEST_F(PlaneToolTest, AnExistingPlaneIsKeptUnlessTheFitIsForced)
{
  EnterWithBox();
  twPlane3d moved = scene.Plane();
  moved.origin = {7, 7, 7};
  scene.SetPlane(moved);
  ASSERT_TRUE(scene.EnterWith(kPlaneTool, scene.box));
  EXPECT_TRUE(Near(scene.Plane().origin, {7, 7, 7})) << "plane mode 2 keeps the plane";
  EXPECT_TRUE(scene.Analytics()->IsPlaneActive(kActivePlane));

  ASSERT_TRUE(scene.Tool()->SyncWidget());
  EXPECT_TRUE(Near(scene.Plane().origin, {1, 2, 10})) << "the synchronisation refits";

  for (const int tool : {kCurveCreatorTool, kCurveCreatorMode1}) {
    SCOPED_TRACE(tool);
    scene.SetPlane(moved);
    ASSERT_TRUE(scene.EnterWith(tool, scene.box));
    EXPECT_TRUE(Near(scene.Plane().origin, {1, 2, 10})) << "the curve creator's set-up is forced";
  }
}

// The display flags of the plane modes on Enter, and what Exit puts back.
TEST_F(PlaneToolTest, PlaneModesSetTheirDisplayFlagsAndExitRestoresThem)
{
  const struct {
    int tool;
    bool clip, bothSides, extraDrawing;
    int style;
  } rows[] = {
      {kPrinterTool, false, false, false, 5},     // mode 0
      {kCurveCreatorMode1, true, true, false, 5}, // mode 1
      {kPlaneTool, true, false, false, 5},        // mode 2
      {kCookieCutterTool, true, false, true, 8},  // mode 4
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.tool);
    ASSERT_TRUE(scene.host.SetTool(0));
    scene.app->SetLongFlag(kFlagPlaneStyle, 5, false);
    scene.app->SetLongFlag(kFlagPlaneId, 0x100000, false);
    scene.app->SetBooleanFlag(kFlagKeepAspect, true, false);
    ASSERT_TRUE(scene.EnterWith(row.tool, scene.box));
    EXPECT_EQ(scene.app->GetBooleanFlag(kFlagClipByPlane), row.clip);
    EXPECT_EQ(scene.app->GetBooleanFlag(kFlagClipBothSides), row.bothSides);
    EXPECT_EQ(scene.app->GetBooleanFlag(kFlagExtraPlaneDrawing), row.extraDrawing);
    EXPECT_EQ(scene.app->GetLongFlag(kFlagPlaneStyle), row.style);
    EXPECT_EQ(scene.app->GetLongFlag(kFlagPlaneId), kActivePlane);
    EXPECT_EQ(scene.app->GetBooleanFlag(kFlagKeepAspect), row.tool != kCookieCutterTool);
    ASSERT_TRUE(scene.host.SetTool(0));
    EXPECT_FALSE(scene.app->GetBooleanFlag(kFlagClipByPlane));
    EXPECT_FALSE(scene.app->GetBooleanFlag(kFlagExtraPlaneDrawing));
    EXPECT_EQ(scene.app->GetLongFlag(kFlagPlaneStyle), 5) << "the style before Enter";
    EXPECT_FALSE(scene.Shown());
  }
  scene.app->SetBooleanFlag(kFlagKeepAspect, true, false);
}

// A drag of the plane moves the plane, no mesh; the status line shows the
// plane's origin.  A double click snaps the plane along its normal to the
// surface point under the cursor, and does nothing over the background.
TEST_F(PlaneToolTest, DragsMoveOnlyThePlaneAndADoubleClickSnapsItAlongItsNormal)
{
  EnterWithBox();
  const std::vector<twVec3d> boxBefore = scene.Positions(scene.box);
  const std::vector<twVec3d> sphereBefore = scene.Positions(scene.sphere);
  const twVec2d centre = scene.Window({1, 2, 10});
  scene.host.Drain();
  scene.host.Gesture(MeshToolHost::kLeft, {{float(centre.x), float(centre.y)},
                                           {float(centre.x + 10), float(centre.y)},
                                           {float(centre.x + 20), float(centre.y + 10)}});
  EXPECT_EQ(scene.Positions(scene.box), boxBefore);
  EXPECT_EQ(scene.Positions(scene.sphere), sphereBefore);
  const twPlane3d dragged = scene.Plane();
  const std::vector<twMsg> status = MeshToolHost::Of(scene.host.Drain(), twMsg::kStatus, 15);
  ASSERT_FALSE(status.empty()) << "the drag reports the plane";
  EXPECT_NEAR(status.back().GetFloat(0), dragged.origin.x, 1e-4);
  EXPECT_NEAR(status.back().GetFloat(1), dragged.origin.y, 1e-4);
  EXPECT_NEAR(status.back().GetFloat(2), dragged.origin.z, 1e-4);

  // Turned to face +x beside the box, the plane snaps to the point of the
  // box's front face that is double-clicked: its origin moves along x
  // only.
  twPlane3d side = dragged;
  side.origin = {-3, 1, 4};
  side.SetAxes({0, 1, 0}, {0, 0, 1});
  scene.SetPlane(side);
  ASSERT_TRUE(scene.host.Redraw());
  const twVec2d onFace = scene.Window({1.5, 2, 10});
  scene.host.DoubleClick(MeshToolHost::kLeft, float(onFace.x), float(onFace.y));
  const twPlane3d snapped = scene.Plane();
  EXPECT_NEAR(snapped.origin.x, 1.5, 0.02);
  EXPECT_EQ(snapped.origin.y, side.origin.y) << "moved along its normal only";
  EXPECT_EQ(snapped.origin.z, side.origin.z);
  EXPECT_TRUE(Near(snapped.normal, side.normal, 1e-12));
  EXPECT_EQ(snapped.umax, side.umax);
  EXPECT_EQ(snapped.vmax, side.vmax);
  EXPECT_EQ(scene.Positions(scene.box), boxBefore);

  scene.host.DoubleClick(MeshToolHost::kLeft, 5, 5);
  EXPECT_TRUE(Near(scene.Plane().origin, snapped.origin, 0)) << "the background leaves the plane";
}

// A mesh placed by its transform under key 0 (as each frame of a scan is)
// is drawn, and double-clicked, where the placement puts it: here the box
// tipped 20 degrees about x and moved up and back.  The double click snaps
// a plane facing the viewer to the depth of the point drawn under the
// cursor (7.08), not to where the box's stored front face lies (10).
TEST_F(PlaneToolTest, ADoubleClickOnAPlacedMeshSnapsThePlaneToTheDrawnPoint)
{
  EnterWithBox();
  const float a = 20.0f * 3.14159265f / 180.0f;
  twXformf placement;
  placement(1, 1) = std::cos(a), placement(1, 2) = -std::sin(a);
  placement(2, 1) = std::sin(a), placement(2, 2) = std::cos(a);
  placement(1, 3) = 3.0f, placement(2, 3) = -3.0f;
  scene.Meshes()->GetMesh(scene.box)->SetTransform(0, placement.m);

  twPlane3d facing = scene.Plane();
  facing.origin = {-3, -2, -5};
  facing.SetAxes({1, 0, 0}, {0, 1, 0});
  ASSERT_TRUE(Near(facing.normal, {0, 0, 1}, 1e-12));
  scene.SetPlane(facing);
  ASSERT_TRUE(scene.host.Redraw());

  // A point of the box's front face, stored and as drawn.
  const twVec3d drawn(placement.TransformAffinePoint({1.0f, 2.0f, 10.0f}));
  const twVec2d onFace = scene.Window(drawn);
  scene.host.DoubleClick(MeshToolHost::kLeft, float(onFace.x), float(onFace.y));
  const twPlane3d snapped = scene.Plane();
  EXPECT_NEAR(snapped.origin.z, drawn.z, 0.02) << "the depth of the drawn point";
  EXPECT_EQ(snapped.origin.x, facing.origin.x) << "moved along its normal only";
  EXPECT_EQ(snapped.origin.y, facing.origin.y);
}

// 'c' recreates the plane on the box from -1 to 1 and shows the widget;
// 'm' gives a copy of the plane a mesh once, and only while the widget is
// shown.
TEST_F(PlaneToolTest, KeyCResetsThePlaneAndKeyMMeshesACopyOnce)
{
  constexpr int kMeshedPlane = 0x1F007B;
  ASSERT_TRUE(scene.EnterWith(kPlaneTool, -1));
  ASSERT_FALSE(scene.Shown());
  const int meshesBefore = scene.Meshes()->GetNumObjects();
  scene.host.KeyStroke('M');
  EXPECT_FALSE(scene.HasPlane(kMeshedPlane)) << "no widget shown";

  scene.host.KeyStroke('C');
  EXPECT_TRUE(scene.Shown());
  const twPlane3d reset = scene.Plane();
  EXPECT_TRUE(Near(reset.origin, {0, 0, 1}));
  EXPECT_TRUE(Near(reset.normal, {0, 0, 1}));
  EXPECT_NEAR(reset.umax, 1.2, 1e-5);

  scene.host.KeyStroke('M');
  ASSERT_TRUE(scene.HasPlane(kMeshedPlane));
  EXPECT_TRUE(Near(scene.Plane(kMeshedPlane).origin, reset.origin, 0));
  EXPECT_EQ(scene.Meshes()->GetNumObjects(), meshesBefore + 1) << "the copy's mesh";
  scene.host.KeyStroke('M');
  EXPECT_EQ(scene.Meshes()->GetNumObjects(), meshesBefore + 1) << "made once";
}

// The request filter: requests that concern the plane carry it.
TEST_F(PlaneToolTest, DeleteAndCopyRequestsRunInTheBackgroundWithThePlane)
{
  ASSERT_TRUE(scene.EnterWith(kPlaneTool, scene.sphere));
  // A plane smaller than the sphere in front of it: the crop keeps what
  // lies inside its ellipse.
  twPlane3d small = scene.Plane();
  ASSERT_TRUE(Near(small.origin, {6, 2, 6.5}));
  small.umin = small.vmin = -0.75;
  small.umax = small.vmax = 0.75;
  scene.SetPlane(small);
  const int facesBefore = scene.Faces(scene.sphere);

  auto* del = scene.NewRecord<twTaskDataDeleteMesh>(0x200B);
  ASSERT_NE(del, nullptr);
  del->opCode = 3;
  EXPECT_FALSE(Request(0x200B, del)) << "an operation not by the plane runs nowhere";
  EXPECT_TRUE(scene.Shown());
  del->opCode = 11;
  EXPECT_TRUE(Request(0x200B, del));
  EXPECT_FALSE(scene.Shown()) << "the widget goes before the edit";
  ASSERT_TRUE(scene.host.Pump());
  ASSERT_NE(scene.Meshes()->GetMesh(scene.sphere), nullptr);
  EXPECT_LT(scene.Faces(scene.sphere), facesBefore) << "cropped to the plane";
  EXPECT_GT(scene.Faces(scene.sphere), 0);
  for (const twVec3d& p : scene.Positions(scene.sphere))
    EXPECT_LT(std::hypot(p.x - 6, p.y - 2), 0.75 + 0.3) << "within a face of the ellipse";
  EXPECT_EQ(del->opCode, 11) << "the request itself is left alone";

  // Copies by the plane: the spy task on the worker; 24 runs nowhere.
  MeshToolProbe* probe = scene.host.Probe();
  ASSERT_TRUE(scene.EnterWith(kPlaneTool, scene.sphere));
  auto* copy = scene.NewRecord<twTaskDataCopyMesh>(0x2014);
  ASSERT_NE(copy, nullptr);
  for (const int op : {24, 4}) {
    probe->Clear();
    copy->opCode = op;
    EXPECT_FALSE(Request(0x2014, copy)) << op;
    ASSERT_TRUE(scene.host.Pump());
    EXPECT_TRUE(probe->RunsOf(0x2014).empty()) << op;
  }
  for (const int op : {16, 17, 26}) {
    ASSERT_TRUE(scene.EnterWith(kPlaneTool, scene.sphere));
    probe->Clear();
    copy->opCode = op;
    EXPECT_TRUE(Request(0x2014, copy)) << op;
    ASSERT_TRUE(scene.host.Pump());
    const std::vector<MeshToolProbe::Run> runs = probe->RunsOf(0x2014);
    ASSERT_EQ(runs.size(), 1u) << op;
    EXPECT_EQ(runs[0].opCode, op);
    EXPECT_NE(runs[0].thread, std::this_thread::get_id()) << "on the worker";
  }
  // Without a selection neither runs.
  ASSERT_TRUE(scene.EnterWith(kPlaneTool, -1));
  probe->Clear();
  copy->opCode = 17;
  EXPECT_FALSE(Request(0x2014, copy));
  del->opCode = 11;
  EXPECT_FALSE(Request(0x200B, del));
  ASSERT_TRUE(scene.host.Pump());
  EXPECT_TRUE(probe->RunsOf(0x2014).empty());
  del->Release();
  copy->Release();
}

// A cut at the widget becomes a cut with the plane: the positive side of
// the box goes.
TEST_F(PlaneToolTest, ACutAtTheWidgetCutsWithThePlane)
{
  auto* cut = CutAtTheMiddle();
  ASSERT_NE(cut, nullptr);
  EXPECT_TRUE(Request(0x2017, cut));
  ASSERT_TRUE(scene.host.Pump());
  double highest = -1e9;
  for (const twVec3d& p : scene.Positions(scene.box))
    highest = std::max(highest, p.z);
  EXPECT_NEAR(highest, 5.0, 1e-4) << "the part above the plane is gone";
  EXPECT_TRUE(scene.Shown()) << "a fine cut keeps the widget";
  cut->Release();
}

// The end of a cut is handed to the tool on a later timer tick, which may
// come while the next background run is already changing the meshes.  The
// tool packs the meshes only once that run is over: packing under it
// compacted the very sets the run was walking.
TEST_F(PlaneToolTest, TheEndOfACutWaitsForTheNextRunToFinish)
{
  auto* cut = CutAtTheMiddle();
  ASSERT_NE(cut, nullptr);
  ASSERT_TRUE(Request(0x2017, cut));
  // The cut is over; its end has not been handed over yet.
  while (twApi_IsTaskComplete() != 1) {
  }
  // A free vertex slot that only a pack closes.
  twPointSet* vertices = scene.Meshes()->GetMesh(scene.box)->GetPointSetSlot(0);
  vertices->DeleteElement(vertices->AddElement());
  const int slots = vertices->GetNumElements();

  MeshToolProbe* probe = scene.host.Probe();
  twTaskMgr* tasks = scene.app->GetTaskMgr();
  twTaskData* blocker = tasks->CreateTaskData(MeshToolProbe::kBlockerTask);
  ASSERT_NE(blocker, nullptr);
  blocker->AddRef();
  ASSERT_EQ(tasks->RunTaskInBackground(kPlaneTool, MeshToolProbe::kBlockerTask, blocker), MeshToolProbe::kBlockerTask);
  ASSERT_TRUE(scene.app->IsBusy());
  for (int tick = 0; tick < 3; ++tick)
    twApi_OnTimer(0);
  EXPECT_EQ(vertices->GetNumElements(), slots) << "packed while another run was changing the meshes";

  probe->Release(MeshToolProbe::kBlockerTask);
  ASSERT_TRUE(scene.host.Pump(3));
  probe->Hold(MeshToolProbe::kBlockerTask);
  EXPECT_LT(vertices->GetNumElements(), slots) << "packed once the kernel is free";
  double highest = -1e9;
  for (const twVec3d& p : scene.Positions(scene.box))
    highest = std::max(highest, p.z);
  EXPECT_NEAR(highest, 5.0, 1e-4);
  cut->Release();
}

// Orientation by the plane: the task runs on the request with the plane,
// and the plane it moved is stored back.  The section curve at the widget
// runs as a single section with the plane and is copied back.
TEST_F(PlaneToolTest, OrientAndSectionRequestsCarryThePlaneAndGiveItBack)
{
  EnterWithBox();
  twPlane3d tilted = scene.Plane();
  tilted.origin = {1, 2, 5};
  tilted.SetAxes({1, 0, 0}, {0, 0.8, 0.6});
  scene.SetPlane(tilted);
  auto* orient = scene.NewRecord<twTaskDataOrientByPlane>(0x2022);
  ASSERT_NE(orient, nullptr);
  EXPECT_TRUE(Request(0x2022, orient));
  const twPlane3d after = scene.Plane();
  EXPECT_TRUE(Near(after.origin, twVec3d(orient->plane.origin), 1e-5));
  EXPECT_TRUE(Near(after.normal, twVec3d(orient->plane.normal), 1e-5));
  EXPECT_FALSE(Near(after.normal, tilted.normal, 1e-3)) << "the task moved the plane";
  orient->Release();

  MeshToolProbe* probe = scene.host.Probe();
  probe->Clear();
  auto* section = scene.NewRecord<twTaskDataPlaneSectionCurve>(0x5001);
  ASSERT_NE(section, nullptr);
  section->opCode = 4;
  section->scope = 2;
  EXPECT_TRUE(Request(0x5001, section));
  const std::vector<MeshToolProbe::Run> runs = probe->RunsOf(0x5001);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].opCode, 0);
  EXPECT_EQ(section->opCode, 0) << "copied back";
  EXPECT_EQ(section->scope, 1);
  EXPECT_TRUE(section->limitToRectangle);
  EXPECT_TRUE(Near(twVec3d(section->plane.origin), after.origin, 1e-5));
  EXPECT_EQ(section->status, MeshToolProbe::kRunMark + runs[0].number);
  section->Release();
}

// A plane sculpt becomes a hole projection onto the plane: the rims of the
// grid's two holes land on the plane, the rest of the grid stays.
TEST_F(PlaneToolTest, APlaneSculptProjectsTheHoleRimsOntoThePlane)
{
  const int grid = scene.host.Import("grid", MeshFixtures::Grid({20, 0, 0}, 1.0f, 8, 6, {{1, 1, 2, 2}, {5, 2, 1, 2}}));
  ASSERT_GE(grid, 0);
  ASSERT_TRUE(scene.EnterWith(kPlaneTool, grid));
  twPlane3d flat = scene.Plane();
  flat.origin = {24, 3, 0.5};
  flat.SetAxes({1, 0, 0}, {0, 1, 0});
  scene.SetPlane(flat);
  const std::vector<twVec3d> before = scene.Positions(grid);
  auto* sculpt = scene.NewRecord<twTaskDataPlaneSculptMesh>(0x200E);
  ASSERT_NE(sculpt, nullptr);
  sculpt->opCode = 0;
  EXPECT_TRUE(Request(0x200E, sculpt));
  const std::vector<twVec3d> after = scene.Positions(grid);
  ASSERT_EQ(after.size(), before.size());
  int onPlane = 0, kept = 0;
  for (size_t i = 0; i < after.size(); ++i) {
    if (std::fabs(after[i].z - 0.5) < 1e-5)
      ++onPlane;
    else if (after[i] == before[i])
      ++kept;
  }
  // Every boundary loop is a hole: the grid's border (2 (9 + 7) - 4
  // points), the 3 x 3 points around the first hole less its inside, and
  // the 2 x 3 around the second.
  EXPECT_EQ(onPlane, 28 + 8 + 6);
  EXPECT_EQ(onPlane + kept, int(after.size()));
  sculpt->Release();
}

// Requests that would read a plane the id does not hold answer false and
// make no plane; the editor's own edits answer what ran.
TEST_F(PlaneToolTest, RequestsWithoutAPlaneAnswerFalseAndMakeNone)
{
  constexpr int kNoPlane = 0x130077;
  EnterWithBox();
  scene.app->SetLongFlag(kFlagPlaneId, kNoPlane, false);
  const std::vector<twVec3d> before = scene.Positions(scene.box);

  auto* cut = scene.NewRecord<twTaskDataPlaneCutMesh>(0x2017);
  auto* sculpt = scene.NewRecord<twTaskDataPlaneSculptMesh>(0x200E);
  auto* orient = scene.NewRecord<twTaskDataOrientByPlane>(0x2022);
  auto* section = scene.NewRecord<twTaskDataPlaneSectionCurve>(0x5001);
  auto* del = scene.NewRecord<twTaskDataDeleteMesh>(0x200B);
  ASSERT_TRUE(cut && sculpt && orient && section && del);
  cut->opCode = 1;
  section->opCode = 4;
  del->opCode = 11;
  const struct {
    int taskId;
    twTaskData* record;
  } rows[] = {{0x2017, cut}, {0x200E, sculpt}, {0x2022, orient}, {0x5001, section}, {0x200B, del}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.taskId);
    EXPECT_FALSE(Request(row.taskId, row.record));
    ASSERT_TRUE(scene.host.Pump());
    EXPECT_FALSE(scene.HasPlane(kNoPlane));
  }
  EXPECT_EQ(scene.Positions(scene.box), before);
  for (const auto& row : rows)
    row.record->Release();
}

TEST_F(PlaneToolTest, PlaneEditorRequestsAnswerWhatRan)
{
  EnterWithBox();
  auto* edit = dynamic_cast<twTaskDataPlaneWidgetEditor*>(twApi_GetDefaultTaskData(0xE003));
  ASSERT_NE(edit, nullptr);
  const twPlane3d fitted = scene.Plane();

  edit->opCode = 7;
  EXPECT_FALSE(Request(0xE003, edit)) << "nothing runs";
  edit->opCode = 2;
  EXPECT_TRUE(Request(0xE003, edit));
  EXPECT_TRUE(Near(scene.Plane().normal, -fitted.normal)) << "flipped";
  edit->opCode = 9;
  EXPECT_TRUE(Request(0xE003, edit));
  EXPECT_TRUE(Near(scene.Plane(0x110000).normal, -fitted.normal)) << "kept";

  // Moved away, then fitted again by operation 0.
  twPlane3d away = scene.Plane();
  away.origin = {9, 9, 9};
  scene.SetPlane(away);
  edit->opCode = 0;
  EXPECT_TRUE(Request(0xE003, edit));
  EXPECT_TRUE(Near(scene.Plane().origin, {1, 2, 10}));

  // Operation 8: a plane displacement on the worker by the sculpt amount.
  MeshToolProbe* probe = scene.host.Probe();
  probe->Clear();
  edit->opCode = 8;
  edit->extendDistance = 0.25f;
  EXPECT_TRUE(Request(0xE003, edit));
  ASSERT_TRUE(scene.host.Pump());
  const std::vector<MeshToolProbe::Run> runs = probe->RunsOf(0x200D);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NE(runs[0].thread, std::this_thread::get_id());
  EXPECT_EQ(runs[0].option, 1) << "the selected meshes";

  // Without a shown widget ops 0, 8 and 9 run nothing.
  ASSERT_TRUE(scene.EnterWith(kPlaneTool, -1));
  probe->Clear();
  for (const int op : {0, 8, 9}) {
    edit->opCode = op;
    EXPECT_FALSE(Request(0xE003, edit)) << op;
  }
  ASSERT_TRUE(scene.host.Pump());
  EXPECT_TRUE(probe->RunsOf(0x200D).empty());
  edit->opCode = 0;
}

// While a background run holds the kernel, the edits that would start
// another answer false and run nothing; the filter is called directly
// (twApi_OnTaskRequest waits while busy).
TEST_F(PlaneToolTest, BackgroundEditsAnswerFalseWhileBusy)
{
  EnterWithBox();
  twTool* tool = scene.Tool();
  MeshToolProbe* probe = scene.host.Probe();
  twTaskMgr* tasks = scene.app->GetTaskMgr();
  const int facesBefore = scene.Faces(scene.box);

  auto* del = scene.NewRecord<twTaskDataDeleteMesh>(0x200B);
  auto* cut = scene.NewRecord<twTaskDataPlaneCutMesh>(0x2017);
  auto* copy = scene.NewRecord<twTaskDataCopyMesh>(0x2014);
  auto* edit = scene.NewRecord<twTaskDataPlaneWidgetEditor>(0xE003);
  ASSERT_TRUE(del && cut && copy && edit);
  del->opCode = 11;
  cut->opCode = 1;
  copy->opCode = 17;
  edit->opCode = 8;

  twTaskData* blocker = tasks->CreateTaskData(MeshToolProbe::kBlockerTask);
  ASSERT_NE(blocker, nullptr);
  blocker->AddRef();
  ASSERT_EQ(tasks->RunTaskInBackground(kPlaneTool, MeshToolProbe::kBlockerTask, blocker), MeshToolProbe::kBlockerTask);
  ASSERT_TRUE(scene.app->IsBusy());
  probe->Clear();
  const struct {
    int taskId;
    twTaskData* record;
    bool needsWidget;
  } rows[] = {{0x200B, del, false}, {0x2017, cut, false}, {0x2014, copy, false}, {0xE003, edit, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.taskId);
    if (row.needsWidget)
      scene.WidgetData()->shown = true;
    EXPECT_FALSE(tool->OnTaskRequest(row.taskId, row.record, false));
  }
  probe->Release(MeshToolProbe::kBlockerTask);
  ASSERT_TRUE(scene.host.Pump());
  probe->Hold(MeshToolProbe::kBlockerTask);
  EXPECT_TRUE(probe->RunsOf(0x2014).empty());
  EXPECT_TRUE(probe->RunsOf(0x200D).empty());
  EXPECT_EQ(scene.Faces(scene.box), facesBefore);
  for (const auto& row : rows)
    row.record->Release();
}

// The wheel and the arrow keys edit the plane by the editor record's part
// kind while the widget is shown, and nothing without it; the printer
// editor always edits part 0.
TEST_F(PlaneToolTest, WheelAndArrowsEditThePlaneByTheRecordsPartKind)
{
  auto* edit = dynamic_cast<twTaskDataPlaneWidgetEditor*>(twApi_GetDefaultTaskData(0xE003));
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(scene.EnterWith(kPlaneTool, -1));
  scene.host.KeyStroke('C');
  ASSERT_TRUE(scene.Shown());
  scene.WidgetData()->shown = false;
  const twPlane3d start = scene.Plane();
  edit->rotationAxis = 0;
  scene.host.Wheel(120);
  scene.host.KeyStroke(MeshToolHost::kUpKey);
  EXPECT_EQ(scene.Plane(), start) << "no widget shown";

  scene.WidgetData()->shown = true;
  scene.host.Drain();
  scene.host.Wheel(120);
  const twPlane3d wheeled = scene.Plane();
  EXPECT_NE(wheeled, start);
  EXPECT_FALSE(MeshToolHost::Of(scene.host.Drain(), twMsg::kStatus, 15).empty()) << "the refresh reports the plane";
  scene.host.KeyStroke(MeshToolHost::kUpKey);
  EXPECT_NE(scene.Plane(), wheeled);

  // Another part kind edits another parameter of the plane.
  scene.SetPlane(start);
  edit->rotationAxis = 2;
  scene.host.Wheel(120);
  const twPlane3d otherPart = scene.Plane();
  EXPECT_NE(otherPart, start);
  EXPECT_NE(otherPart, wheeled);

  ASSERT_TRUE(scene.EnterWith(kPrinterTool, scene.box));
  scene.host.Wheel(120);
  EXPECT_EQ(edit->rotationAxis, 0) << "the printer editor edits part 0";
}

// The plane's widget is drawn around the fitted plane: the outline's
// extremes are the window positions of the plane's corners.
TEST_F(PlaneToolTest, TheWidgetsOutlineIsDrawnAtThePlanesCorners)
{
  EnterWithBox();
  ASSERT_TRUE(scene.Shown());
  // The view frames the box, which the fitted plane overhangs: made
  // smaller, the plane lies within the view.
  twPlane3d plane = scene.Plane();
  plane.umin = -0.8, plane.umax = 0.8;
  plane.vmin = -1.5, plane.vmax = 1.5;
  scene.SetPlane(plane);
  ASSERT_TRUE(scene.host.Redraw());
  const std::vector<unsigned char> with = scene.host.Pixels();
  scene.WidgetData()->shown = false;
  ASSERT_TRUE(scene.host.Redraw());
  const std::vector<unsigned char> without = scene.host.Pixels();
  scene.WidgetData()->shown = true;
  const MeshToolHost::ChangedPixels outline = Outline(with, without);
  ASSERT_GT(outline.count, 0);
  double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
  for (int corner = 0; corner < 4; ++corner) {
    const twVec2d at = scene.Window(plane.GetHandlePoint(corner));
    left = std::min(left, at.x);
    right = std::max(right, at.x);
    top = std::min(top, at.y);
    bottom = std::max(bottom, at.y);
  }
  EXPECT_NEAR(outline.left, std::floor(left), 1);
  EXPECT_NEAR(outline.right, std::floor(right), 1);
  EXPECT_NEAR(outline.top, std::floor(top), 1);
  EXPECT_NEAR(outline.bottom, std::floor(bottom), 1);
}

// The printer editor: a plane facing the viewer at the page's size, drawn
// over the scene; its printable area (the window rectangle of the plane's
// corners) in float flags 0x4B002-5, printed as well, and equal to the
// drawn outline's extremes.
TEST_F(PlaneToolTest, ThePrinterEditorsPrintableAreaIsTheDrawnOutline)
{
  scene.app->SetFloatFlag(kFlagPageWidth, 3.0f, false);
  scene.app->SetFloatFlag(kFlagPageHeight, 2.0f, false);
  // Entered once to frame the view with the plane in the scene, then
  // again in that view: the area is the one of the view drawn.
  ASSERT_TRUE(scene.EnterWith(kPrinterTool, scene.box));
  ASSERT_TRUE(scene.host.SetTool(0));
  scene.Meshes()->SelectObject(scene.box, false);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(scene.host.SetTool(kPrinterTool));
  const std::string printed = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(scene.Shown());
  ASSERT_TRUE(scene.host.Redraw());
  const float minX = scene.app->GetFloatFlag(0x4B002), minY = scene.app->GetFloatFlag(0x4B003);
  const float maxX = scene.app->GetFloatFlag(0x4B004), maxY = scene.app->GetFloatFlag(0x4B005);
  EXPECT_LT(minX, maxX);
  EXPECT_LT(minY, maxY);
  float px[4] = {};
  const size_t at = printed.rfind("Plane corner (");
  ASSERT_NE(at, std::string::npos) << printed;
  ASSERT_EQ(std::sscanf(printed.c_str() + at, "Plane corner (%f %f) -> (%f %f)", &px[0], &px[1], &px[2], &px[3]), 4);
  EXPECT_NEAR(px[0], minX, 1e-3);
  EXPECT_NEAR(px[1], minY, 1e-3);
  EXPECT_NEAR(px[2], maxX, 1e-3);
  EXPECT_NEAR(px[3], maxY, 1e-3);

  const std::vector<unsigned char> with = scene.host.Pixels();
  scene.WidgetData()->shown = false;
  ASSERT_TRUE(scene.host.Redraw());
  const std::vector<unsigned char> without = scene.host.Pixels();
  scene.WidgetData()->shown = true;
  const MeshToolHost::ChangedPixels outline = Outline(with, without);
  ASSERT_GT(outline.count, 0);
  // Window y runs down; the flags are the kernel's (y up).
  // The pixel a line at coordinate c lights is floor(c), give or take
  // the line's width.
  EXPECT_NEAR(outline.left, std::floor(minX), 1);
  EXPECT_NEAR(outline.right, std::floor(maxX), 1);
  EXPECT_NEAR(outline.bottom, std::floor(MeshToolHost::kHeight - minY), 1);
  EXPECT_NEAR(outline.top, std::floor(MeshToolHost::kHeight - maxY), 1);

  // A plain press does not grab the plane; the wheel edits the plane's
  // size through part 0 only.
  const twPlane3d before = scene.Plane();
  const float cx = (minX + maxX) / 2, cy = MeshToolHost::kHeight - (minY + maxY) / 2;
  scene.host.Gesture(MeshToolHost::kLeft, {{cx, cy}, {cx + 20, cy}, {cx + 40, cy}});
  EXPECT_TRUE(Near(scene.Plane().origin, before.origin, 0)) << "without Shift nothing moves";
}

}  // namespace plane_tool_test
