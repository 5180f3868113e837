// The navigation tools in the two situations the real kernel cannot bring
// about: a drag reported while the tool manager says no button is held (it
// drops such drags before any tool sees them), and the pivot pick of the
// button-and-modifier schemes, whose pick task no module registers yet.
// The stand-in kernel runs the camera task's default record through a task
// manager that records the runs and answers the pick as a test asks.

#include "tools/FakeToolKernel.h"
#include "twCameraImpl.h"
#include "twTaskCameraOp.h"
#include "twTaskDataCameraOp.h"
#include "twTaskDataTriangleInfo.h"
#include "twToolCameraTumble.h"
#include "twToolMayaCamera.h"
#include "twViewFlags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

class CameraDisplay : public tool_fakes::FakePickDisplay {
public:
  twCameraImpl camera;
  twCamera* GetActiveCamera() override { return &camera; }
  twCamera* GetCamera(int) override { return &camera; }
};

class CameraTasks : public tool_fakes::FakeTaskMgr {
public:
  twTaskDataCameraOp defaults;
  // Task 0x2000 as a test wants it answered; unset: not registered.
  std::function<bool(twTaskDataTriangleInfo&)> pick;

  twTaskData* GetDefaultTaskData(int taskId) override
  {
    return taskId == twTaskCameraOp::kTaskId ? &defaults : nullptr;
  }
  bool RunTask(int taskId, twTaskData* data) override
  {
    tool_fakes::FakeTaskMgr::RunTask(taskId, data);
    if (taskId != twTaskDataTriangleInfo::kTaskId)
      return true;
    auto* record = dynamic_cast<twTaskDataTriangleInfo*>(data);
    return pick && record && pick(*record);
  }
};

class CameraToolFakeKernelTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    kernel_.app.displayMgr = &display_;
    kernel_.app.taskMgr = &tasks_;
    display_.width = 640;
    display_.height = 480;
    display_.camera.SetEye(0, 0, 10);
    display_.camera.SetCenter(0, 0, 0);
  }

  twVec3d Center()
  {
    const double* c = display_.camera.GetCenter();
    return {c[0], c[1], c[2]};
  }

  tool_fakes::FakeToolKernel kernel_;
  CameraDisplay display_;
  CameraTasks tasks_;
};

TEST_F(CameraToolFakeKernelTest, ATumbleDragWithNoButtonHeldRunsNothingAndDrawsNothing)
{
  twToolCameraTumble tool;
  tool.SetApp(&kernel_.app);
  kernel_.app.SetLongFlag(twViewFlag::kCursorKind, 3, false);
  tool.OnMouseDrag({380, 240});
  EXPECT_TRUE(tasks_.runs.empty());
  EXPECT_TRUE(display_.redraws.empty());
  EXPECT_EQ(kernel_.app.GetLongFlag(twViewFlag::kCursorKind), 3);

  // The same drag with the left button held rotates and redraws.
  kernel_.tools.Press(0);
  tool.OnMouseDrag({380, 240});
  ASSERT_EQ(tasks_.runs.size(), 1u);
  EXPECT_EQ(tasks_.runs[0].opCode, twCameraOp::kRotate);
  EXPECT_EQ(display_.redraws.size(), 1u);
}

// Entering a scheme with the pivot pick on moves the centre to the surface
// point under the middle of the view, and only to a point the pick task
// vouches for: one it found on a face, finite.
TEST_F(CameraToolFakeKernelTest, ThePivotPickTakesOnlyAFaceHitsFinitePoint)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    const char* name;
    bool answer;
    bool hit;
    bool faceHit;
    twVec3d point;
    bool moves;
  };
  const Row rows[] = {
      {"a face hit", true, true, true, {1, 2, 3}, true},
      {"a hit off any face: the point is not filled", true, true, false, {1, 2, 3}, false},
      {"a face hit at a point that is not finite", true, true, true, {nan, 2, 3}, false},
      {"the task fails", false, true, true, {1, 2, 3}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    display_.camera.SetCenter(0, 0, 0);
    twTaskDataTriangleInfo asked;
    tasks_.pick = [&](twTaskDataTriangleInfo& pick) {
      asked = pick;
      pick.hit = row.hit;
      pick.faceHit = row.faceHit;
      pick.point = row.point;
      return row.answer;
    };
    kernel_.app.SetBooleanFlag(twViewFlag::kPivotPick, true, false);
    twToolMayaCamera tool(0);
    tool.SetApp(&kernel_.app);
    tool.Enter(false);
    EXPECT_EQ(asked.x, 320.0f);
    EXPECT_EQ(asked.y, 240.0f);
    const twVec3d centre = Center();
    if (row.moves)
      EXPECT_EQ(centre, twVec3d(1, 2, 3));
    else
      EXPECT_EQ(centre, twVec3d(0, 0, 0));
  }

  // With the flag off no pick runs.
  tasks_.runs.clear();
  kernel_.app.SetBooleanFlag(twViewFlag::kPivotPick, false, false);
  twToolMayaCamera tool(0);
  tool.SetApp(&kernel_.app);
  tool.Enter(false);
  for (const auto& run : tasks_.runs)
    EXPECT_NE(run.taskId, twTaskDataTriangleInfo::kTaskId);
}

}  // namespace
