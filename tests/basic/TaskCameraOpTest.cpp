// The camera-operation task on real cameras: each test runs the task object
// the module exports on a record, the way the navigation tools and the task
// command library do, and looks at what the next frame would draw (eye,
// centre, up, field of view, view type, drag rotation, fit request, scene
// box) and at the flags and redraws the task asked for.  Where an operation
// reads the camera's stored matrices, the test stores the perspective frame
// that the frame set-up pass would have stored for the camera.

#include "CameraExpect.h"
#include "CameraTaskKernel.h"

#include "twMat4.h"
#include "twPluginMaps.h"
#include "twQuat4.h"
#include "twSharedLibrary.h"
#include "twViewFlags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

using camera_expect::ExpectNear;
using camera_expect::IsFinite;
using camera_expect::kDegree;
using camera_expect::kPi;
using camera_fakes::CameraKernel;

// A copied task record leaves its operation code behind (the task's
// CopyTaskData carries it); the tables here copy records, so theirs keeps it.
struct Record : twTaskDataCameraOp {
  // Every field but the operation code keeps the default of twTaskDataCameraOp, so a test sets
  // just what its operation reads.
  explicit Record(int code) { opCode = code; }
  Record(const Record& other) : twTaskDataCameraOp(other) { opCode = other.opCode; }
  Record& operator=(const Record& other)
  {
    twTaskDataCameraOp::operator=(other);
    opCode = other.opCode;
    return *this;
  }
};

Record Op(int code) { return Record(code); }

// Positions are in pixels of the view with y growing upward. rotationAxis stays at its default,
// which makes operation 5 a mouse rotation; a test that wants a turn by angle sets the axis
// afterwards.
Record Drag(int code, double x0, double y0, double x1, double y1)
{
  Record record(code);
  record.startX = x0;
  record.startY = y0;
  record.endX = x1;
  record.endY = y1;
  return record;
}

// Eye on +z ten units from the origin, looking at it, y up: the screen x
// axis (view direction x up) is +x.
void LookDownZ(twCameraImpl& cam)
{
  cam.SetEye(0, 0, 10);
  cam.SetCenter(0, 0, 0);
  cam.SetUp(0, 1, 0);
  // The all-zero quaternion, not the identity, is the camera's value for "no drag rotation". The
  // tests compare with it exactly.
  cam.Rotation() = twQuat4d(0, 0, 0, 0);
}

// The frame the frame set-up pass stores for a perspective camera without
// drag rotation: gluPerspective and gluLookAt, row-major, with inverses.
void StorePerspectiveFrame(twCameraImpl& cam, int width, int height)
{
  // Near and far planes; the scenes viewed through this frame lie about 10 units from the eye,
  // well between them.
  const double n = 0.1, f = 1000.0;
  const double aspect = static_cast<double>(width) / height;
  // Cotangent of half the vertical opening. For 30 degrees it is 1 / tan(15 degrees), about 3.73;
  // dividing it by the aspect 800 / 600 gives about 2.80 for the x scale.
  const double t = 1.0 / std::tan(cam.GetFieldOfView() * kDegree / 2);
  const twMat4d projection(t / aspect, 0, 0, 0,  //
                           0, t, 0, 0,           //
                           0, 0, (f + n) / (n - f), 2 * f * n / (n - f),  //
                           0, 0, -1, 0);
  const twVec3d eye = cam.Eye();
  // Builds an orthonormal camera basis: view direction d, screen x axis s, true up u. Up must not
  // be parallel to the view direction, or the cross product has no length to normalise. For
  // LookDownZ this gives d = (0, 0, -1), s = (1, 0, 0), u = (0, 1, 0).
  const twVec3d d = (cam.Center() - eye).Normalized();
  const twVec3d s = d.Cross(cam.Up()).Normalized();
  const twVec3d u = s.Cross(d);
  // The last column moves the eye to the origin, and the view direction becomes -z. With the eye
  // at (0, 0, 10), d.Dot(eye) is -10, so the world origin lands ten units in front of the camera.
  const twMat4d modelView(s.x, s.y, s.z, -s.Dot(eye),  //
                          u.x, u.y, u.z, -u.Dot(eye),  //
                          -d.x, -d.y, -d.z, d.Dot(eye),  //
                          0, 0, 0, 1);
  const twMat4d viewport = MakeViewportMat4d(0, 0, width, height);
  cam.StoreWithInverse(twCameraImpl::kViewport, viewport);
  cam.StoreWithInverse(twCameraImpl::kProjection, projection);
  cam.StoreWithInverse(twCameraImpl::kModelView, modelView);
  // Column vectors are multiplied from the right, so a world point passes model-view, projection
  // and viewport in that order and comes out in pixels. The camera must already have its final
  // field of view, eye, centre and up when this runs, because the stored matrices do not follow
  // later changes.
  cam.StoreWithInverse(twCameraImpl::kFull, viewport * projection * modelView);
}

// Everything an operation may change on a camera.
struct Snapshot {
  twVec3d eye, center, up;
  float fieldOfView;
  int viewType, baseViewType;
  twQuat4d rotation;
  bool fitRequested;
  twBox3d box;
  // Being defaulted, the comparison takes in a newly added member by itself; Take then has to fill
  // that member.
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(twCameraImpl& cam)
{
  // The values are matched to the members by position. Eye, centre and up share a type, as do the
  // two view types, so a swap here would still compile; keep the order of the declaration.
  return {cam.Eye(), cam.Center(),          cam.Up(),           cam.GetFieldOfView(), cam.GetViewType(),
          cam.GetBaseViewType(), cam.Rotation(), cam.IsFitRequested(), cam.GetBoundingBox()};
}

// Joins the vector overload brought in from camera_expect, which the calls on eye, centre and up
// resolve to. The drag rotation is checked as well, since a bad quaternion would stay out of the
// other fields until it is folded in.
bool IsFinite(twCameraImpl& cam)
{
  const twQuat4d& q = cam.Rotation();
  return IsFinite(cam.Eye()) && IsFinite(cam.Center()) && IsFinite(cam.Up()) &&
         std::isfinite(cam.GetFieldOfView()) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
         std::isfinite(q.w);
}

// Tells whether the flag was set at least once in the given way, not how often. A test that
// expects a single write also checks the size of flagSets.
bool HasFlagSet(const CameraKernel& kernel, int id, bool withMessage)
{
  for (const auto& set : kernel.app.flagSets)
    if (set.id == id && set.withMessage == withMessage)
      return true;
  return false;
}

// --- Records -----------------------------------------------------------------------------------

TEST(TaskCameraOpRecord, NewRecordsAreCopiesOfTheDefaultRecord)
{
  twTaskCameraOp task;
  auto* defaults = dynamic_cast<twTaskDataCameraOp*>(task.GetDefaultTaskData());
  ASSERT_NE(defaults, nullptr);
  // Asking twice must hand out the same object, or edits made through one pointer would be lost to
  // the next caller.
  EXPECT_EQ(task.GetDefaultTaskData(), defaults);
  EXPECT_EQ(defaults->taskId, -1);
  EXPECT_EQ(defaults->targetKind, -1);
  EXPECT_EQ(defaults->runMode, 0);

  // The commands edit the default record in place; new records follow it.
  const twTaskDataCameraOp saved = *defaults;
  // Plain assignment of the record leaves the operation code behind, so it is saved and put back
  // on its own.
  const int savedOp = defaults->opCode;
  defaults->opCode = 5;
  defaults->rotationStyle = 2;
  defaults->startX = 12.5;
  defaults->spare[2] = 7.0;
  // Gives the default record a count that differs from the zero expected in the new record; a
  // count that was copied along would show.
  defaults->AddRef();
  auto* fresh = dynamic_cast<twTaskDataCameraOp*>(task.CreateTaskData());
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->refCount, 0);
  EXPECT_EQ(fresh->opCode, 5);
  EXPECT_EQ(fresh->rotationStyle, 2);
  EXPECT_EQ(fresh->startX, 12.5);
  EXPECT_EQ(fresh->spare[2], 7.0);
  EXPECT_EQ(fresh->taskId, -1);
  // The count is put back by assignment instead of by Release, because the task still hands out
  // this record.
  defaults->refCount = 0;
  *defaults = saved;
  defaults->opCode = savedOp;
  // Nobody has taken a reference to the new record, so the test deletes it directly.
  delete fresh;
}

TEST(TaskCameraOpRecord, CopyTakesHeaderOperationAndFieldsButNotTheCount)
{
  twTaskCameraOp task;
  Record from = Drag(13, 1, 2, 3, 4);
  from.taskId = 0;
  from.status = 3;
  from.targetKind = 0x11000000;
  from.flags = 9;
  from.runMode = 1;
  from.rotationStyle = 1;
  from.rotationAxis = 6;
  // Together with the drag's 1 to 4, the position and the spare slot run from 1 to 8, so two
  // mixed-up coordinates cannot pass unnoticed.
  from.x = 5;
  from.y = 6;
  from.z = 7;
  from.spare[0] = 8;
  from.angleDegrees = 45.0f;
  from.viewType = 4;
  // The counts differ, 3 in the source and 1 in the target. The target has to keep its 1, since
  // the count belongs to the holders of that object and not to its contents.
  from.refCount = 3;
  twTaskDataCameraOp to;
  to.refCount = 1;
  task.CopyTaskData(&from, &to);
  EXPECT_EQ(to.refCount, 1);
  EXPECT_EQ(to.taskId, 0);
  EXPECT_EQ(to.status, 3);
  EXPECT_EQ(to.targetKind, 0x11000000);
  EXPECT_EQ(to.flags, 9);
  EXPECT_EQ(to.runMode, 1);
  EXPECT_EQ(to.opCode, 13);
  EXPECT_EQ(to.rotationStyle, 1);
  EXPECT_EQ(to.rotationAxis, 6);
  EXPECT_EQ(to.startX, 1);
  EXPECT_EQ(to.startY, 2);
  EXPECT_EQ(to.endX, 3);
  EXPECT_EQ(to.endY, 4);
  EXPECT_EQ(to.x, 5);
  EXPECT_EQ(to.y, 6);
  EXPECT_EQ(to.z, 7);
  EXPECT_EQ(to.spare[0], 8);
  EXPECT_EQ(to.angleDegrees, 45.0f);
  EXPECT_EQ(to.viewType, 4);

  // A record of another class is left alone, in either place.
  twTaskData other;
  // The code 77 differs from the 13 already copied, so a copy in either direction would be
  // visible: the first call has the wrong class as its source, the second as its target.
  other.opCode = 77;
  task.CopyTaskData(&other, &to);
  EXPECT_EQ(to.opCode, 13);
  task.CopyTaskData(&from, &other);
  EXPECT_EQ(other.opCode, 77);
}

TEST(TaskCameraOpRecord, TheModuleOffersTheTaskUnderIdZero)
{
  twSharedLibrary module;
  // An assertion, because looking up a function needs the module to be open; the module's own
  // error text goes into the failure message.
  ASSERT_TRUE(module.Open(TW_BASIC_PLUGIN)) << module.Error();
  auto tasks = module.Function<twGetTaskMapFn>("GetTaskMap");
  ASSERT_NE(tasks, nullptr);
  twTaskMap* map = tasks();
  // Checked before at(), which would throw for a missing id.
  ASSERT_EQ(map->count(twTaskCameraOp::kTaskId), 1u);
  // The module's records are recognised here: tools and commands fill them.
  twTaskData* record = map->at(twTaskCameraOp::kTaskId)->CreateTaskData();
  // The cast crosses the module boundary: it succeeds only if the module and this program agree on
  // the class's type information.
  auto* camera = dynamic_cast<twTaskDataCameraOp*>(record);
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->targetKind, -1);
  // Raises the count to one and drops it again, so the record is given up through its own
  // reference count and not by a delete on this side of the boundary.
  record->AddRef();
  record->Release();
  // The map's tasks belong to the caller. They have to be deleted while the module is still open,
  // because their destructors are code inside it.
  for (const auto& [id, task] : *map)
    delete task;
}

// --- Refusals ----------------------------------------------------------------------------------

TEST(TaskCameraOp, RefusedRequestsChangeNothing)
{
  struct Case {
    const char* name;
    Record record;
    int anchor;
  };
  auto withAxis = [](int axis) {
    // Carries both a real drag and an angle, so an invalid axis that was mistaken for a mouse
    // rotation or for a valid axis would move the camera and be noticed.
    Record r = Drag(5, 100, 100, 300, 200);
    r.rotationAxis = axis;
    r.angleDegrees = 30;
    return r;
  };
  auto withType = [](int type) {
    Record r = Op(26);
    r.viewType = type;
    return r;
  };
  // The other tests run codes 1 to 16 and 20 to 27 with success, so 17 to 19 are a gap inside the
  // range and 28 is the first code past its end. The drags given to 17 to 19 are real ones, which
  // leaves the code itself as the reason for the refusal.
  const std::vector<Case> cases = {
      {"code 0", Op(0), 0},
      {"negative code", Op(-1), 0},
      {"code 17", Drag(17, 1, 2, 3, 4), 0},
      {"code 18", Drag(18, 1, 2, 3, 4), 0},
      {"code 19", Drag(19, 1, 2, 3, 4), 0},
      {"code 28", Op(28), 0},
      {"rotation axis 7", withAxis(7), 0},
      {"rotation axis -1", withAxis(-1), 0},
      {"horizontal dolly in anchor mode 3", Drag(10, 100, 100, 300, 200), 3},
      {"vertical dolly in anchor mode -1", Drag(11, 100, 100, 300, 200), -1},
      {"view type 8", withType(8), 0},
      {"view type -1", withType(-1), 0},
  };
  // Taken by value to have a record that is not const for Run. The copy keeps its operation code
  // thanks to Record's copy constructor.
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    CameraKernel kernel;
    // With a box in the scene, an operation that handed the box to the camera before refusing
    // would fail the snapshot comparison.
    kernel.database.boxes[{0, 0}] = twBox3f({0, 0, 0}, {1, 1, 1});
    kernel.app.longFlags[twViewFlag::kAnchorMode] = c.anchor;
    twCameraImpl& cam = kernel.Active();
    // A drag rotation is pending, so clearing or folding it on the way to the refusal would show
    // too.
    cam.Rotation() = QuaternionFromAxisAngle({0, 1, 0}, 0.3);
    const Snapshot before = Take(cam);
    EXPECT_FALSE(kernel.Run(c.record));
    EXPECT_TRUE(Take(cam) == before);
    // The anchor mode was written straight into the fake's map, which does not count as a flag
    // set; an entry here could only come from the task.
    EXPECT_TRUE(kernel.app.flagSets.empty());
    EXPECT_TRUE(kernel.display.redraws.empty());
  }
}

TEST(TaskCameraOp, RefusesRecordsOfAnotherClassAndRunsWithoutKernelRefuse)
{
  CameraKernel kernel;
  twTaskData other;
  // Code 15 is a valid frame request, so the class of the record is the only thing wrong with it.
  // The fit request is cleared next because setting it is what that operation would do.
  other.opCode = 15;
  kernel.Active().SetFitRequest(false);
  EXPECT_FALSE(kernel.task.Execute(&other));
  EXPECT_FALSE(kernel.Active().IsFitRequested());

  // This task was never attached to a kernel, so it has no display to find a camera in.
  twTaskCameraOp unattached;
  Record record = Op(15);
  EXPECT_FALSE(unattached.Execute(&record));

  // No camera: nothing to work on.
  kernel.display.activeView = 3;
  // The same code is accepted in the frame test below, which leaves the missing view as the cause
  // of the refusal.
  EXPECT_FALSE(kernel.Run(record));
}

// --- Resets and frames -------------------------------------------------------------------------

TEST(TaskCameraOp, ResetsBringViewsHomeAndAskForAFit)
{
  struct Case {
    const char* name;
    int op;
    int displayMode;
    bool allViews;
  };
  const Case cases[] = {
      {"active view, normal display", 1, 0, false},
      {"active view, whole scene", 1, 8, false},
      {"all views, normal display", 2, 0, true},
      {"all views, alignment display", 2, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CameraKernel kernel(4);
    // The active view is not view 0, so a task that simply took the first camera would fail.
    kernel.display.activeView = 1;
    kernel.app.longFlags[twViewFlag::kDisplayMode] = c.displayMode;
    for (twCameraImpl& cam : kernel.cameras) {
      // Changes the type the view shows without touching its base type. This is the state a view
      // is in after it has been turned away from its own type, and what a reset in the normal
      // display mode undoes.
      cam.SetCurrentViewType(1);
      cam.SetEye(99, 99, 99);
      cam.Rotation() = QuaternionFromAxisAngle({1, 0, 0}, 0.5);
      // Cleared so that a request found afterwards is the task's doing.
      cam.SetFitRequest(false);
    }
    Record record = Op(c.op);
    EXPECT_TRUE(kernel.Run(record));

    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE("view " + std::to_string(i));
      twCameraImpl& cam = kernel.cameras[i];
      const bool reset = c.allViews || i == 1;
      if (!reset) {
        EXPECT_EQ(cam.Eye(), twVec3d(99, 99, 99));
        EXPECT_FALSE(cam.IsFitRequested());
        EXPECT_EQ(cam.GetViewType(), 1);
        continue;
      }
      // The expected pose comes from a fresh camera's own ResetView and not from fixed numbers.
      // The test thus checks which views are reset and for which type, and stays valid if the home
      // pose itself is changed.
      twCameraImpl home;
      home.SetApp(&kernel.app);
      // Home follows the base type even in the display modes where the view goes on showing type
      // 1, so the pose and the type shown are checked separately.
      home.SetViewType(cam.GetBaseViewType());
      home.ResetView();
      EXPECT_EQ(cam.Eye(), home.Eye());
      EXPECT_EQ(cam.Center(), home.Center());
      EXPECT_EQ(cam.Up(), home.Up());
      EXPECT_EQ(cam.Rotation(), twQuat4d(0, 0, 0, 0));
      EXPECT_TRUE(cam.IsFitRequested());
      // Outside the normal display mode the views keep the type they show.
      EXPECT_EQ(cam.GetViewType(), c.displayMode == 0 ? cam.GetBaseViewType() : 1);
    }
  }
}

TEST(TaskCameraOp, FramesAskTheActiveOrEveryViewForAFit)
{
  struct Case {
    int op;
    std::vector<bool> expected;
  };
  const Case cases[] = {{15, {false, false, true, false}}, {16, {true, true, true, true}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    CameraKernel kernel(4);
    // View 2 is active, so operation 15 has to mark that one alone, while 16 marks all four.
    kernel.display.activeView = 2;
    for (twCameraImpl& cam : kernel.cameras)
      cam.SetFitRequest(false);
    const Snapshot before = Take(kernel.cameras[2]);
    Record record = Op(c.op);
    EXPECT_TRUE(kernel.Run(record));
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(kernel.cameras[i].IsFitRequested(), c.expected[static_cast<size_t>(i)]) << "view " << i;
    Snapshot after = Take(kernel.cameras[2]);
    // The fit request is the one change allowed. It is put back in the copy so that the rest of
    // the snapshot can be compared whole.
    after.fitRequested = false;
    EXPECT_TRUE(after == before);
  }
}

// --- Rotations ---------------------------------------------------------------------------------

TEST(TaskCameraOp, ClearAndFoldTheDragRotation)
{
  struct Case {
    const char* name;
    int op;
    int anchor;
    twVec3d eye, center, up;
  };
  // A quarter turn of the scene about +y: the camera turns the other way.
  const Case cases[] = {
      {"clear", 3, 0, {0, 0, 10}, {0, 0, 0}, {0, 1, 0}},
      {"fold about the centre", 4, 0, {-10, 0, 0}, {0, 0, 0}, {0, 1, 0}},
      {"fold about the centre, centre anchored", 4, 2, {-10, 0, 0}, {0, 0, 0}, {0, 1, 0}},
      {"fold about the eye", 4, 1, {0, 0, 10}, {10, 0, 10}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CameraKernel kernel;
    kernel.app.longFlags[twViewFlag::kAnchorMode] = c.anchor;
    kernel.database.boxes[{0, 0}] = twBox3f({-1, -2, -3}, {1, 2, 3});
    twCameraImpl& cam = kernel.Active();
    LookDownZ(cam);
    // Turning the scene by +90 degrees about y takes +z to +x, so the camera gets the inverse, +z
    // to -x: the eye goes from (0, 0, 10) to (-10, 0, 0). With the eye anchored, the offset to the
    // centre (0, 0, -10) becomes (10, 0, 0) instead, which puts the centre at (10, 0, 10).
    cam.Rotation() = QuaternionFromAxisAngle({0, 1, 0}, kPi / 2);
    Record record = Op(c.op);
    EXPECT_TRUE(kernel.Run(record));
    // Compared exactly because the rotation is cleared by assignment; the vectors below have gone
    // through sines and cosines and need a tolerance.
    EXPECT_EQ(cam.Rotation(), twQuat4d(0, 0, 0, 0));
    ExpectNear(cam.Eye(), c.eye);
    ExpectNear(cam.Center(), c.center);
    ExpectNear(cam.Up(), c.up);
    EXPECT_EQ(cam.GetBoundingBox(), twBox3d({-1, -2, -3}, {1, 2, 3}));
  }
}

TEST(TaskCameraOp, AxisRotationsAreFinalAtOnce)
{
  struct Case {
    const char* name;
    int axis;
    int anchor;
    twVec3d eye, center, up;
  };
  // The camera looks down -z with y up, so the screen x axis is +x.
  const Case cases[] = {
      {"world x", 1, 0, {0, 10, 0}, {0, 0, 0}, {0, 0, -1}},
      {"world y", 2, 0, {-10, 0, 0}, {0, 0, 0}, {0, 1, 0}},
      {"world z", 3, 0, {0, 0, 10}, {0, 0, 0}, {1, 0, 0}},
      {"screen x", 4, 0, {0, 10, 0}, {0, 0, 0}, {0, 0, -1}},
      {"up vector", 5, 0, {-10, 0, 0}, {0, 0, 0}, {0, 1, 0}},
      {"view direction", 6, 0, {0, 0, 10}, {0, 0, 0}, {-1, 0, 0}},
      {"world x about the eye", 1, 1, {0, 0, 10}, {0, -10, 10}, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CameraKernel kernel;
    kernel.app.longFlags[twViewFlag::kAnchorMode] = c.anchor;
    kernel.database.boxes[{0, 0}] = twBox3f({0, 0, 0}, {1, 1, 1});
    twCameraImpl& cam = kernel.Active();
    LookDownZ(cam);
    // The record holds no drag: with an axis from 1 to 6 the turn is taken from angleDegrees.
    Record record = Op(5);
    record.rotationAxis = c.axis;
    // For world x, the scene turns y to z and z to -y; the camera turns back, so the eye goes from
    // +z to +y and up from +y to -z. World z and the view direction give opposite up vectors
    // because the camera looks along -z.
    record.angleDegrees = 90;
    EXPECT_TRUE(kernel.Run(record));
    ExpectNear(cam.Eye(), c.eye);
    ExpectNear(cam.Center(), c.center);
    ExpectNear(cam.Up(), c.up);
    // The turn goes straight into eye, centre and up. No preview is left that a later fold could
    // apply a second time.
    EXPECT_EQ(cam.Rotation(), twQuat4d(0, 0, 0, 0));
    // Axis rotations do not hand the scene box to the camera.
    EXPECT_FALSE(cam.HasBoundingBox());
  }
}

TEST(TaskCameraOp, MouseRotationStylesTurnAboutTheirAxes)
{
  struct Case {
    const char* name;
    int style;
    bool yUp;
    double x1, y1;
    // A drag over the full reference length turns by half a revolution. Upward, 100 of 600 pixels
    // give pi / 6. Sideways, the screen-axes style measures 180 pixels against the height (180 /
    // 600 = 0.3), the model-vertical style against the width (180 / 800 = 0.225).
    twQuat4d expected;
  };
  // From the view's middle (400, 300) of an 800 x 600 view; the screen x
  // axis s is +x.  Upward, the screen-axes style turns about -s and the
  // model-vertical style about +s; sideways both turn about the vertical.
  const Case cases[] = {
      {"screen axes, upward", 0, true, 400, 400, QuaternionFromAxisAngle({-1, 0, 0}, kPi / 6)},
      {"screen and vertical, upward", 1, true, 400, 400, QuaternionFromAxisAngle({1, 0, 0}, kPi / 6)},
      {"screen axes, sideways", 0, true, 580, 300, QuaternionFromAxisAngle({0, 1, 0}, kPi * 0.3)},
      {"screen and vertical, sideways", 1, true, 580, 300, QuaternionFromAxisAngle({0, 1, 0}, kPi * 0.225)},
      {"screen and vertical, z up", 1, false, 580, 300, QuaternionFromAxisAngle({0, 0, 1}, kPi * 0.225)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CameraKernel kernel;
    // Selects the model's vertical: +y when set, otherwise +z, which the last case turns about.
    kernel.app.boolFlags[twViewFlag::kYUp] = c.yUp;
    kernel.database.boxes[{0, 0}] = twBox3f({0, 0, 0}, {1, 1, 1});
    twCameraImpl& cam = kernel.Active();
    LookDownZ(cam);
    // A drag is always measured from its start: the earlier value goes.
    cam.Rotation() = QuaternionFromAxisAngle({0, 0, 1}, 1.0);
    Record record = Drag(5, 400, 300, c.x1, c.y1);
    record.rotationStyle = c.style;
    EXPECT_TRUE(kernel.Run(record));
    ExpectNear(cam.Rotation(), c.expected);
    // The rotation is a preview: eye, centre and up wait for the fold.
    EXPECT_EQ(cam.Eye(), twVec3d(0, 0, 10));
    EXPECT_EQ(cam.Up(), twVec3d(0, 1, 0));
    EXPECT_EQ(cam.GetBoundingBox(), twBox3d({0, 0, 0}, {1, 1, 1}));
  }
}

TEST(TaskCameraOp, TrackballAndDragsWithoutARotation)
{
  CameraKernel kernel;
  // One camera serves the whole test, so each part below first puts the earlier rotation back.
  twCameraImpl& cam = kernel.Active();
  LookDownZ(cam);
  const twQuat4d earlier = QuaternionFromAxisAngle({0, 0, 1}, 1.0);

  // A real trackball drag gives a unit rotation.
  cam.Rotation() = earlier;
  Record drag = Drag(5, 300, 200, 500, 260);
  drag.rotationStyle = 2;
  EXPECT_TRUE(kernel.Run(drag));
  const twQuat4d q = cam.Rotation();
  EXPECT_NE(q, earlier);
  EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0, 1e-12);
  // A real part of 1 would be the identity, a unit quaternion that does not turn anything.
  EXPECT_LT(q.w, 1.0);

  struct Case {
    const char* name;
    int style;
    // The drag starts at (300, 200) and x does not change. Near 200, floats lie about 1.5e-5
    // apart, so an offset of 1e-6 leaves two points that differ as doubles but coincide in single
    // precision.
    double y1;
    twQuat4d expected;
  };
  // Points a float apart land on one ball point: no rotation at all (the
  // all-zero quaternion), not a rotation about a meaningless axis.
  const Case cases[] = {
      {"trackball points too close", 2, 200 + 1e-6, twQuat4d(0, 0, 0, 0)},
      {"equal points", 0, 200, earlier},
      {"equal trackball points", 2, 200, earlier},
      {"unknown style", 3, 400, earlier},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cam.Rotation() = earlier;
    Record record = Drag(5, 300, 200, 300, c.y1);
    record.rotationStyle = c.style;
    // A drag that yields no rotation, and even an unknown style, is still accepted; this differs
    // from the refused axes and codes above.
    EXPECT_TRUE(kernel.Run(record));
    // Two outcomes are kept apart here: equal points and an unknown style leave the earlier
    // rotation, while points that merely coincide on the ball replace it with the all-zero one.
    EXPECT_EQ(cam.Rotation(), c.expected);
  }
}

TEST(TaskCameraOp, RotationsInAnAxisView)
{
  struct Case {
    const char* name;
    Record record;
    bool keepAxisViews;
    bool turns;
  };
  Record mouse = Drag(5, 400, 300, 400, 450);
  Record axis = Op(5);
  axis.rotationAxis = 2;
  axis.angleDegrees = 30;
  const Case cases[] = {
      {"mouse rotation, axis views kept", mouse, true, false},
      {"axis rotation, axis views kept", axis, true, false},
      {"mouse rotation, axis views left", mouse, false, true},
      {"axis rotation, axis views left", axis, false, true},
      // Roll, yaw and pitch do not ask the flag.
      {"roll, axis views kept", Drag(6, 500, 300, 400, 400), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CameraKernel kernel;
    kernel.app.boolFlags[twViewFlag::kKeepAxisViews] = c.keepAxisViews;
    twCameraImpl& cam = kernel.Active();
    cam.SetViewType(2);
    // Puts the camera into the home pose of its type, so that the reset at the end has a known eye
    // to return to.
    cam.ResetView();
    const Snapshot before = Take(cam);
    Record record = c.record;
    // A rotation held back by the flag still reports success, so the result alone does not tell
    // whether the camera turned.
    EXPECT_TRUE(kernel.Run(record));
    if (!c.turns) {
      EXPECT_TRUE(Take(cam) == before);
      continue;
    }
    EXPECT_FALSE(Take(cam) == before);
    // Once turned, the view is no longer an axis view and shows the general orthographic type 1.
    // The base type stays 2, which is how the reset finds its way back.
    EXPECT_EQ(cam.GetViewType(), 1);
    EXPECT_EQ(cam.GetBaseViewType(), 2);
    // A reset brings the top view back.
    Record reset = Op(1);
    EXPECT_TRUE(kernel.Run(reset));
    EXPECT_EQ(cam.GetViewType(), 2);
    // Only the eye is compared, because the reset also raises a fit request and the whole
    // snapshots could differ.
    EXPECT_TRUE(Take(cam).eye == before.eye);
  }
}

TEST(TaskCameraOp, RollYawAndPitchFollowTheSweptAngle)
{
  struct Case {
    const char* name;
    int op;
    twVec3d eye, up;
  };
  // The pointer sweeps a quarter turn counter-clockwise about the view's
  // middle, from (500, 300) to (400, 400); the scene follows it.
  const Case cases[] = {
      {"roll", 6, {0, 0, 10}, {1, 0, 0}},
      {"yaw", 7, {10, 0, 0}, {0, 1, 0}},
      {"pitch", 8, {0, -10, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CameraKernel kernel;
    kernel.database.boxes[{0, 0}] = twBox3f({0, 0, 0}, {1, 1, 1});
    twCameraImpl& cam = kernel.Active();
    LookDownZ(cam);
    // Seen from the middle (400, 300), the start lies at 0 degrees and the end at 90. For the
    // roll, the scene turns +90 degrees about +z, which points at the viewer, so the camera turns
    // back and its up vector goes from +y to +x.
    Record record = Drag(c.op, 500, 300, 400, 400);
    EXPECT_TRUE(kernel.Run(record));
    // Up to here the rotation is only a preview, and the eye has not moved.
    EXPECT_EQ(cam.Eye(), twVec3d(0, 0, 10));
    EXPECT_TRUE(cam.HasBoundingBox());
    // Folding turns the preview into eye, centre and up, which can be compared with plain vectors
    // whatever quaternion the operation stored.
    Record fold = Op(4);
    EXPECT_TRUE(kernel.Run(fold));
    ExpectNear(cam.Eye(), c.eye);
    ExpectNear(cam.Center(), {0, 0, 0});
    ExpectNear(cam.Up(), c.up);
  }
}

// --- Pan, dolly and zoom -----------------------------------------------------------------------

TEST(TaskCameraOp, PanMovesTheGrabbedPointUnderThePointer)
{
  // The point lies in the plane through the centre at right angles to the view. A pan is measured
  // at that depth; points nearer or farther would slide off the pointer through perspective.
  const twVec3d grabbed(1.5, -0.7, 0);
  for (int anchor : {0, 1, 2}) {
    SCOPED_TRACE(anchor);
    CameraKernel kernel;
    kernel.app.longFlags[twViewFlag::kAnchorMode] = anchor;
    twCameraImpl& cam = kernel.Active();
    LookDownZ(cam);
    cam.SetFieldOfView(30);
    // Pan reads the stored matrices, so the frame must be stored after the field of view is set
    // and before the operation runs.
    StorePerspectiveFrame(cam, 800, 600);
    const twVec2d start = ProjectToScreen(cam.Stored(twCameraImpl::kFull), grabbed);
    const Snapshot before = Take(cam);
    Record record = Drag(9, start.x, start.y, 500, 420);
    EXPECT_TRUE(kernel.Run(record));
    if (anchor != 0) {
      // An anchored eye or centre does not pan.
      EXPECT_EQ(cam.Eye(), before.eye);
      EXPECT_EQ(cam.Center(), before.center);
      continue;
    }
    // Eye and centre shift by the same vector, so the direction and the distance of the view are
    // kept.
    ExpectNear(cam.Center() - cam.Eye(), before.center - before.eye);
    // The stored frame still describes the old eye. It is stored again, as the next frame set-up
    // would do, before the point is projected to see where it is now.
    StorePerspectiveFrame(cam, 800, 600);
    const twVec2d now = ProjectToScreen(cam.Stored(twCameraImpl::kFull), grabbed);
    EXPECT_NEAR(now.x, 500, 1e-3);
    EXPECT_NEAR(now.y, 420, 1e-3);
  }
}

TEST(TaskCameraOp, DollyAndZoomByAnchorMode)
{
  struct Case {
    const char* name;
    int op;
    int anchor;
    double x1, y1;
    // Horizontal motion zooms in operations 10, 11 and 12. Whether the eye moves as well depends
    // on the anchor mode: only the scene anchor, mode 0, lets it go.
    bool eyeMoves, zooms;
  };
  // From (400, 300); the perspective view starts 10 units from its centre
  // with a field of view of 30 degrees.
  const Case cases[] = {
      {"horizontal, scene anchor", 10, 0, 480, 300, true, true},
      {"horizontal, eye anchor", 10, 1, 480, 300, false, true},
      {"horizontal, centre anchor", 10, 2, 480, 300, false, true},
      {"vertical, scene anchor", 11, 0, 400, 360, true, false},
      {"vertical, centre anchor", 11, 2, 400, 360, false, false},
      {"both, scene anchor", 11, 0, 480, 360, true, true},
      {"zoom, vertical motion only", 12, 0, 400, 360, false, false},
      {"zoom", 12, 0, 480, 360, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CameraKernel kernel;
    kernel.app.longFlags[twViewFlag::kAnchorMode] = c.anchor;
    kernel.database.boxes[{0, 0}] = twBox3f({0, 0, 0}, {1, 1, 1});
    twCameraImpl& cam = kernel.Active();
    LookDownZ(cam);
    cam.SetFieldOfView(30);
    Record record = Drag(c.op, 400, 300, c.x1, c.y1);
    EXPECT_TRUE(kernel.Run(record));
    EXPECT_EQ(cam.Center(), twVec3d(0, 0, 0));
    // Only the direction is checked here; the distances are the subject of the next test.
    if (c.eyeMoves)
      EXPECT_LT(cam.Eye().z, 10.0);
    else
      EXPECT_EQ(cam.Eye(), twVec3d(0, 0, 10));
    // The field of view shrinks by the factor 5 to the power of minus the share of the width. 80
    // of 800 pixels are a tenth, so 30 degrees become about 25.5.
    if (c.zooms)
      EXPECT_FLOAT_EQ(cam.GetFieldOfView(), static_cast<float>(30 * std::pow(5.0, -0.1)));
    else
      EXPECT_EQ(cam.GetFieldOfView(), 30.0f);
    EXPECT_TRUE(cam.HasBoundingBox());
  }
}

TEST(TaskCameraOp, PerspectiveDollyModes)
{
  struct Case {
    const char* name;
    bool exponential;
    float speed;
    double y1;
    // A fifth of the view is 120 pixels. Inward from 10 units with a minimum m, the distance
    // becomes m + (10 - m) / 2, which lies between 5 and 5.05 for m up to 0.1. The far case drags
    // over 50 view heights, 250 halvings, and so ends practically at the minimum.
    double low, high;  // the eye's distance from the centre afterwards
    bool centreFollows;
  };
  // Vertical drags from (400, 300) in a 600-pixel-high view, 10 units out.
  // Inward the eye closes half the way to the module's minimum distance
  // (at most 0.1 in single precision) per fifth of the view; outward the distance doubles, at
  // any speed.
  const Case cases[] = {
      {"exponential, a fifth inward", true, 1.0f, 420, 5.0, 5.05, false},
      {"exponential, far inward", true, 1.0f, 300 + 50 * 600, 1e-12, 0.1f, false},
      {"exponential, a fifth outward at half speed", true, 0.5f, 180, 20.0, 20.0, false},
      {"linear", false, 0.5f, 360, 10.0, 10.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CameraKernel kernel;
    kernel.app.boolFlags[twViewFlag::kExponentialDolly] = c.exponential;
    kernel.app.floatFlags[twViewFlag::kDollySpeed] = c.speed;
    twCameraImpl& cam = kernel.Active();
    LookDownZ(cam);
    Record record = Drag(11, 400, 300, 400, c.y1);
    EXPECT_TRUE(kernel.Run(record));
    const double distance = (cam.Center() - cam.Eye()).Length();
    EXPECT_GE(distance, c.low - 1e-9);
    EXPECT_LE(distance, c.high + 1e-9);
    // The dolly runs along the view line, here the z axis, so the other two coordinates stay
    // exactly zero.
    EXPECT_EQ(cam.Eye().x, 0.0);
    EXPECT_EQ(cam.Eye().y, 0.0);
    // In linear mode the centre moves along with the eye. The distance therefore stays 10, and the
    // camera can travel on past its old centre.
    if (c.centreFollows) {
      // 100 x a tenth of the view x half speed: five units along the view.
      ExpectNear(cam.Center(), {0, 0, -5});
      ExpectNear(cam.Eye(), {0, 0, 5});
    } else {
      EXPECT_EQ(cam.Center(), twVec3d(0, 0, 0));
    }
  }
}

TEST(TaskCameraOp, FieldOfViewLimits)
{
  struct Case {
    const char* name;
    int op;
    int viewType;
    int anchor;
    // An angle in degrees in the perspective view (type 0), but the width of the visible scene in
    // the orthographic one (type 1). That is why the limits differ so much, from 1 to 150 against
    // values up to 1e20.
    float fieldOfView;
    double x0, y0, x1, y1;
    // The orthographic lower limit depends on the operation: 0.01 for the zoom, 0.001 for the
    // dolly and 0.0001 for the rectangles. In the first perspective case 2400 of 800 pixels would
    // give 20 / 125 = 0.16 degrees, which is raised to 1.
    float expected;
  };
  // An 800 x 600 view.
  const Case cases[] = {
      {"perspective zoom in", 12, 0, 0, 20, 0, 300, 2400, 300, 1.0f},
      {"perspective zoom out", 12, 0, 0, 20, 2000, 300, 0, 300, 150.0f},
      {"perspective zoom out to rectangle", 14, 0, 1, 20, 400, 300, 408, 306, 150.0f},
      {"orthographic zoom in", 12, 1, 0, 1, 0, 300, 3200, 300, 0.01f},
      {"orthographic zoom out", 12, 1, 0, 1e19f, 800, 300, 0, 300, 1e20f},
      {"orthographic dolly in", 11, 1, 0, 1, 400, 0, 400, 2400, 0.001f},
      {"orthographic dolly out", 11, 1, 0, 1e19f, 400, 600, 400, 0, 1e20f},
      {"orthographic zoom to rectangle", 13, 1, 0, 1, 400, 300, 400.01, 300.01, 0.0001f},
      {"orthographic zoom out to rectangle", 14, 1, 1, 1, 0, 0, 8e7, 6e7, 0.0001f},
      {"orthographic zoom out to a tiny rectangle", 14, 1, 1, 1e19f, 400, 300, 400.001, 300.001, 1e20f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CameraKernel kernel;
    // The zoom-out rectangles run with the eye anchored, so they change the field of view without
    // a pan. No frame is stored in this test for a pan to read.
    kernel.app.longFlags[twViewFlag::kAnchorMode] = c.anchor;
    twCameraImpl& cam = kernel.Active();
    LookDownZ(cam);
    cam.SetViewType(c.viewType);
    cam.SetFieldOfView(c.fieldOfView);
    Record record = Drag(c.op, c.x0, c.y0, c.x1, c.y1);
    EXPECT_TRUE(kernel.Run(record));
    EXPECT_FLOAT_EQ(cam.GetFieldOfView(), c.expected);
  }
}

TEST(TaskCameraOp, OrthographicRectangleZoomTakesTheLargerExtent)
{
  struct Case {
    const char* name;
    double x0, y0, x1, y1;
    // The larger share decides, so the whole rectangle stays visible. The tall one covers 100 /
    // 800 of the width but 600 / 600 of the height, so the factor is 1 and the width stays 8.
    float expected;
  };
  // Width 8 in an 800 x 600 view; half the view in either direction halves
  // the width, whichever way the band was drawn.
  const Case cases[] = {
      {"vertical band", 400, 150, 400, 450, 4.0f},
      {"horizontal band", 200, 300, 600, 300, 4.0f},
      {"drawn right to left", 600, 450, 200, 150, 4.0f},
      {"tall rectangle", 350, 0, 450, 600, 8.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CameraKernel kernel;
    twCameraImpl& cam = kernel.Active();
    LookDownZ(cam);
    cam.SetViewType(1);
    cam.SetFieldOfView(8);
    // A drag rotation left pending must be dropped by the rectangle zoom, not folded: the eye is
    // checked to be where it was.
    cam.Rotation() = QuaternionFromAxisAngle({0, 1, 0}, 0.2);
    Record record = Drag(13, c.x0, c.y0, c.x1, c.y1);
    EXPECT_TRUE(kernel.Run(record));
    EXPECT_FLOAT_EQ(cam.GetFieldOfView(), c.expected);
    EXPECT_EQ(cam.Rotation(), twQuat4d(0, 0, 0, 0));
    // All four rectangles have their middle at (400, 300), the middle of the view, so there is
    // nothing to shift by.
    EXPECT_EQ(cam.Eye(), twVec3d(0, 0, 10));
  }
}

TEST(TaskCameraOp, PerspectiveZoomToRectangle)
{
  struct Case {
    const char* name;
    double x0, y0, x1, y1;
    double fieldOfView;  // NaN: not checked
  };
  // Half the view in both directions: centred, the view narrows to the
  // angle that half the old opening subtends.  A band as wide as the view
  // but thin keeps the whole opening: the wider extent, against the view's
  // aspect, decides.
  const double half = 2 * std::atan(0.5 * std::tan(15 * kDegree)) / kDegree;
  // Marks a case whose angle is not checked. It has to be tested with isnan, because NaN does not
  // compare equal even to itself.
  const double unchecked = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"centred", 200, 150, 600, 450, half},
      {"off centre", 400, 300, 800, 600, unchecked},
      {"a thin band across the view", 0, 280, 800, 320, 30.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CameraKernel kernel;
    twCameraImpl& cam = kernel.Active();
    LookDownZ(cam);
    cam.SetFieldOfView(30);
    StorePerspectiveFrame(cam, 800, 600);
    // A copy of the frame the user drew the rectangle in. The camera turns during the operation,
    // and only the old frame can tell where the new centre was on screen.
    const twMat4d before = cam.Stored(twCameraImpl::kFull);
    cam.Rotation() = QuaternionFromAxisAngle({0, 1, 0}, 0.2);
    Record record = Drag(13, c.x0, c.y0, c.x1, c.y1);
    EXPECT_TRUE(kernel.Run(record));
    EXPECT_EQ(cam.Rotation(), twQuat4d(0, 0, 0, 0));
    EXPECT_EQ(cam.Eye(), twVec3d(0, 0, 10));
    // The view turns towards the rectangle's middle and keeps its distance.
    EXPECT_NEAR((cam.Center() - cam.Eye()).Length(), 10.0, 1e-9);
    // The new centre, seen through the old frame, has to lie in the middle of the rectangle; for
    // the off-centre case that is (600, 450).
    const twVec2d middle = ProjectToScreen(before, cam.Center());
    EXPECT_NEAR(middle.x, (c.x0 + c.x1) / 2, 1e-4);
    EXPECT_NEAR(middle.y, (c.y0 + c.y1) / 2, 1e-4);
    if (!std::isnan(c.fieldOfView)) {
      EXPECT_NEAR(cam.GetFieldOfView(), c.fieldOfView, 1e-4);
    }
  }
}

TEST(TaskCameraOp, ZoomOutToRectangle)
{
  // A 200 x 200 rectangle around (600, 450) in an 800 x 600 view: the view
  // widens three times (the smaller ratio) and, unless anchored, pans the
  // rectangle's middle into the view's middle.
  const double expected = 2 * std::atan(3 * std::tan(15 * kDegree)) / kDegree;
  // The view is 800 / 200 = 4 times as wide as the rectangle and 600 / 200 = 3 times as high. With
  // the factor 3 on the tangent of 15 degrees, the field of view grows from 30 to about 77.6
  // degrees.
  for (int anchor : {0, 1}) {
    SCOPED_TRACE(anchor);
    CameraKernel kernel;
    kernel.app.longFlags[twViewFlag::kAnchorMode] = anchor;
    twCameraImpl& cam = kernel.Active();
    LookDownZ(cam);
    cam.SetFieldOfView(30);
    StorePerspectiveFrame(cam, 800, 600);
    const twMat4d before = cam.Stored(twCameraImpl::kFull);
    cam.Rotation() = QuaternionFromAxisAngle({0, 1, 0}, 0.2);
    Record record = Drag(14, 500, 350, 700, 550);
    EXPECT_TRUE(kernel.Run(record));
    EXPECT_EQ(cam.Rotation(), twQuat4d(0, 0, 0, 0));
    EXPECT_NEAR(cam.GetFieldOfView(), expected, 1e-4);
    // An anchored eye stops the pan but not the widening, which has been checked just above.
    if (anchor == 1) {
      EXPECT_EQ(cam.Center(), twVec3d(0, 0, 0));
      continue;
    }
    // The pan runs in the plane through the centre at right angles to the view, so the depth does
    // not change.
    EXPECT_NEAR(cam.Center().z, 0.0, 1e-9);
    // Through the old frame, the new centre appears at the rectangle's middle: that point is now
    // what the camera looks at.
    const twVec2d seen = ProjectToScreen(before, cam.Center());
    EXPECT_NEAR(seen.x, 600, 1e-3);
    EXPECT_NEAR(seen.y, 450, 1e-3);
    ExpectNear(cam.Eye() - cam.Center(), {0, 0, 10});
  }
}

// --- Degenerate views --------------------------------------------------------------------------

TEST(TaskCameraOp, AViewWithoutAreaLeavesTheCameraAsItWas)
{
  struct Size {
    int width, height;
  };
  // The negative width is included because a check for zero alone would let it through to the
  // divisions.
  const Size sizes[] = {{0, 600}, {800, 0}, {0, 0}, {-4, 600}};
  struct Case {
    const char* name;
    int op;
    int style;
  };
  // Every operation here divides by the width or the height.
  const Case cases[] = {
      {"screen-axes rotation", 5, 0},  {"model-vertical rotation", 5, 1}, {"trackball", 5, 2},
      {"horizontal dolly", 10, 0},     {"vertical dolly", 11, 0},         {"zoom", 12, 0},
      {"zoom to rectangle", 13, 0},    {"zoom out to rectangle", 14, 0},
  };
  for (int viewType : {0, 1}) {
    for (const Size& size : sizes) {
      for (const Case& c : cases) {
        // The three loops make 2 x 4 x 8 = 64 runs, so the trace has to name the operation, the
        // size and the view type for a failure to be found.
        SCOPED_TRACE(std::string(c.name) + " in a " + std::to_string(size.width) + " x " +
                     std::to_string(size.height) + " view of type " + std::to_string(viewType));
        CameraKernel kernel(1, size.width, size.height);
        twCameraImpl& cam = kernel.Active();
        LookDownZ(cam);
        cam.SetViewType(viewType);
        cam.SetFieldOfView(30);
        // The stored frame is a good one for an 800 x 600 view although the view itself has no
        // area. Matrices that cannot be used are thus ruled out as the reason for an unchanged
        // camera.
        StorePerspectiveFrame(cam, 800, 600);
        const Snapshot before = Take(cam);
        Record record = Drag(c.op, 100, 100, 300, 250);
        record.rotationStyle = c.style;
        // The request is accepted and has no effect; a view without area does not count as a
        // refusal.
        EXPECT_TRUE(kernel.Run(record));
        EXPECT_TRUE(Take(cam) == before);
      }
    }
  }
}

TEST(TaskCameraOp, RotationsAndPanInAViewWithoutAreaStayFinite)
{
  for (int op : {6, 7, 8, 9}) {
    SCOPED_TRACE(op);
    CameraKernel kernel(1, 0, 0);
    twCameraImpl& cam = kernel.Active();
    LookDownZ(cam);
    // The drag starts at (0, 0), which is also the middle of a 0 x 0 view. The start point
    // therefore has no direction from the middle, the hard case for the swept angle of operations
    // 6 to 8.
    Record record = Drag(op, 0, 0, 300, 250);
    EXPECT_TRUE(kernel.Run(record));
    // Folding carries a bad quaternion on into eye, centre and up. Here the camera may change; it
    // only has to remain finite.
    Record fold = Op(4);
    EXPECT_TRUE(kernel.Run(fold));
    EXPECT_TRUE(IsFinite(cam));
  }
}

TEST(TaskCameraOp, DollyWithTheEyeOnTheCentreStaysPut)
{
  for (bool exponential : {true, false}) {
    SCOPED_TRACE(exponential);
    CameraKernel kernel;
    kernel.app.boolFlags[twViewFlag::kExponentialDolly] = exponential;
    twCameraImpl& cam = kernel.Active();
    // With the eye on the centre there is no view direction, and normalising the zero offset would
    // divide by zero. Both dolly modes move along that direction.
    cam.SetEye(1, 2, 3);
    cam.SetCenter(1, 2, 3);
    const Snapshot before = Take(cam);
    Record record = Drag(11, 400, 300, 400, 420);
    EXPECT_TRUE(kernel.Run(record));
    EXPECT_TRUE(Take(cam) == before);
    EXPECT_TRUE(IsFinite(cam));
  }
}

// --- Placement, view type, redraw --------------------------------------------------------------

TEST(TaskCameraOp, PlacementKeepsTheViewOffsetAndWritesTheAnchors)
{
  struct Case {
    const char* name;
    int op;
    twVec3d eye, center, up;
    // Operations 20 and 21 write the eye anchor, 22 and 24 the centre anchor. The up vector has no
    // anchor flag.
    int flag;  // anchor flag written with its message, 0 for none
    twVec3f flagValue;
  };
  // The camera starts at (0, 0, 10) looking at the origin; the record's
  // position is (1, 2, 3).
  const Case cases[] = {
      {"set the eye", 20, {1, 2, 3}, {1, 2, -7}, {0, 1, 0}, twViewFlag::kEyeAnchor, {1, 2, 3}},
      {"keep the eye", 21, {0, 0, 10}, {0, 0, 0}, {0, 1, 0}, twViewFlag::kEyeAnchor, {0, 0, 10}},
      {"set the centre", 22, {1, 2, 13}, {1, 2, 3}, {0, 1, 0}, twViewFlag::kCenterAnchor, {1, 2, 3}},
      {"keep the centre", 24, {0, 0, 10}, {0, 0, 0}, {0, 1, 0}, twViewFlag::kCenterAnchor, {0, 0, 0}},
      {"set the up vector", 25, {0, 0, 10}, {0, 0, 0}, {1, 2, 3}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CameraKernel kernel;
    twCameraImpl& cam = kernel.Active();
    LookDownZ(cam);
    // A value that matches no expected result. Without it, "keep the centre" could pass on a flag
    // that happened to be zero and was never written.
    kernel.app.vecFlags[twViewFlag::kCenterAnchor] = {9, 9, 9};
    Record record = Op(c.op);
    // The position is filled in for the "keep" operations as well, so one that used it by mistake
    // would move the camera. For operation 20 the offset (0, 0, -10) is kept, which takes the
    // centre to (1, 2, 3 - 10).
    record.x = 1;
    record.y = 2;
    record.z = 3;
    EXPECT_TRUE(kernel.Run(record));
    EXPECT_EQ(cam.Eye(), c.eye);
    EXPECT_EQ(cam.Center(), c.center);
    EXPECT_EQ(cam.Up(), c.up);
    if (c.flag == 0) {
      EXPECT_TRUE(kernel.app.flagSets.empty());
      continue;
    }
    // Together with the next check, this means exactly one write, to the expected flag and with
    // its message.
    ASSERT_EQ(kernel.app.flagSets.size(), 1u);
    EXPECT_TRUE(HasFlagSet(kernel, c.flag, true));
    EXPECT_EQ(kernel.app.vecFlags[c.flag], c.flagValue);
  }
}

TEST(TaskCameraOp, PlacementIgnoresAPositionThatIsNotANumber)
{
  for (int op : {20, 22, 25}) {
    SCOPED_TRACE(op);
    CameraKernel kernel;
    twCameraImpl& cam = kernel.Active();
    LookDownZ(cam);
    const Snapshot before = Take(cam);
    Record record = Op(op);
    // One bad coordinate is enough to drop the whole position; y and z keep their defaults. The
    // request still succeeds, but neither the camera nor an anchor flag may take the value.
    record.x = std::nan("");
    EXPECT_TRUE(kernel.Run(record));
    EXPECT_TRUE(Take(cam) == before);
    EXPECT_TRUE(kernel.app.flagSets.empty());
  }
}

TEST(TaskCameraOp, CenterOnTheScene)
{
  CameraKernel kernel;
  twCameraImpl& cam = kernel.Active();
  LookDownZ(cam);

  // An empty scene: nothing moves, nothing is written.
  const Snapshot before = Take(cam);
  Record record = Op(23);
  EXPECT_TRUE(kernel.Run(record));
  EXPECT_TRUE(Take(cam) == before);
  EXPECT_TRUE(kernel.app.flagSets.empty());

  // The middle of this box is (1, 2, 3). The eye keeps its offset of ten units along z and so goes
  // to (1, 2, 13).
  kernel.database.boxes[{0, 0}] = twBox3f({0, 0, 0}, {2, 4, 6});
  EXPECT_TRUE(kernel.Run(record));
  EXPECT_EQ(cam.Center(), twVec3d(1, 2, 3));
  EXPECT_EQ(cam.Eye(), twVec3d(1, 2, 13));
  EXPECT_EQ(cam.GetBoundingBox(), twBox3d({0, 0, 0}, {2, 4, 6}));
  // Anchor mode 2 makes later fits keep this centre.
  EXPECT_EQ(kernel.app.longFlags[twViewFlag::kAnchorMode], 2);
  // Both flags have to be set with their message: the mode that anchors the centre, and the centre
  // that the mode refers to.
  EXPECT_TRUE(HasFlagSet(kernel, twViewFlag::kAnchorMode, true));
  EXPECT_EQ(kernel.app.vecFlags[twViewFlag::kCenterAnchor], twVec3f(1, 2, 3));
  EXPECT_TRUE(HasFlagSet(kernel, twViewFlag::kCenterAnchor, true));
}

TEST(TaskCameraOp, SetViewTypeAsksForAFitOnlyOnAChange)
{
  CameraKernel kernel;
  twCameraImpl& cam = kernel.Active();
  cam.SetFitRequest(false);
  Record record = Op(26);
  // The camera already shows type 0, so the request succeeds without asking for a fit that would
  // disturb the current view.
  record.viewType = 0;
  EXPECT_TRUE(kernel.Run(record));
  EXPECT_FALSE(cam.IsFitRequested());

  record.viewType = 5;
  EXPECT_TRUE(kernel.Run(record));
  EXPECT_EQ(cam.GetViewType(), 5);
  // Setting the type changes the base type too, so a later reset returns to type 5. A rotation
  // that leaves an axis view changes only the type shown.
  EXPECT_EQ(cam.GetBaseViewType(), 5);
  EXPECT_TRUE(cam.IsFitRequested());
}

TEST(TaskCameraOp, FullRedrawMakesViewTexturesStaleWhenImagesExist)
{
  for (bool withImages : {true, false}) {
    SCOPED_TRACE(withImages);
    CameraKernel kernel;
    if (withImages)
      kernel.UseImageMgr();
    Record record = Op(27);
    EXPECT_TRUE(kernel.Run(record));
    // Without an image manager there are no view textures to mark, and the operation has to go on
    // to the redraw all the same, as the two checks below require in both runs.
    EXPECT_EQ(kernel.images.staleViewLayers, withImages ? std::vector<int>{8} : std::vector<int>{});
    EXPECT_EQ(kernel.display.redrawModeSets, std::vector<int>{0x10000});
    EXPECT_EQ(kernel.display.redraws, std::vector<int>{-2});
  }
}

// --- Scene box ---------------------------------------------------------------------------------

TEST(TaskCameraOp, SceneBoxSources)
{
  const twBox3f selectedMeshes({0, 0, 0}, {1, 1, 1});
  const twBox3f visibleMeshes({0, 0, 0}, {2, 2, 2});
  // Reaches beyond the selected meshes in -x and +z but not in +x and +y, so the expected union
  // (-3, 0, 0) to (1, 1, 5) matches neither box alone.
  const twBox3f selectedPoints({-3, 0, 0}, {0, 0, 5});
  const twBox3f visiblePoints({0, 0, 0}, {4, 4, 4});
  const twBox3f wholeScene({-9, -9, -9}, {9, 9, 9});
  struct Case {
    const char* name;
    // Keyed by a selection switch, 1 for selected and 0 for visible, and the object argument. The
    // key (0, 0) stands for the whole scene, the last resort that the other tests rely on when
    // they give just one box.
    std::map<std::pair<int, int>, twBox3f> boxes;
    // With meshes hidden, even a selected mesh must not contribute its box, and the search goes on
    // to the next source.
    bool meshesShown;
    twBox3f expected;
  };
  // Meshes are asked with object argument 5, point sets with 7.
  const std::vector<Case> cases = {
      {"selected meshes first", {{{1, 5}, selectedMeshes}, {{0, 5}, visibleMeshes}, {{0, 0}, wholeScene}}, true,
       selectedMeshes},
      {"visible meshes without a selection", {{{0, 5}, visibleMeshes}, {{0, 0}, wholeScene}}, true, visibleMeshes},
      {"selected point sets join the meshes",
       {{{1, 5}, selectedMeshes}, {{1, 7}, selectedPoints}, {{0, 7}, visiblePoints}},
       true,
       twBox3f({-3, 0, 0}, {1, 1, 5})},
      {"visible point sets when nothing else", {{{0, 7}, visiblePoints}, {{0, 0}, wholeScene}}, true, visiblePoints},
      {"the whole scene last", {{{0, 0}, wholeScene}}, true, wholeScene},
      {"hidden meshes are not asked", {{{1, 5}, selectedMeshes}, {{0, 0}, wholeScene}}, false, wholeScene},
      {"an empty scene stays empty", {}, true, twBox3f()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CameraKernel kernel;
    // The two arguments differ from each other and from 0, so a box found under the wrong kind
    // would give a different result.
    kernel.app.longFlags[twViewFlag::kMeshBoxKind] = 5;
    kernel.app.longFlags[twViewFlag::kPointSetBoxKind] = 7;
    kernel.app.boolFlags[twViewFlag::kMeshesShown] = c.meshesShown;
    kernel.database.boxes = c.boxes;
    // Clearing the drag rotation is the plainest operation that hands the scene box to the camera;
    // it leaves the eye, centre and up alone.
    Record record = Op(3);
    EXPECT_TRUE(kernel.Run(record));
    const twBox3d stored = kernel.Active().GetBoundingBox();
    // An empty box is not handed over at all, so the camera goes on reporting that it has none.
    if (c.expected.IsEmpty()) {
      EXPECT_FALSE(kernel.Active().HasBoundingBox());
      continue;
    }
    EXPECT_EQ(stored, twBox3d(twVec3d(c.expected.min), twVec3d(c.expected.max)));
  }
}

}  // namespace
