// The box, cylinder and sphere tools (0x6020, 0x6014, 0x601A) as the
// desktop program drives them, on a box mesh (0, 0, 0)-(2, 4, 10) in the
// front view: the primitive made around the selection by the plane widget
// editor's orientation, kept by later fits without a refit, made anew by
// the refits, never fitted to an empty selection and never replaced by a
// plane; the box tool's request filter, busy kernel included.  The
// widgets drawn around what was fitted: PrimitivePixelTest.cpp.

#include "MeshFixtures.h"
#include "MeshToolHost.h"
#include "MeshToolProbe.h"
#include "twAnalyticCylinder.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSphere.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApi.h"
#include "twApp.h"
#include "twCylinder3f.h"
#include "twDataBaseMgr.h"
#include "twPlane3f.h"
#include "twPointSet.h"
#include "twSphere3f.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCopyMesh.h"
#include "twTaskDataPlaneCutMesh.h"
#include "twTaskDataPlaneWidgetEditor.h"
#include "twTaskMgr.h"
#include "twTool.h"
#include "twToolMgr.h"
#include "twTriMesh.h"
#include "twWidget.h"
#include "twWidgetData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

// Named: the tests of this program share unity batches.
namespace primitive_tools_test {

constexpr int kBoxTool = 0x6020, kCylinderTool = 0x6014, kSphereTool = 0x601A;
constexpr int kBoxWidget = 11, kSphereWidget = 12, kCylinderWidget = 13;
constexpr int kBoxIdFlag = 0x27008, kCylinderIdFlag = 0x27004, kSphereIdFlag = 0x27006;
constexpr int kPlaneEdit = 0xE003;
constexpr int kTaskDelete = 0x200B, kTaskSculpt = 0x200D, kTaskPlaneSculpt = 0x200E, kTaskCopy = 0x2014,
              kTaskPlaneCut = 0x2017, kTaskSection = 0x5001;
constexpr int kConstrainedKind = 0x1A000000;

struct Tool {
  const char* name;
  int id, widget, idFlag;
};
const Tool kBox{"box", kBoxTool, kBoxWidget, kBoxIdFlag};
const Tool kCylinder{"cylinder", kCylinderTool, kCylinderWidget, kCylinderIdFlag};
const Tool kSphere{"sphere", kSphereTool, kSphereWidget, kSphereIdFlag};

class PrimitiveToolsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.Ready());
    app = host.App();
    mesh = host.Import("box", MeshFixtures::Box(low, high));
    ASSERT_GE(mesh, 0);
    ASSERT_TRUE(host.SetViewType(MeshToolHost::kFrontView));
    Orientation() = 0;
  }

  twAnalyticSurfaceMgr* Analytics() { return app->GetDataBaseMgr()->GetAnalyticSurfaceMgr(); }
  twSurfaceMgr* Meshes() { return app->GetDataBaseMgr()->GetSurfaceMgr(); }
  int IdOf(const Tool& tool) { return app->GetLongFlag(tool.idFlag); }
  int32_t& Orientation()
  {
    return dynamic_cast<twTaskDataPlaneWidgetEditor*>(twApi_GetDefaultTaskData(kPlaneEdit))->orientation;
  }
  bool Shown(int widget)
  {
    twWidget* w = app->GetToolMgr()->GetWidget(widget);
    return w && w->GetWidgetData() && w->GetWidgetData()->shown;
  }
  twTool* Current() { return app->GetToolMgr()->GetCurrentTool(); }

  // The box selected and the tool entered with it, which shows the widget.
  void EnterWithBox(const Tool& tool)
  {
    ASSERT_TRUE(host.SetTool(0));
    Meshes()->ClearSelection();
    Meshes()->SelectObject(mesh, false);
    ASSERT_TRUE(host.SetTool(tool.id));
    ASSERT_TRUE(Shown(tool.widget)) << tool.name;
  }

  bool Cylinder(twCylinder3f& out)
  {
    const int id = IdOf(kCylinder);
    if (!Analytics()->IsCylinder(id))
      return false;
    Analytics()->GetCylinder(id)->GetCylinder3f(out);
    return true;
  }
  bool Sphere(twSphere3f& out)
  {
    const int id = IdOf(kSphere);
    if (!Analytics()->IsSphere(id))
      return false;
    Analytics()->GetSphere(id)->GetSphere3f(out);
    return true;
  }

  // A plane widget editor request of that operation through the host.
  bool PlaneEdit(int op)
  {
    twTaskData* record = app->GetTaskMgr()->CreateTaskData(kPlaneEdit);
    if (!record)
      return false;
    record->AddRef();
    record->opCode = op;
    const bool answer = twApi_OnTaskRequest(kPlaneEdit, record, 0) == 1;
    record->Release();
    return answer;
  }

  static ::testing::AssertionResult Near(const twVec3f& got, const twVec3d& want, double tolerance = 1e-5)
  {
    if (std::fabs(got.x - want.x) > tolerance || std::fabs(got.y - want.y) > tolerance ||
        std::fabs(got.z - want.z) > tolerance)
      return ::testing::AssertionFailure()
             << "(" << got.x << ", " << got.y << ", " << got.z << ") against (" << want.x << ", " << want.y << ", "
             << want.z << ")";
    return ::testing::AssertionSuccess();
  }
  static bool Same(const twPlane3f& a, const twPlane3f& b)
  {
    return a.origin == b.origin && a.normal == b.normal && a.uAxis == b.uAxis && a.vAxis == b.vAxis &&
           a.umin == b.umin && a.umax == b.umax && a.vmin == b.vmin && a.vmax == b.vmax && a.wmin == b.wmin &&
           a.wmax == b.wmax;
  }

  MeshToolHost host;
  twApp* app = nullptr;
  int mesh = -1;
  const twVec3f low{0, 0, 0}, high{2, 4, 10};
  const twVec3d centre{1, 2, 5};
};

// --- The fits -----------------------------------------------------------------------------------

// The first Enter with a selection makes the primitive around it; the
// plane editor's fit (operation 0) makes it anew by each orientation.
TEST_F(PrimitiveToolsTest, TheCylinderStandsAroundTheSelectionByTheEditorsOrientation)
{
  const struct {
    int orientation;
    twVec3d u, v;
    double radiusU, radiusV, halfHeight;
  } rows[] = {
      {0, {1, 0, 0}, {0, 1, 0}, 1, 2, 6},  {1, {0, 1, 0}, {0, 0, -1}, 2, 5, 1.2},
      {2, {1, 0, 0}, {0, 0, 1}, 1, 5, 2.4}, {3, {-1, 0, 0}, {0, -1, 0}, 1, 2, 6},
      {4, {0, -1, 0}, {0, 0, -1}, 2, 5, 1.2}, {5, {1, 0, 0}, {0, 0, 1}, 1, 5, 2.4},
  };
  ASSERT_FALSE(Analytics()->HasObject(IdOf(kCylinder)));
  EnterWithBox(kCylinder);
  EXPECT_FALSE(app->GetBooleanFlag(0x10111)) << "the meshes are not cut at the plane";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.orientation);
    Orientation() = row.orientation;
    if (row.orientation != 0)
      EXPECT_TRUE(PlaneEdit(0));
    twCylinder3f c;
    ASSERT_TRUE(Cylinder(c));
    EXPECT_TRUE(Near(c.origin, centre));
    EXPECT_TRUE(Near(c.uAxis, row.u));
    EXPECT_TRUE(Near(c.vAxis, row.v));
    EXPECT_TRUE(Near(c.normal, row.u.Cross(row.v)));
    EXPECT_NEAR(c.umax, row.radiusU, 1e-5);
    EXPECT_NEAR(c.vmax, row.radiusV, 1e-5);
    EXPECT_NEAR(c.wmax, row.halfHeight, 1e-5);
    EXPECT_NEAR(c.wmin, -row.halfHeight, 1e-5);
  }
}

TEST_F(PrimitiveToolsTest, TheSphereIsCentredOnTheSelectionWithItsFrameByTheOrientation)
{
  const struct {
    int orientation;
    twVec3d u, v;
  } rows[] = {{0, {1, 0, 0}, {0, 1, 0}}, {1, {0, 1, 0}, {0, 0, -1}}, {4, {0, -1, 0}, {0, 0, -1}}};
  EnterWithBox(kSphere);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.orientation);
    Orientation() = row.orientation;
    if (row.orientation != 0)
      EXPECT_TRUE(PlaneEdit(0));
    twSphere3f s;
    ASSERT_TRUE(Sphere(s));
    EXPECT_TRUE(Near(s.origin, centre));
    EXPECT_TRUE(Near(s.uAxis, row.u));
    EXPECT_TRUE(Near(s.vAxis, row.v));
    EXPECT_NEAR(s.umax, 6, 1e-5) << "0.6 of the largest extent";
    EXPECT_NEAR(s.vmax, 6, 1e-5);
    EXPECT_NEAR(s.wmax, 6, 1e-5);
  }
}

TEST_F(PrimitiveToolsTest, TheBoxToolStoresTheSelectionsBox)
{
  ASSERT_FALSE(Analytics()->HasBox(IdOf(kBox)));
  EnterWithBox(kBox);
  ASSERT_TRUE(Analytics()->HasBox(IdOf(kBox)));
  const twBox3d stored = Analytics()->GetBox(IdOf(kBox));
  EXPECT_TRUE(Near(twVec3f(stored.min), twVec3d(low)));
  EXPECT_TRUE(Near(twVec3f(stored.max), twVec3d(high)));
  EXPECT_FALSE(Analytics()->IsPlane(IdOf(kBox))) << "no plane at the box's id";
}

// What the user made of the primitive stays through later fits that ask
// for no refit (the Enter with a selection); SyncWidget refits.
TEST_F(PrimitiveToolsTest, ALaterFitKeepsTheUsersPrimitiveAndSyncWidgetRefits)
{
  for (const Tool* tool : {&kCylinder, &kSphere, &kBox}) {
    SCOPED_TRACE(tool->name);
    EnterWithBox(*tool);
    const int id = IdOf(*tool);
    twPlane3f user;
    user.origin = {7, 8, 9};
    user.umax = 3, user.umin = -3, user.vmax = 0.5f, user.vmin = -0.5f, user.wmax = 2, user.wmin = -2;
    const twBox3d userBox(twVec3d(-1, -1, -1), twVec3d(1, 1, 1));
    if (tool == &kCylinder)
      Analytics()->GetCylinder(id)->SetCylinder3f(twCylinder3f(user));
    if (tool == &kSphere) {
      twSphere3f s;
      static_cast<twPlane3f&>(s) = user;
      Analytics()->GetSphere(id)->SetSphere3f(s);
    }
    if (tool == &kBox)
      Analytics()->SetBox(id, userBox);

    EnterWithBox(*tool);
    if (tool == &kCylinder) {
      twCylinder3f c;
      ASSERT_TRUE(Cylinder(c));
      EXPECT_TRUE(Same(c, user)) << "the Enter refitted the cylinder";
    } else if (tool == &kSphere) {
      twSphere3f s;
      ASSERT_TRUE(Sphere(s));
      EXPECT_TRUE(Same(s, user)) << "the Enter refitted the sphere";
    } else {
      EXPECT_TRUE(Analytics()->GetBox(id).min == userBox.min) << "the Enter refitted the box";
    }

    ASSERT_EQ(twApi_SyncWidget(), 1);
    if (tool == &kCylinder) {
      twCylinder3f c;
      ASSERT_TRUE(Cylinder(c));
      EXPECT_TRUE(Near(c.origin, centre));
      EXPECT_NEAR(c.umax, 1, 1e-5);
    } else if (tool == &kSphere) {
      twSphere3f s;
      ASSERT_TRUE(Sphere(s));
      EXPECT_TRUE(Near(s.origin, centre));
      EXPECT_NEAR(s.umax, 6, 1e-5);
    } else {
      EXPECT_TRUE(Near(twVec3f(Analytics()->GetBox(id).max), twVec3d(high)));
    }
  }
}

// Facing the viewer (6) or no orientation (-1): the refit keeps the
// shape and centres it on the widget, which stands at the primitive.
TEST_F(PrimitiveToolsTest, AnOrientationWithoutAxesKeepsTheShapeAtTheWidget)
{
  for (const Tool* tool : {&kCylinder, &kSphere}) {
    for (const int orientation : {6, -1}) {
      SCOPED_TRACE(::testing::Message() << tool->name << " orientation " << orientation);
      Orientation() = 0;
      EnterWithBox(*tool);
      const int id = IdOf(*tool);
      twPlane3f user;
      user.origin = {-3, 1, 2};
      user.uAxis = {0, 0, 1};
      user.vAxis = {1, 0, 0};
      user.normal = {0, 1, 0};
      user.umax = 0.7f, user.umin = -0.7f, user.vmax = 0.9f, user.vmin = -0.9f, user.wmax = 1.5f, user.wmin = -1.5f;
      if (tool == &kCylinder)
        Analytics()->GetCylinder(id)->SetCylinder3f(twCylinder3f(user));
      else {
        twSphere3f s;
        static_cast<twPlane3f&>(s) = user;
        Analytics()->GetSphere(id)->SetSphere3f(s);
      }
      Orientation() = orientation;
      EXPECT_TRUE(PlaneEdit(0));
      twPlane3f now;
      if (tool == &kCylinder) {
        twCylinder3f c;
        ASSERT_TRUE(Cylinder(c));
        now = c;
      } else {
        twSphere3f s;
        ASSERT_TRUE(Sphere(s));
        now = s;
      }
      EXPECT_TRUE(Same(now, user));
      twVec3d at;
      app->GetToolMgr()->GetWidget(tool->widget)->GetPosition(&at);
      EXPECT_TRUE(Near(now.origin, at));
    }
  }
  Orientation() = 0;
}

// Nothing selected: SyncWidget and the editor's fit have no box to fit
// to, and the primitive stays as it was.
TEST_F(PrimitiveToolsTest, AnEmptySelectionFitsNothing)
{
  for (const Tool* tool : {&kCylinder, &kSphere, &kBox}) {
    SCOPED_TRACE(tool->name);
    EnterWithBox(*tool);
    const int id = IdOf(*tool);
    twCylinder3f cylinderBefore, cylinderAfter;
    twSphere3f sphereBefore, sphereAfter;
    Cylinder(cylinderBefore);
    Sphere(sphereBefore);
    const bool hadBox = Analytics()->HasBox(id);
    const twBox3d boxBefore = Analytics()->GetBox(id);

    Meshes()->ClearSelection();
    twApi_SyncWidget();
    const bool answer = PlaneEdit(0);
    if (tool == &kBox)
      EXPECT_FALSE(answer) << "nothing to fit to";

    if (tool == &kCylinder) {
      ASSERT_TRUE(Cylinder(cylinderAfter));
      EXPECT_TRUE(Same(cylinderAfter, cylinderBefore));
    } else if (tool == &kSphere) {
      ASSERT_TRUE(Sphere(sphereAfter));
      EXPECT_TRUE(Same(sphereAfter, sphereBefore));
    } else {
      EXPECT_EQ(Analytics()->HasBox(id), hadBox);
      EXPECT_TRUE(Analytics()->GetBox(id).min == boxBefore.min && Analytics()->GetBox(id).max == boxBefore.max);
      EXPECT_TRUE(Analytics()->IsBoxEnabled(id)) << "the box is still shown";
    }
  }
}

// Plane editor operations that read or write a plane at the primitive's
// id would put a plane in the primitive's place (or beside the box):
// refused, and the primitive stays.  Operation 7 does nothing anywhere.
TEST_F(PrimitiveToolsTest, PlaneEditsThatWouldReplaceThePrimitiveAreRefused)
{
  for (const Tool* tool : {&kCylinder, &kSphere, &kBox}) {
    SCOPED_TRACE(tool->name);
    EnterWithBox(*tool);
    const int id = IdOf(*tool);
    for (const int op : {2, 3, 4, 5, 6, 8}) {
      SCOPED_TRACE(op);
      EXPECT_FALSE(PlaneEdit(op));
      EXPECT_FALSE(Analytics()->IsPlane(id)) << "a plane was made at the id";
      if (tool == &kCylinder)
        EXPECT_TRUE(Analytics()->IsCylinder(id));
      if (tool == &kSphere)
        EXPECT_TRUE(Analytics()->IsSphere(id));
    }
  }
  EXPECT_FALSE(PlaneEdit(7));
}

// --- The box tool's request filter --------------------------------------------------------------

class BoxFilterTest : public PrimitiveToolsTest {
protected:
  void SetUp() override
  {
    PrimitiveToolsTest::SetUp();
    probe = host.Probe();
    ASSERT_NE(probe, nullptr);
    EnterWithBox(kBox);
    tasks = app->GetTaskMgr();
  }

  twTaskData* NewRecord(int taskId, int op)
  {
    twTaskData* record = tasks->CreateTaskData(taskId);
    if (record) {
      record->AddRef();
      record->opCode = op;
    }
    return record;
  }
  // A plane at the box's id: z = 5, facing +z, over the box.
  void StorePlaneAtBoxId()
  {
    twPlane3f plane;
    plane.origin = {1, 2, 5};
    plane.umax = plane.vmax = 5, plane.umin = plane.vmin = -5;
    Analytics()->GetPlane(IdOf(kBox))->SetPlane3f(plane);
  }
  // Used vertices of the box mesh: a cut adds some.
  int Vertices()
  {
    twPointSet* vertices = Meshes()->GetMesh(mesh)->GetPointSetSlot(0);
    int used = 0;
    for (int v = 0; v < vertices->GetNumElements(); ++v)
      used += vertices->IsElementUsed(v) ? 1 : 0;
    return used;
  }

  void Block()
  {
    twTaskData* record = tasks->CreateTaskData(MeshToolProbe::kBlockerTask);
    ASSERT_NE(record, nullptr);
    record->AddRef();
    ASSERT_EQ(tasks->RunTaskInBackground(kBoxTool, MeshToolProbe::kBlockerTask, record), MeshToolProbe::kBlockerTask);
    ASSERT_TRUE(app->IsBusy());
  }
  void Unblock()
  {
    probe->Release(MeshToolProbe::kBlockerTask);
    host.Pump();
    probe->Hold(MeshToolProbe::kBlockerTask);
  }

  MeshToolProbe* probe = nullptr;
  twTaskMgr* tasks = nullptr;
};

// Delete, plane sculpt and plane section have no plane to work with in
// the box tool: refused, nothing runs, the widget stays.
TEST_F(BoxFilterTest, DeleteSculptAndSectionAreRefused)
{
  const int vertices = Vertices();
  for (const int taskId : {kTaskDelete, kTaskPlaneSculpt, kTaskSection}) {
    SCOPED_TRACE(::testing::Message() << std::hex << taskId);
    probe->Clear();
    twTaskData* request = NewRecord(taskId, taskId == kTaskDelete ? 11 : taskId == kTaskSection ? 4 : 3);
    ASSERT_NE(request, nullptr);
    EXPECT_FALSE(twApi_OnTaskRequest(taskId, request, 1) == 1);
    host.Pump();
    EXPECT_TRUE(probe->RunsOf(taskId).empty());
    EXPECT_EQ(Vertices(), vertices);
    EXPECT_TRUE(Shown(kBoxWidget));
    request->Release();
  }
}

// Copies 16 to 26 but 24 run in the background; every copy with a
// selection ends the widget edit; the answer says whether one started.
TEST_F(BoxFilterTest, CopiesRunInTheBackgroundAndEndTheWidgetEdit)
{
  const struct {
    int op;
    bool selected, answer;
  } rows[] = {{17, true, true}, {16, true, true}, {26, true, true}, {24, true, false},
              {3, true, false},  {17, false, false}};
  const std::thread::id here = std::this_thread::get_id();
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::Message() << "op " << row.op << (row.selected ? "" : " unselected"));
    EnterWithBox(kBox);
    if (!row.selected)
      Meshes()->ClearSelection();
    probe->Clear();
    twTaskData* request = NewRecord(kTaskCopy, row.op);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(twApi_OnTaskRequest(kTaskCopy, request, 0) == 1, row.answer);
    ASSERT_TRUE(host.Pump());
    const std::vector<MeshToolProbe::Run> runs = probe->RunsOf(kTaskCopy);
    if (row.answer) {
      ASSERT_EQ(runs.size(), 1u);
      EXPECT_EQ(runs.front().opCode, row.op);
      EXPECT_NE(runs.front().thread, here);
      EXPECT_NE(runs.front().record, request) << "ran on a copy";
    } else {
      EXPECT_TRUE(runs.empty());
    }
    EXPECT_EQ(Shown(kBoxWidget), !row.selected) << "the widget edit ends with a selection";
    request->Release();
  }
}

// The cut at the widget takes the plane stored at the box's id: without
// one it is refused and no plane is made; with one it cuts there.
TEST_F(BoxFilterTest, TheCutAtTheWidgetNeedsAPlaneAtTheBoxsId)
{
  const int vertices = Vertices();
  twTaskData* request = NewRecord(kTaskPlaneCut, 1);
  ASSERT_NE(request, nullptr);
  EXPECT_FALSE(twApi_OnTaskRequest(kTaskPlaneCut, request, 0) == 1);
  host.Pump();
  EXPECT_FALSE(Analytics()->IsPlane(IdOf(kBox)));
  EXPECT_EQ(Vertices(), vertices);

  StorePlaneAtBoxId();
  EXPECT_TRUE(twApi_OnTaskRequest(kTaskPlaneCut, request, 0) == 1);
  ASSERT_TRUE(host.Pump());
  EXPECT_NE(Vertices(), vertices) << "the box was cut at z = 5";
  EXPECT_EQ(request->opCode, 1) << "the request itself stays as it was";
  request->Release();
}

// A busy kernel refuses the background runs before anything is prepared
// for them: a constrained mesh stays tied to its reference.  Idle, the
// same cut lets it go first (what the busy row shows did not happen).
TEST_F(BoxFilterTest, ABusyKernelRefusesTheBackgroundRunsAndLeavesConstrainedMeshesAlone)
{
  const int reference = host.Import("reference", MeshFixtures::Grid({-1, -1, 12}, 0.5f, 8, 8));
  const int source = host.Import("source", MeshFixtures::Grid({-1, -1, 12.2f}, 0.5f, 8, 8));
  ASSERT_GE(reference, 0);
  ASSERT_GE(source, 0);
  const int constrained = host.BuildConstrainedMesh(source, reference);
  ASSERT_GE(constrained, 0);
  const auto kindOf = [&] { return Meshes()->GetMesh(constrained)->GetKind(); };
  ASSERT_EQ(kindOf(), kConstrainedKind);
  EnterWithBox(kBox);
  StorePlaneAtBoxId();
  twTool* tool = Current();

  const struct {
    const char* name;
    int taskId, op;
    int spied;  // the spy task that must not run; 0: none
  } rows[] = {{"copy", kTaskCopy, 17, kTaskCopy},
              {"cut", kTaskPlaneCut, 1, 0},
              {"sculpt by the plane", kPlaneEdit, 8, kTaskSculpt}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EnterWithBox(kBox);
    probe->Clear();
    twTaskData* request = NewRecord(row.taskId, row.op);
    ASSERT_NE(request, nullptr);
    const int vertices = Vertices();
    Block();
    EXPECT_FALSE(tool->OnTaskRequest(row.taskId, request, false));
    Unblock();
    EXPECT_EQ(kindOf(), kConstrainedKind) << "prepared for a run that never started";
    EXPECT_EQ(Vertices(), vertices);
    if (row.spied)
      EXPECT_TRUE(probe->RunsOf(row.spied).empty());
    request->Release();
  }

  // Idle: the sculpt by the plane starts (on the selected meshes), the cut
  // lets the constrained mesh go and cuts.
  EnterWithBox(kBox);
  probe->Clear();
  twTaskData* sculpt = NewRecord(kPlaneEdit, 8);
  EXPECT_TRUE(tool->OnTaskRequest(kPlaneEdit, sculpt, false));
  ASSERT_TRUE(host.Pump());
  const std::vector<MeshToolProbe::Run> runs = probe->RunsOf(kTaskSculpt);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs.front().option, 1) << "the selected meshes";
  sculpt->Release();

  twTaskData* cut = NewRecord(kTaskPlaneCut, 1);
  const int vertices = Vertices();
  EXPECT_TRUE(tool->OnTaskRequest(kTaskPlaneCut, cut, false));
  ASSERT_TRUE(host.Pump());
  EXPECT_NE(kindOf(), kConstrainedKind);
  EXPECT_NE(Vertices(), vertices);
  cut->Release();
}

}  // namespace primitive_tools_test
