// The start-to-end walk of the plane-mesh intersection task (0x2007
// operation 0) on the stand-in kernel with the real mesh manager, when the
// mesh it walks throws: the task reports the failed walk on standard
// output and answers false, and nothing escapes Execute.

#include "FakeKernel.h"
#include "MeshFixture.h"
#include "twPointMgrImpl.h"
#include "twSurfaceMgrImpl.h"
#include "twTaskDataPlaneMeshIntersection.h"
#include "twTaskPlaneMeshIntersection.h"
#include "twTriMeshImpl.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int kPointSets = 0x11000000;
constexpr int kMeshes = 0x12000000;

// A mesh whose face set cannot be had once `broken` is set.
class BrokenMesh : public twTriMeshImpl {
public:
  using twTriMeshImpl::twTriMeshImpl;

  twTriSet* GetTriSet() override
  {
    if (broken)
      throw std::runtime_error("face set lost");
    return twTriMeshImpl::GetTriSet();
  }

  bool broken = false;
};

class BrokenMeshes : public twSurfaceMgrImpl {
protected:
  std::unique_ptr<twTriMeshImpl> NewMesh(twApp* app, int index, int kind) override
  {
    return std::make_unique<BrokenMesh>(app, index, kind);
  }
};

class WalkDataBase : public FakeDataBaseMgr {
public:
  twSurfaceMgr* surfaces = nullptr;
  twSurfaceMgr* GetSurfaceMgr() override { return surfaces; }
};

TEST(PlaneWalkFailureTest, AThrowingWalkIsReportedAndAnswersFalse)
{
  FakeApp app;
  WalkDataBase database;
  twPointMgrImpl points;
  BrokenMeshes meshes;
  app.dataBaseMgr = &database;
  database.surfaces = &meshes;
  database.UseObjectMgr(kMeshes, &meshes);
  database.UseObjectMgr(kPointSets, &points);
  points.SetApp(&app);
  meshes.SetApp(&app);
  meshes.SetTypeCode(kMeshes);
  auto* mesh = dynamic_cast<BrokenMesh*>(meshes.CreateMesh(1, kMeshes, nullptr, nullptr));
  ASSERT_NE(mesh, nullptr);
  MeshShapes::Grid(4).WriteTo(*mesh->GetPointSetSlot(0), *mesh->GetTriSet());
  mesh->BuildTopology(1, 0, 100);

  twTaskPlaneMeshIntersection task;
  task.SetApp(&app);
  twTaskDataPlaneMeshIntersection record;
  record.opCode = 0;
  record.start.point.kind = 3;
  record.start.point.meshId = 1;
  record.start.point.element = 0;
  record.start.point.face = {0.2f, 0.3f};
  record.end = record.start;
  record.end.point.element = 30;
  record.plane = twPlane3d(twVec3d(0.5, 0.25, 0.0), twVec3d(0.0, 1.0, 0.0));

  mesh->broken = true;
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
  mesh->broken = false;
}

}  // namespace
