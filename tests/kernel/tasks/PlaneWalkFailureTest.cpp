// The start-to-end walk of the plane-mesh intersection task (0x2007
// operation 0) on the stand-in kernel with the real mesh manager, when the
// mesh it walks throws: the task reports the failed walk on standard
// output and answers false, and nothing escapes Execute.

#include "MeshFixture.h"
#include "WalkerFixtures.h"
#include "twTaskDataPlaneMeshIntersection.h"
#include "twTaskPlaneMeshIntersection.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PlaneWalkFailureTest, AThrowingWalkIsReportedAndAnswersFalse)
{
  WalkerHost host;
  StaleFanMesh* mesh = host.Add(1, MeshShapes::Grid(4));
  ASSERT_NE(mesh, nullptr);

  twTaskPlaneMeshIntersection task;
  task.SetApp(host.App());
  twTaskDataPlaneMeshIntersection record;
  record.opCode = 0;
  record.start.point.kind = 3;
  record.start.point.meshId = 1;
  record.start.point.element = 0;
  record.start.point.face = {0.2f, 0.3f};
  record.end = record.start;
  record.end.point.element = 30;
  record.plane = twPlane3d(twVec3d(0.5, 0.25, 0.0), twVec3d(0.0, 1.0, 0.0));

  mesh->faceSetLost = true;
  testing::internal::CaptureStdout();
  bool answer = true;
  EXPECT_NO_THROW(answer = task.Execute(&record));
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(answer);
  EXPECT_EQ(printed, "PlaneMeshIntersection::doStartEnd FAILED\n");
  ASSERT_EQ(record.result.size(), size_t(1)) << "the start it had appended stays";
  EXPECT_EQ(record.result.front().point.element, 0);

  // Other operations fail quietly.
  record.opCode = 1;
  testing::internal::CaptureStdout();
  EXPECT_NO_THROW(answer = task.Execute(&record));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(answer);
  mesh->faceSetLost = false;
}

}  // namespace
