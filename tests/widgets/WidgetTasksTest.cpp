// The widget-editing and hot-key tasks run through the task manager: the
// plane editor task (0xE003) placing, moving, turning and scaling the
// analytic plane, and refusing what it cannot do with the plane untouched;
// the box editor task (0xE004); the two tasks that only hold a record.

#include "WidgetHost.h"
#include "WidgetScene.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twCamera.h"
#include "twTaskDataBoxWidgetEditor.h"
#include "twTaskDataEditPlaneWidget.h"
#include "twTaskDataHotKeyStatus.h"
#include "twTaskDataPlaneWidgetEditor.h"
#include "twTaskMgr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using widget_scene::ExpectVec;
using widget_scene::kFlagPlane;
using widget_scene::kPlaneId;
using widget_scene::StartPlane;

// The fixture writes this id into the long flag below; box records name the flag, while the
// assertions look the box up by the id. The plane's flag and id pair up the same way.
constexpr int kBoxId = 0x200000;
constexpr int kFlagClippingBox = 0x27008;
constexpr int kFlagThroughCentre = 0x10D01;
constexpr int kFlagKeepAspect = 0x19004;

// Three unequal sides, so a swapped axis shows up as a wrong size. The centre is (5, 10, 20).
const twBox3d kClippingBox{{0, 0, 0}, {10, 20, 40}};

// The plane's frame and its half sizes (symmetric extents).
struct Frame {
  twVec3d origin, normal, u, v;
  double halfU, halfV;
};

// Compares within a tolerance, for planes that went through trigonometry or float sizes. Each half
// size is checked against both ends of its axis, so a plane that grew to one side only fails.
void ExpectFrame(const twPlane3d& p, const Frame& f, const std::string& what)
{
  ExpectVec(p.origin, f.origin, what + " origin");
  ExpectVec(p.normal, f.normal, what + " normal");
  ExpectVec(p.uAxis, f.u, what + " u");
  ExpectVec(p.vAxis, f.v, what + " v");
  EXPECT_NEAR(p.umax, f.halfU, 1e-5) << what;
  EXPECT_NEAR(p.umin, -f.halfU, 1e-5) << what;
  EXPECT_NEAR(p.vmax, f.halfV, 1e-5) << what;
  EXPECT_NEAR(p.vmin, -f.halfV, 1e-5) << what;
}

// Exact comparison without tolerance: a refused or idle task must not even recompute the plane and
// store a rounded result.
bool SamePlane(const twPlane3d& a, const twPlane3d& b)
{
  return a.origin == b.origin && a.normal == b.normal && a.uAxis == b.uAxis && a.vAxis == b.vAxis &&
         a.umin == b.umin && a.umax == b.umax && a.vmin == b.vmin && a.vmax == b.vmax;
}

class WidgetTasksTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // A fatal assertion, because the lines after it use the host's app and task manager.
    ASSERT_TRUE(host.Ready());
    app = host.App();
    tasks = app->GetTaskMgr();
    app->SetLongFlag(kFlagPlane, kPlaneId, false);
    app->SetLongFlag(kFlagClippingBox, kBoxId, false);
    // The aspect lock is on in a new session; the cases choose.
    app->SetBooleanFlag(kFlagKeepAspect, false, false);
  }

  // Returns the record with one reference held for the caller, who must Release it, or null if the
  // manager made none. The cast is unchecked, so Record has to be the type that belongs to taskId.
  template <class Record>
  Record* New(int taskId)
  {
    twTaskData* record = tasks->CreateTaskData(taskId);
    if (record)
      record->AddRef();
    return static_cast<Record*>(record);
  }

  // Runs the plane editor task on a fresh record that `fill` completes;
  // the record edits the plane of long flag 0x27000.
  bool RunPlane(const std::function<void(twTaskDataPlaneWidgetEditor&)>& fill)
  {
    // Callers set only the fields their case is about. With opCode left alone the task fits the
    // plane to the box, in the direction that orientation picks.
    auto* r = New<twTaskDataPlaneWidgetEditor>(0xE003);
    if (!r)
      return false;
    r->planeFlag = kFlagPlane;
    r->box = kClippingBox;
    // Runs after the flag and box are set, so a case can replace them, as the empty-box cases do.
    fill(*r);
    const bool ok = tasks->RunTask(0xE003, r);
    r->Release();
    return ok;
  }

  // Runs one box operation on a fresh record. With a null box the record keeps its initial empty
  // box, which lets the tests see whether an operation reads the record's box at all.
  bool RunBox(int op, const twBox3d* box)
  {
    auto* r = New<twTaskDataBoxWidgetEditor>(0xE004);
    if (!r)
      return false;
    r->boxFlag = kFlagClippingBox;
    r->opCode = op;
    if (box)
      r->box = *box;
    const bool ok = tasks->RunTask(0xE004, r);
    r->Release();
    return ok;
  }

  WidgetHost host;
  twApp* app = nullptr;
  twTaskMgr* tasks = nullptr;
};

// Orientations 0 to 2 lie on the maximum z, x and y faces, and 3 to 5 on the minimum faces in the
// same order. For orientation 1 u runs along z, so its half size is 0.6 * 40 = 24, and v runs
// along y, giving 0.6 * 20 = 12.
TEST_F(WidgetTasksTest, FitToTheBoxFacesByOrientation)
{
  // Box 10 x 20 x 40 centred at (5, 10, 20): the plane reaches 0.6 of the
  // box's extent to each side.
  const Frame faces[6] = {
      {{5, 10, 40}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 6, 12},
      {{10, 10, 20}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, 24, 12},
      {{5, 20, 20}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}, 6, 24},
      {{5, 10, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, 6, 12},
      {{0, 10, 20}, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 24, 12},
      {{5, 0, 20}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}, 6, 24},
  };
  for (int orientation = 0; orientation < 6; ++orientation) {
    for (const bool throughCentre : {false, true}) {
      const std::string what = "orientation " + std::to_string(orientation) + (throughCentre ? " G" : "");
      app->SetBooleanFlag(kFlagThroughCentre, throughCentre, false);
      // Switched off before each run, so the check at the end proves that this run activated the
      // plane and not an earlier one.
      host.Analytics()->SetActive(kPlaneId, false);
      EXPECT_TRUE(RunPlane([&](auto& r) { r.orientation = orientation; })) << what;
      // Going through the centre moves only the origin; axes and sizes stay those of the face.
      Frame want = faces[orientation];
      if (throughCentre)
        want.origin = {5, 10, 20};
      ExpectFrame(host.Plane(kPlaneId), want, what);
      EXPECT_TRUE(host.Analytics()->IsActive(kPlaneId)) << what;
    }
  }
}

TEST_F(WidgetTasksTest, KeptAspectAndTheViewerFacingPlane)
{
  // K with aspect 1: square, with the larger of the two sizes.
  app->SetBooleanFlag(kFlagKeepAspect, true, false);
  // The face is 10 by 20. The shorter side grows to 20 and nothing shrinks, so both half sizes
  // become 0.6 * 20 = 12.
  EXPECT_TRUE(RunPlane([](auto& r) { r.orientation = 0; }));
  ExpectFrame(host.Plane(kPlaneId), {{5, 10, 40}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 12, 12}, "square");
  // Aspect 0.25: v is a quarter of u, so u grows from 10 to 80.
  EXPECT_TRUE(RunPlane([](auto& r) {
    r.orientation = 0;
    // The ratio is v over u: with v kept at 20, u becomes 20 / 0.25 = 80, and its half size 0.6 *
    // 80 = 48.
    r.aspect = 0.25f;
  }));
  ExpectFrame(host.Plane(kPlaneId), {{5, 10, 40}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 48, 12}, "aspect 1/4");

  // Facing the viewer: through the box centre, u the camera's up, the
  // normal towards the eye, sized to half the view size; the lock does not
  // apply and an empty box does not matter.
  ASSERT_TRUE(host.FrontView(kClippingBox));
  twVec3d right, up, direction;
  // The expected axes are read from the camera instead of written out, so the case holds for
  // whatever view the host sets up. Up cross direction equals normal cross u, which keeps the
  // frame right-handed.
  host.Camera()->GetViewAxes(right, up, direction);
  EXPECT_TRUE(RunPlane([](auto& r) {
    // This orientation passes through the box centre although the through-centre flag is not set
    // here. The aspect lock is still on from above, yet the half sizes are 8 / 2 = 4 and 6 / 2 =
    // 3, not square.
    r.orientation = 6;
    r.viewWidth = 8;
    r.viewHeight = 6;
  }));
  ExpectFrame(host.Plane(kPlaneId), {{5, 10, 20}, -direction, up, up.Cross(direction), 4, 3}, "viewer");
  EXPECT_TRUE(RunPlane([](auto& r) {
    r.orientation = 6;
    r.viewWidth = 8;
    r.viewHeight = 6;
    // Orientation 6 takes its size from the view, so it succeeds where the face orientations
    // refuse an empty box. The origin falls back to zero.
    r.box = twBox3d();
  }));
  ExpectVec(host.Plane(kPlaneId).origin, {0, 0, 0}, "viewer, empty box");
}

TEST_F(WidgetTasksTest, UserPlaneFlipTranslateRotateAndScale)
{
  // Operation 1: the XY plane on the top face, tilted 90 degrees about x.
  EXPECT_TRUE(RunPlane([](auto& r) {
    r.opCode = 1;
    // The tilt turns the normal from +z to -y and v from +y to +z, while u lies on the turning
    // axis and stays. The sizes remain those of the untilted face, 6 and 12.
    r.tiltX = 90;
  }));
  ExpectFrame(host.Plane(kPlaneId), {{5, 10, 40}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}, 6, 12}, "tilt x");
  app->SetBooleanFlag(kFlagThroughCentre, true, false);
  EXPECT_TRUE(RunPlane([](auto& r) {
    r.opCode = 1;
    // A negative angle about y takes the normal from +z to -x and u from +x to +z; v stays put.
    r.tiltY = -90;
  }));
  ExpectFrame(host.Plane(kPlaneId), {{5, 10, 20}, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 6, 12}, "tilt y, G");

  // Every case starts from the same plane: origin (1, 2, 3), axes along x, y and z, half sizes 4
  // and 5. The keep field is the aspect lock for that case. Flip negates the normal and u
  // together, so the frame stays right-handed.
  const struct {
    const char* what;
    std::function<void(twTaskDataPlaneWidgetEditor&)> fill;
    bool keep;
    Frame want;
  } cases[] = {
      {"flip", [](auto& r) { r.opCode = 2; }, false, {{1, 2, 3}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, 4, 5}},
      {"translate along the axes",
       [](auto& r) {
         r.opCode = 3;
         // Added to the origin: (1, 2, 3) + (1, -2, 3) = (2, 0, 6). With absolute set, as in the
         // next case, the vector replaces the origin.
         r.translation = {1, -2, 3};
       },
       false,
       {{2, 0, 6}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 4, 5}},
      {"translate absolute",
       [](auto& r) {
         r.opCode = 3;
         r.absolute = true;
         r.translation = {7, 8, 9};
       },
       false,
       {{7, 8, 9}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 4, 5}},
      {"rotate about the normal",
       [](auto& r) {
         r.opCode = 4;
         // Axis 2 is the normal and axis 0 is u. Turning by 90 about the normal takes u to +y and
         // v to -x; the origin does not move.
         r.rotationAxis = 2;
         r.rotationAngle = 90;
       },
       false,
       {{1, 2, 3}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, 4, 5}},
      {"rotate about u",
       [](auto& r) {
         r.opCode = 4;
         r.rotationAxis = 0;
         r.rotationAngle = 90;
       },
       false,
       {{1, 2, 3}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}, 4, 5}},
      {"rotate about an unknown axis",
       [](auto& r) {
         r.opCode = 4;
         // An axis outside the known ones is not refused: the task succeeds, leaves the frame as
         // it was and still activates the plane.
         r.rotationAxis = 5;
         r.rotationAngle = 90;
       },
       false,
       {{1, 2, 3}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 4, 5}},
      {"scale u",
       [](auto& r) {
         r.opCode = 5;
         r.scaleU = 2;
       },
       false,
       {{1, 2, 3}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 8, 5}},
      {"scale u, kept",
       [](auto& r) {
         r.opCode = 5;
         // With the lock on, the other side is scaled by the same factor: 4 and 5 become 8 and 10.
         // The plane's own 4 to 5 ratio is kept, not the record's aspect of 1.
         r.scaleU = 2;
       },
       true,
       {{1, 2, 3}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 8, 10}},
      {"scale v",
       [](auto& r) {
         r.opCode = 6;
         r.scaleV = 0.5f;
       },
       false,
       {{1, 2, 3}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 4, 2.5}},
      {"scale v, kept",
       [](auto& r) {
         r.opCode = 6;
         r.scaleV = 0.5f;
       },
       true,
       {{1, 2, 3}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 2, 2.5}},
      {"scale u absolute",
       [](auto& r) {
         r.opCode = 5;
         r.scaleU = 2;
         // An absolute scale changes no size, with the lock on or off, but the task still reports
         // success and activates the plane.
         r.absolute = true;
       },
       true,
       {{1, 2, 3}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 4, 5}},
      {"scale v absolute",
       [](auto& r) {
         r.opCode = 6;
         r.scaleV = 3;
         r.absolute = true;
       },
       false,
       {{1, 2, 3}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 4, 5}},
  };
  for (const auto& c : cases) {
    // Restores the plane before each case, so that results do not build on one another.
    host.SetPlane(kPlaneId, StartPlane());
    host.Analytics()->SetActive(kPlaneId, false);
    app->SetBooleanFlag(kFlagKeepAspect, c.keep, false);
    EXPECT_TRUE(RunPlane(c.fill)) << c.what;
    ExpectFrame(host.Plane(kPlaneId), c.want, c.what);
    EXPECT_TRUE(host.Analytics()->IsActive(kPlaneId)) << c.what;
  }
}

// The same cases run twice, first without a plane and then with one, because a refusal must
// neither create a plane nor alter an existing one.
TEST_F(WidgetTasksTest, RefusalsLeaveThePlaneUntouched)
{
  const struct {
    const char* what;
    std::function<void(twTaskDataPlaneWidgetEditor&)> fill;
    bool keep;
  } cases[] = {
      {"orientation 7", [](auto& r) { r.orientation = 7; }, false},
      {"orientation -1", [](auto& r) { r.orientation = -1; }, false},
      {"operation 7", [](auto& r) { r.opCode = 7; }, false},
      {"operation 8 (extend)", [](auto& r) { r.opCode = 8; }, false},
      {"operation -1", [](auto& r) { r.opCode = -1; }, false},
      {"fit to an empty box", [](auto& r) { r.box = twBox3d(); }, false},
      {"fit to a box inverted in z", [](auto& r) { r.box = twBox3d{{0, 0, 1}, {1, 1, 0}}; }, false},
      {"user plane on an empty box",
       [](auto& r) {
         r.opCode = 1;
         r.box = twBox3d();
       },
       false},
      {"kept aspect 0", [](auto& r) { r.aspect = 0; }, true},
      {"kept aspect -1 on the user plane",
       [](auto& r) {
         r.opCode = 1;
         r.aspect = -1;
       },
       true},
  };
  for (const auto& c : cases) {
    app->SetBooleanFlag(kFlagKeepAspect, c.keep, false);
    // An absent plane is not created either.
    EXPECT_FALSE(RunPlane(c.fill)) << c.what;
    EXPECT_FALSE(host.Analytics()->IsPlane(kPlaneId)) << c.what;
  }
  // Set once and not restored between cases: a change made by one refusal would show in the checks
  // that follow it.
  host.SetPlane(kPlaneId, StartPlane());
  for (const auto& c : cases) {
    app->SetBooleanFlag(kFlagKeepAspect, c.keep, false);
    EXPECT_FALSE(RunPlane(c.fill)) << c.what;
    EXPECT_TRUE(SamePlane(host.Plane(kPlaneId), StartPlane())) << c.what;
    EXPECT_FALSE(host.Analytics()->IsActive(kPlaneId)) << c.what;
  }
  // The aspect only matters where it is kept.
  app->SetBooleanFlag(kFlagKeepAspect, false, false);
  // The aspect of 0 refused above is accepted once the lock is off.
  EXPECT_TRUE(RunPlane([](auto& r) { r.aspect = 0; }));
}

TEST_F(WidgetTasksTest, BoxEditorOperations)
{
  twAnalyticSurfaceMgr* analytics = host.Analytics();
  const twBox3d box{{1, 2, 3}, {4, 5, 6}};
  EXPECT_TRUE(RunBox(0, &box));
  EXPECT_TRUE(analytics->HasBox(kBoxId));
  EXPECT_EQ(analytics->GetBox(kBoxId).max.z, 6.0);
  EXPECT_TRUE(analytics->IsBoxActive(kBoxId));

  // These operations report success without acting. They run with an empty record box, so the
  // checks below would catch one that stored it; the second group is refused outright.
  for (int op : {3, 4, 5, 7})
    EXPECT_TRUE(RunBox(op, nullptr)) << op;
  for (int op : {6, 8, -1})
    EXPECT_FALSE(RunBox(op, nullptr)) << op;
  EXPECT_TRUE(analytics->IsBoxActive(kBoxId));
  EXPECT_EQ(analytics->GetBox(kBoxId).min.x, 1.0);

  // Operation 1 hides the box but keeps its extents, whereas operation 2 below removes it. The box
  // is shown again in between so that the removal starts from an active one.
  EXPECT_TRUE(RunBox(1, nullptr));
  EXPECT_FALSE(analytics->IsBoxActive(kBoxId));
  EXPECT_TRUE(analytics->HasBox(kBoxId));

  EXPECT_TRUE(RunBox(0, &box));
  EXPECT_TRUE(RunBox(2, nullptr));
  EXPECT_FALSE(analytics->HasBox(kBoxId));
  EXPECT_FALSE(analytics->IsBoxActive(kBoxId));

  // A fresh record's box is empty: the box is hidden and the task fails.
  EXPECT_TRUE(RunBox(0, &box));
  EXPECT_FALSE(RunBox(0, nullptr));
  EXPECT_FALSE(analytics->IsBoxActive(kBoxId));
  // The stored extents survive the failed call; the empty box is not written over them.
  EXPECT_EQ(analytics->GetBox(kBoxId).max.z, 6.0);
}

TEST_F(WidgetTasksTest, RecordsDefaultsCopiesAndTheTasksThatOnlyHold)
{
  auto* plane = New<twTaskDataPlaneWidgetEditor>(0xE003);
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(plane->interactiveMode, 1);
  EXPECT_EQ(plane->scaleU, 1.0f);
  EXPECT_EQ(plane->aspect, 1.0f);
  EXPECT_TRUE(plane->box.IsEmpty());
  EXPECT_EQ(plane->runMode, 2);
  plane->opCode = 4;
  plane->rotationAngle = 30;
  plane->box = kClippingBox;
  auto* copy = New<twTaskDataPlaneWidgetEditor>(0xE003);
  ASSERT_NE(copy, nullptr);
  // A second reference makes the destination's count differ from the source's 1, so a copy that
  // overwrote the count would be noticed. Two Release calls below balance it.
  copy->AddRef();
  tasks->CopyTaskData(0xE003, plane, copy);
  EXPECT_EQ(copy->opCode, 4);
  EXPECT_EQ(copy->rotationAngle, 30.0f);
  EXPECT_EQ(copy->box.max.z, 40.0);
  EXPECT_EQ(copy->refCount, 2) << "the destination keeps its own count";
  copy->Release();
  copy->Release();
  plane->Release();

  auto* box = New<twTaskDataBoxWidgetEditor>(0xE004);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->unreadOne, 1);
  EXPECT_TRUE(box->box.IsEmpty());
  box->Release();

  auto* hotKeys = New<twTaskDataHotKeyStatus>(5);
  ASSERT_NE(hotKeys, nullptr);
  EXPECT_EQ(hotKeys->words[2], 0);
  hotKeys->words[1] = 7;
  hotKeys->opCode = 3;
  auto* hotCopy = New<twTaskDataHotKeyStatus>(5);
  tasks->CopyTaskData(5, hotKeys, hotCopy);
  EXPECT_EQ(hotCopy->words[1], 7);
  EXPECT_EQ(hotCopy->opCode, 3);
  EXPECT_TRUE(tasks->RunTask(5, hotKeys));
  hotCopy->Release();
  hotKeys->Release();

  host.SetPlane(kPlaneId, StartPlane());
  auto* edit = New<twTaskDataEditPlaneWidget>(0xF002);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->width, 0.0f);
  // The operation number is set and a plane is present, so the unchanged plane shows that running
  // this task ignores the record.
  edit->opCode = 3;
  EXPECT_TRUE(tasks->RunTask(0xF002, edit));
  EXPECT_TRUE(SamePlane(host.Plane(kPlaneId), StartPlane())) << "run as a task it does nothing";
  edit->Release();
}

}  // namespace
