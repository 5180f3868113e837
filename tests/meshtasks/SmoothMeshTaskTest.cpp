// The smoothing task (0x200C) as its requesters run it: through the task
// manager on meshes of the real kernel, checking which vertices each
// operation moves, that hole rims stay and get their locks back as they
// had them, the volume and normal steps, and the codes it refuses.

#include "MeshTaskHelpers.h"
#include "MeshTaskHost.h"
#include "MeshTaskShapes.h"
#include "twAppImpl.h"
#include "twBox.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataSmoothMesh.h"
#include "twTaskDataSmoothMeshAttribute.h"
#include "twTaskSmoothMesh.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr int kMoveHolesFlag = 0x10D0D;

using SmoothRecord = TaskRecord<twTaskDataSmoothMesh>;

std::set<int> Without(std::set<int> s, int v)
{
  s.erase(v);
  return s;
}
std::set<int> CornersOf(twTriMesh* mesh, const std::set<int>& faces)
{
  std::set<int> corners;
  for (const int f : faces) {
    const int* t = mesh->GetTriSet()->GetFaceVertices(f);
    corners.insert(t, t + 3);
  }
  return corners;
}

// Every operation on four spheres: 1 selected, 2 not selected, 3 without
// object flag 0 (still being built) and 4 hidden, both of them selected.
// Each has vertex 5 locked by the user and the same vertices and faces
// selected.
TEST(SmoothMeshTask, EachOperationMovesItsOwnVertices)
{
  struct Case {
    int operation;
    bool movesMesh2;
  };
  for (const Case c : {Case{0, true}, Case{1, false}, Case{2, true}, Case{3, true}, Case{4, false}}) {
    SCOPED_TRACE(c.operation);
    MeshTaskHost host;
    ASSERT_TRUE(host.Started());
    const MeshShape sphere = MeshTaskShapes::Sphere(1.0f, 8, 12);
    twTriMesh* meshes[4] = {host.AddMesh(1, sphere, true), host.AddMesh(2, sphere, false),
                            host.AddMesh(3, sphere, true), host.AddMesh(4, sphere, true)};
    meshes[2]->SetFlag0(false, false);
    meshes[3]->SetVisible(false, false);
    const std::set<int> chosenVertices = {10, 11, 12, 30, 5};
    const std::set<int> chosenFaces = {0, 1, 40, 41};
    for (twTriMesh* mesh : meshes) {
      Vertices(mesh)->SetElementLocked(5, true);
      Vertices(mesh)->SelectElementSet(chosenVertices, false);
      mesh->GetTriSet()->SelectElementSet(chosenFaces, false);
    }
    std::vector<std::vector<twVec3f>> before;
    for (twTriMesh* mesh : meshes)
      before.push_back(MeshTaskHost::Positions(mesh));

    SmoothRecord record = NewTaskRecord<twTaskDataSmoothMesh>(host, c.operation);
    ASSERT_NE(record, nullptr);
    record->iterationCount = 2;
    record->meshIndex = 1;
    EXPECT_TRUE(host.Run(twTaskDataSmoothMesh::kTaskId, record.get()));

    std::set<int> expected;
    switch (c.operation) {
      case 2: expected = chosenVertices; break;
      case 3: expected = CornersOf(meshes[0], chosenFaces); break;
      default: expected = MeshTaskHost::LiveVertices(meshes[0]); break;
    }
    expected.erase(5);
    EXPECT_EQ(MeshTaskHost::Moved(before[0], MeshTaskHost::Positions(meshes[0])), expected);
    EXPECT_EQ(MeshTaskHost::Moved(before[1], MeshTaskHost::Positions(meshes[1])), c.movesMesh2 ? expected : std::set<int>{});
    EXPECT_TRUE(MeshTaskHost::Moved(before[2], MeshTaskHost::Positions(meshes[2])).empty());
    EXPECT_TRUE(MeshTaskHost::Moved(before[3], MeshTaskHost::Positions(meshes[3])).empty());
    EXPECT_EQ(MeshTaskHost::LockedVertices(meshes[0]), std::set<int>{5});
    EXPECT_EQ(MeshTaskHost::LockedVertices(meshes[1]), std::set<int>{5});
  }
}

// Nothing selected: every visible mesh of the kind is selected, stays
// selected and is smoothed; a hidden one is left out of both.
TEST(SmoothMeshTask, OperationOneWithNothingSelectedTakesEveryVisibleMesh)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  const MeshShape sphere = MeshTaskShapes::Sphere(1.0f, 8, 12);
  twTriMesh* a = host.AddMesh(1, sphere, false);
  twTriMesh* b = host.AddMesh(2, sphere, false);
  twTriMesh* hidden = host.AddMesh(3, sphere, false);
  hidden->SetVisible(false, false);
  const auto before = MeshTaskHost::Positions(a);

  SmoothRecord record = NewTaskRecord<twTaskDataSmoothMesh>(host, 1);
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(host.Run(twTaskDataSmoothMesh::kTaskId, record.get()));

  EXPECT_TRUE(a->IsSelected());
  EXPECT_TRUE(b->IsSelected());
  EXPECT_FALSE(hidden->IsSelected());
  EXPECT_EQ(MeshTaskHost::Moved(before, MeshTaskHost::Positions(a)), MeshTaskHost::LiveVertices(a));
  EXPECT_EQ(MeshTaskHost::Moved(before, MeshTaskHost::Positions(b)), MeshTaskHost::LiveVertices(b));
  EXPECT_TRUE(MeshTaskHost::Moved(before, MeshTaskHost::Positions(hidden)).empty());
}

// Operation 4 makes one pass whatever the iteration count says, and an
// index that names no mesh changes nothing and still succeeds.
TEST(SmoothMeshTask, OperationFourMakesOnePassOnItsMesh)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  const MeshShape sphere = MeshTaskShapes::Sphere(1.0f, 8, 12);
  twTriMesh* a = host.AddMesh(1, sphere);
  twTriMesh* b = host.AddMesh(2, sphere);
  const auto original = MeshTaskHost::Positions(a);

  SmoothRecord record = NewTaskRecord<twTaskDataSmoothMesh>(host, 4);
  ASSERT_NE(record, nullptr);
  record->iterationCount = 5;
  record->meshIndex = 1;
  EXPECT_TRUE(host.Run(twTaskDataSmoothMesh::kTaskId, record.get()));
  EXPECT_EQ(MeshTaskHost::Positions(b), original);
  EXPECT_FALSE(MeshTaskHost::Positions(a) == original);

  record->iterationCount = 1;
  record->meshIndex = 2;
  EXPECT_TRUE(host.Run(twTaskDataSmoothMesh::kTaskId, record.get()));
  EXPECT_EQ(MeshTaskHost::Positions(b), MeshTaskHost::Positions(a));

  const auto afterOne = MeshTaskHost::Positions(a);
  record->meshIndex = 77;
  EXPECT_TRUE(host.Run(twTaskDataSmoothMesh::kTaskId, record.get()));
  EXPECT_EQ(MeshTaskHost::Positions(a), afterOne);
  EXPECT_TRUE(MeshTaskHost::LockedVertices(a).empty());
}

// Quantity 20 smooths nothing: only the normals are recomputed.  An
// iteration count of 0 moves nothing either.
TEST(SmoothMeshTask, QuantityTwentyOnlyRefreshesNormals)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 8, 12));
  const auto before = MeshTaskHost::Positions(mesh);
  const twVec3f wrong(0.0f, 0.0f, -1.0f);
  for (const int v : MeshTaskHost::LiveVertices(mesh))
    Vertices(mesh)->SetNormal(v, &wrong);

  for (const int count : {1, 0}) {
    SmoothRecord record = NewTaskRecord<twTaskDataSmoothMesh>(host, 1);
    ASSERT_NE(record, nullptr);
    record->smoothedQuantity = 20;
    record->iterationCount = count;
    EXPECT_TRUE(host.Run(twTaskDataSmoothMesh::kTaskId, record.get()));
  }
  EXPECT_EQ(MeshTaskHost::Positions(mesh), before);
  for (const int v : MeshTaskHost::LiveVertices(mesh)) {
    const twVec3f n = Vertices(mesh)->GetNormal(v, 0);
    const twVec3f& p = before[v];
    EXPECT_GT(n.x * p.x + n.y * p.y + n.z * p.z, 0.9f) << v;
  }

  SmoothRecord zero = NewTaskRecord<twTaskDataSmoothMesh>(host, 0);
  ASSERT_NE(zero, nullptr);
  zero->iterationCount = 0;
  EXPECT_TRUE(host.Run(twTaskDataSmoothMesh::kTaskId, zero.get()));
  EXPECT_EQ(MeshTaskHost::Positions(mesh), before);
}

// A position method outside the table smooths as the plain Laplacian.
TEST(SmoothMeshTask, UnknownPositionMethodIsThePlainLaplacian)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  const MeshShape cylinder = MeshTaskShapes::OpenCylinder(1.0f, 2.0f, 6, 12);
  twTriMesh* plain = host.AddMesh(1, cylinder);
  twTriMesh* other = host.AddMesh(2, cylinder);
  const auto before = MeshTaskHost::Positions(plain);
  for (const auto& [index, method] : {std::pair{1, 0}, std::pair{2, 23}}) {
    SmoothRecord record = NewTaskRecord<twTaskDataSmoothMesh>(host, 4);
    ASSERT_NE(record, nullptr);
    record->meshIndex = index;
    record->positionMethod = method;
    EXPECT_TRUE(host.Run(twTaskDataSmoothMesh::kTaskId, record.get()));
  }
  EXPECT_FALSE(MeshTaskHost::Positions(plain) == before);
  EXPECT_EQ(MeshTaskHost::Positions(other), MeshTaskHost::Positions(plain));
}

// Flag 0x10D0D off: the rims of the open cylinder stay and every rim
// vertex is unlocked afterwards but the one the user had locked; on: the
// rims move like the rest, the user's lock still holds.  For every
// operation.
TEST(SmoothMeshTask, HoleRimsStayUnlessFlagFreesThemAndUserLocksSurvive)
{
  constexpr float kHeight = 2.0f;
  for (const int operation : {0, 1, 2, 3, 4}) {
    for (const bool moveHoles : {false, true}) {
      SCOPED_TRACE(testing::Message() << "operation " << operation << (moveHoles ? ", rims free" : ", rims fixed"));
      MeshTaskHost host;
      ASSERT_TRUE(host.Started());
      twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::OpenCylinder(1.0f, kHeight, 6, 12));
      const std::set<int> rims = MeshTaskHost::RimVertices(mesh, kHeight);
      ASSERT_EQ(rims.size(), 24u);
      const int userLocked = *rims.begin();
      Vertices(mesh)->SetElementLocked(userLocked, true);
      Vertices(mesh)->SelectElementSet(MeshTaskHost::LiveVertices(mesh), false);
      std::set<int> faces;
      for (int f = 0; f < mesh->GetTriSet()->GetNumElements(); ++f)
        faces.insert(f);
      mesh->GetTriSet()->SelectElementSet(faces, false);
      host.App().SetBooleanFlag(kMoveHolesFlag, moveHoles, false);
      const auto before = MeshTaskHost::Positions(mesh);

      SmoothRecord record = NewTaskRecord<twTaskDataSmoothMesh>(host, operation);
      ASSERT_NE(record, nullptr);
      record->meshIndex = 1;
      EXPECT_TRUE(host.Run(twTaskDataSmoothMesh::kTaskId, record.get()));

      const std::set<int> moved = MeshTaskHost::Moved(before, MeshTaskHost::Positions(mesh));
      const std::set<int> expected =
          moveHoles ? Without(MeshTaskHost::LiveVertices(mesh), userLocked) : [&] {
            std::set<int> inner = MeshTaskHost::LiveVertices(mesh);
            for (const int r : rims)
              inner.erase(r);
            return inner;
          }();
      EXPECT_EQ(moved, expected);
      EXPECT_EQ(MeshTaskHost::LockedVertices(mesh), std::set<int>{userLocked});
    }
  }
}

// The volume step scales the smoothed sphere about its box centre back to
// its volume: the same smoothing without it shrinks the sphere, and the
// two differ by that scaling alone.
TEST(SmoothMeshTask, PreserveVolumeRestoresTheVolumeOfAClosedSphere)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  const MeshShape sphere = MeshTaskShapes::Sphere(2.0f, 12, 24);
  twTriMesh* kept = host.AddMesh(1, sphere, false);
  twTriMesh* shrunk = host.AddMesh(2, sphere, false);
  const double volume = kept->GetVolume();
  ASSERT_GT(volume, 0.0);

  for (const auto& [index, preserve] : {std::pair{1, true}, std::pair{2, false}}) {
    host.Meshes()->ClearSelection();
    host.Meshes()->SelectObject(index, false);
    SmoothRecord record = NewTaskRecord<twTaskDataSmoothMesh>(host, 1);
    ASSERT_NE(record, nullptr);
    record->iterationCount = 3;
    record->preserveVolume = preserve;
    EXPECT_TRUE(host.Run(twTaskDataSmoothMesh::kTaskId, record.get()));
  }
  EXPECT_NEAR(kept->GetVolume() / volume, 1.0, 1e-5);
  EXPECT_LT(shrunk->GetVolume(), volume * 0.99);

  twBox3f box;
  shrunk->GetBoundingBox(box, 0);
  const twVec3f centre = (box.min + box.max) * 0.5f;
  const double factor = std::cbrt(volume / shrunk->GetVolume());
  const auto scaled = MeshTaskHost::Positions(kept);
  const auto unscaled = MeshTaskHost::Positions(shrunk);
  ASSERT_EQ(scaled.size(), unscaled.size());
  for (size_t i = 0; i < scaled.size(); ++i) {
    const twVec3f expected = centre + (unscaled[i] - centre) * float(factor);
    EXPECT_NEAR(scaled[i].x, expected.x, 1e-5f) << i;
    EXPECT_NEAR(scaled[i].y, expected.y, 1e-5f) << i;
    EXPECT_NEAR(scaled[i].z, expected.z, 1e-5f) << i;
  }
}

// The abort flag raised before the run: the task manager clears it when it
// starts a task, so the task is run directly here.  No vertex moves, the
// run still succeeds, and the rims get their locks back as they were.
TEST(SmoothMeshTask, AbortBeforeTheWalkMovesNothingAndHandsLocksBack)
{
  constexpr float kHeight = 2.0f;
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::OpenCylinder(1.0f, kHeight, 6, 12));
  const int userLocked = *MeshTaskHost::RimVertices(mesh, kHeight).begin();
  Vertices(mesh)->SetElementLocked(userLocked, true);
  const auto before = MeshTaskHost::Positions(mesh);

  twTaskSmoothMesh task;
  task.SetApp(&host.App());
  task.SetAbort(true);
  twTaskDataSmoothMesh record;
  record.opCode = 0;
  record.iterationCount = 3;
  EXPECT_TRUE(task.Execute(&record));
  EXPECT_EQ(MeshTaskHost::Positions(mesh), before);
  EXPECT_EQ(MeshTaskHost::LockedVertices(mesh), std::set<int>{userLocked});
}

// Codes outside the tables, and a record of another task: false, and the
// meshes, their locks and the selection stay as they were.
TEST(SmoothMeshTask, UnknownCodesFailAndChangeNothing)
{
  struct Case {
    int operation;
    int quantity;
  };
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  twTriMesh* mesh = host.AddMesh(1, MeshTaskShapes::OpenCylinder(1.0f, 2.0f, 6, 12), false);
  const auto before = MeshTaskHost::Positions(mesh);
  for (const Case c : {Case{5, 0}, Case{-1, 0}, Case{0, 7}, Case{1, 21}, Case{4, -1}}) {
    SCOPED_TRACE(testing::Message() << "operation " << c.operation << ", quantity " << c.quantity);
    SmoothRecord record = NewTaskRecord<twTaskDataSmoothMesh>(host, c.operation);
    ASSERT_NE(record, nullptr);
    record->smoothedQuantity = c.quantity;
    record->meshIndex = 1;
    EXPECT_FALSE(host.Run(twTaskDataSmoothMesh::kTaskId, record.get()));
    EXPECT_EQ(MeshTaskHost::Positions(mesh), before);
    EXPECT_TRUE(MeshTaskHost::LockedVertices(mesh).empty());
    EXPECT_FALSE(mesh->IsSelected());
  }
  twTaskSmoothMesh task;
  task.SetApp(&host.App());
  twTaskDataSmoothMeshAttribute foreign;
  EXPECT_FALSE(task.Execute(&foreign));
  EXPECT_EQ(MeshTaskHost::Positions(mesh), before);
}

}  // namespace

// Constrained meshes live in the mesh manager: a request for their kind
// finds it and smooths them, and leaves the plain meshes beside them alone.
TEST(SmoothMeshTask, ConstrainedMeshesAreSmoothedThroughTheMeshManager)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  const MeshShape sphere = MeshTaskShapes::Sphere(1.0f, 8, 12);
  twTriMesh* plain = host.AddMesh(1, sphere, true);
  twTriMesh* constrained = host.AddMesh(2, sphere, true, 0x1A000000);
  const std::vector<twVec3f> plainBefore = MeshTaskHost::Positions(plain);
  const std::vector<twVec3f> constrainedBefore = MeshTaskHost::Positions(constrained);

  SmoothRecord record = NewTaskRecord<twTaskDataSmoothMesh>(host, 0);
  ASSERT_NE(record, nullptr);
  record->targetKind = 0x1A000000;
  record->iterationCount = 2;
  EXPECT_TRUE(host.Run(twTaskDataSmoothMesh::kTaskId, record.get()));
  EXPECT_FALSE(MeshTaskHost::Moved(constrainedBefore, MeshTaskHost::Positions(constrained)).empty());
  EXPECT_TRUE(MeshTaskHost::Moved(plainBefore, MeshTaskHost::Positions(plain)).empty());
}
