// The attribute smoothing task (0x2010) as the mesh tools run it: through
// the task manager on meshes of the real kernel, on colours unless a case
// needs another kind; which vertices each scope changes, the hole rims and
// their locks, the passes and the layers, and the codes it refuses.

#include "MeshTaskHelpers.h"
#include "MeshTaskHost.h"
#include "MeshTaskShapes.h"
#include "twAppImpl.h"
#include "twAttributeIds.h"
#include "twAttributeTypes.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataSmoothMesh.h"
#include "twTaskDataSmoothMeshAttribute.h"
#include "twTaskSmoothMeshAttribute.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace {

using twVertexAttr::kColours;
constexpr int kLayerAFlag = 0x27002;
constexpr int kLayerBFlag = 0x27003;
constexpr float kHeight = 2.0f;

using AttributeSmoothRecord = TaskRecord<twTaskDataSmoothMeshAttribute>;

AttributeSmoothRecord NewAttributeSmoothRecord(MeshTaskHost& host, int scope, int kind = 3)
{
  auto* record =
      dynamic_cast<twTaskDataSmoothMeshAttribute*>(host.NewRecord(twTaskDataSmoothMeshAttribute::kTaskId));
  if (record) {
    record->opCode = scope;
    record->attributeKind = kind;
  }
  return AttributeSmoothRecord(record);
}

// A colour per vertex that differs from its neighbours' (alpha 255).
void PaintStripes(twTriMesh* mesh)
{
  twPointSet* vertices = Vertices(mesh);
  vertices->CreateAttribute(kColours);
  for (const int v : MeshTaskHost::LiveVertices(mesh)) {
    TData32 c;
    c.rgba = {uint8_t((v * 97) % 256), uint8_t((v * 41 + 80) % 256), uint8_t((v * 13 + 160) % 256), 255};
    vertices->SetValueTData32(kColours, v, c);
  }
}

std::vector<uint32_t> Colours(twTriMesh* mesh)
{
  std::vector<uint32_t> out;
  for (int i = 0; i < Vertices(mesh)->GetNumElements(); ++i)
    out.push_back(Vertices(mesh)->GetValueTData32(kColours, i)->word);
  return out;
}

std::set<int> Changed(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after)
{
  std::set<int> changed;
  for (size_t i = 0; i < before.size() && i < after.size(); ++i)
    if (before[i] != after[i])
      changed.insert(int(i));
  return changed;
}

std::set<int> Minus(std::set<int> a, const std::set<int>& b)
{
  for (const int x : b)
    a.erase(x);
  return a;
}

twTriMesh* AddCylinder(MeshTaskHost& host, int index, bool select = true)
{
  twTriMesh* mesh = host.AddMesh(index, MeshTaskShapes::OpenCylinder(1.0f, kHeight, 6, 12), select);
  PaintStripes(mesh);
  return mesh;
}

// Scopes 0 to 3 on four cylinders: 1 selected, 2 not selected, 3 without
// object flag 0 and 4 hidden (this task walks hidden meshes).  Each has one
// interior vertex locked by the user and the same vertices and faces
// selected; the rims stay.
TEST(SmoothMeshAttributeTask, EachScopeChangesItsOwnVertices)
{
  struct Case {
    int scope;
    bool changesMesh2;
  };
  for (const Case c : {Case{0, true}, Case{1, false}, Case{2, true}, Case{3, true}}) {
    SCOPED_TRACE(c.scope);
    MeshTaskHost host;
    ASSERT_TRUE(host.Started());
    twTriMesh* meshes[4] = {AddCylinder(host, 1, true), AddCylinder(host, 2, false), AddCylinder(host, 3, true),
                            AddCylinder(host, 4, true)};
    meshes[2]->SetFlag0(false, false);
    meshes[3]->SetVisible(false, false);
    const std::set<int> rims = MeshTaskHost::RimVertices(meshes[0], kHeight);
    const std::set<int> interior = Minus(MeshTaskHost::LiveVertices(meshes[0]), rims);
    const int userLocked = *std::next(interior.begin(), 5);
    const std::set<int> chosenVertices = {*rims.begin(), *std::next(interior.begin(), 2),
                                          *std::next(interior.begin(), 20), userLocked};
    const std::set<int> chosenFaces = {30, 31, 50};
    for (twTriMesh* mesh : meshes) {
      Vertices(mesh)->SetElementLocked(userLocked, true);
      Vertices(mesh)->SelectElementSet(chosenVertices, false);
      mesh->GetTriSet()->SelectElementSet(chosenFaces, false);
    }
    std::vector<std::vector<uint32_t>> before;
    for (twTriMesh* mesh : meshes)
      before.push_back(Colours(mesh));

    AttributeSmoothRecord record = NewAttributeSmoothRecord(host, c.scope);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(host.Run(twTaskDataSmoothMeshAttribute::kTaskId, record.get()));

    std::set<int> expected;
    switch (c.scope) {
      case 2: expected = chosenVertices; break;
      case 3:
        for (const int f : chosenFaces) {
          const int* t = meshes[0]->GetTriSet()->GetFaceVertices(f);
          expected.insert(t, t + 3);
        }
        break;
      default: expected = MeshTaskHost::LiveVertices(meshes[0]); break;
    }
    expected = Minus(expected, rims);
    expected.erase(userLocked);
    ASSERT_FALSE(expected.empty());
    const std::set<int> none;
    EXPECT_EQ(Changed(before[0], Colours(meshes[0])), expected);
    EXPECT_EQ(Changed(before[1], Colours(meshes[1])), c.changesMesh2 ? expected : none);
    EXPECT_EQ(Changed(before[2], Colours(meshes[2])), none);
    EXPECT_EQ(Changed(before[3], Colours(meshes[3])), expected);
    for (twTriMesh* mesh : meshes)
      EXPECT_EQ(MeshTaskHost::LockedVertices(mesh), std::set<int>{userLocked});
  }
}

// Holes free: the rims change too, but never the user's locked rim
// vertex, whose lock stays; holes fixed: the rims keep their colours and
// end unlocked but for that one.
TEST(SmoothMeshAttributeTask, HolesFreeBothWaysKeepsTheUsersLock)
{
  for (const bool free : {false, true}) {
    SCOPED_TRACE(free ? "holes free" : "holes fixed");
    MeshTaskHost host;
    ASSERT_TRUE(host.Started());
    twTriMesh* mesh = AddCylinder(host, 1);
    const std::set<int> rims = MeshTaskHost::RimVertices(mesh, kHeight);
    const int userLocked = *rims.begin();
    Vertices(mesh)->SetElementLocked(userLocked, true);
    const auto before = Colours(mesh);

    AttributeSmoothRecord record = NewAttributeSmoothRecord(host, 0);
    ASSERT_NE(record, nullptr);
    record->holesFree = free;
    EXPECT_TRUE(host.Run(twTaskDataSmoothMeshAttribute::kTaskId, record.get()));

    std::set<int> expected = free ? MeshTaskHost::LiveVertices(mesh) : Minus(MeshTaskHost::LiveVertices(mesh), rims);
    expected.erase(userLocked);
    EXPECT_EQ(Changed(before, Colours(mesh)), expected);
    EXPECT_EQ(MeshTaskHost::LockedVertices(mesh), std::set<int>{userLocked});
  }
}

// Scope 4 locks the rims even with holes free, makes one pass whatever
// the record says, and an index naming no mesh changes nothing.
TEST(SmoothMeshAttributeTask, ScopeFourAlwaysLocksAndMakesOnePass)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  twTriMesh* a = AddCylinder(host, 1);
  twTriMesh* b = AddCylinder(host, 2);
  const std::set<int> rims = MeshTaskHost::RimVertices(a, kHeight);
  const auto original = Colours(a);

  AttributeSmoothRecord record = NewAttributeSmoothRecord(host, 4);
  ASSERT_NE(record, nullptr);
  record->holesFree = 1;
  record->passes = 3;
  record->meshIndex = 1;
  EXPECT_TRUE(host.Run(twTaskDataSmoothMeshAttribute::kTaskId, record.get()));
  EXPECT_EQ(Changed(original, Colours(a)), Minus(MeshTaskHost::LiveVertices(a), rims));
  EXPECT_EQ(Colours(b), original);
  EXPECT_TRUE(MeshTaskHost::LockedVertices(a).empty());

  // One pass on b through scope 0 gives the same colours.
  AttributeSmoothRecord once = NewAttributeSmoothRecord(host, 0);
  ASSERT_NE(once, nullptr);
  once->passes = 1;
  a->SetFlag0(false, false);
  EXPECT_TRUE(host.Run(twTaskDataSmoothMeshAttribute::kTaskId, once.get()));
  EXPECT_EQ(Colours(b), Colours(a));
  a->SetFlag0(true, false);

  const auto now = Colours(a);
  record->meshIndex = 99;
  EXPECT_TRUE(host.Run(twTaskDataSmoothMeshAttribute::kTaskId, record.get()));
  EXPECT_EQ(Colours(a), now);
}

// Three passes in one request are three requests of one pass.
TEST(SmoothMeshAttributeTask, PassesRepeatTheSmoothing)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  twTriMesh* a = AddCylinder(host, 1);
  twTriMesh* b = AddCylinder(host, 2, false);
  AttributeSmoothRecord record = NewAttributeSmoothRecord(host, 1);
  ASSERT_NE(record, nullptr);
  record->passes = 3;
  EXPECT_TRUE(host.Run(twTaskDataSmoothMeshAttribute::kTaskId, record.get()));
  const auto once = Colours(b);

  host.Meshes()->ClearSelection();
  host.Meshes()->SelectObject(2, false);
  record->passes = 1;
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(host.Run(twTaskDataSmoothMeshAttribute::kTaskId, record.get()));
  EXPECT_FALSE(Colours(b) == once);
  EXPECT_EQ(Colours(b), Colours(a));
}

// Kind 12 smooths the layer of the first UV set that flag 0x27002 names,
// kind 14 the layer of the second set that 0x27003 names, weighted or
// not; the neighbouring layers keep their values.
TEST(SmoothMeshAttributeTask, LayerKindsSmoothTheLayerTheFlagsName)
{
  struct Case {
    int kind;
    int flag;
    int layer;
    int first;
    bool weighted;
  };
  for (const Case c : {Case{12, kLayerAFlag, 2, 352, false}, Case{12, kLayerAFlag, 1, 352, true},
                       Case{14, kLayerBFlag, 3, 474, false}, Case{14, kLayerBFlag, 1, 474, true}}) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", layer " << c.layer << (c.weighted ? ", weighted" : ""));
    MeshTaskHost host;
    ASSERT_TRUE(host.Started());
    twTriMesh* mesh = AddCylinder(host, 1);
    twPointSet* vertices = Vertices(mesh);
    const int target = c.first + c.layer;
    for (const int id : {c.first, target - 1, target, target + 1})
      vertices->CreateAttribute(id);
    vertices->CreateAttribute(31);
    for (const int v : MeshTaskHost::LiveVertices(mesh)) {
      const twVec2f uv(std::fmod(v * 0.37f, 1.0f), std::fmod(v * 0.61f, 1.0f));
      for (const int id : {c.first, target - 1, target, target + 1})
        vertices->SetValueVec2f(id, v, uv);
      vertices->SetValueFloat(31, v, 1.0f);
    }
    auto layer = [&](int id) {
      std::vector<twVec2f> out;
      for (const int v : MeshTaskHost::LiveVertices(mesh))
        out.push_back(*vertices->GetValueVec2f(id, v));
      return out;
    };
    const auto before = layer(target);
    host.App().SetLongFlag(c.flag, c.layer, false);

    AttributeSmoothRecord record = NewAttributeSmoothRecord(host, 0, c.kind);
    ASSERT_NE(record, nullptr);
    record->weighted = c.weighted;
    EXPECT_TRUE(host.Run(twTaskDataSmoothMeshAttribute::kTaskId, record.get()));
    EXPECT_FALSE(layer(target) == before);
    for (const int id : {c.first, target - 1, target + 1}) {
      if (id != target) {
        EXPECT_EQ(layer(id), before) << id;
      }
    }
  }
}

// The abort flag raised before the run (the task manager clears it when it
// starts a task, so the task is run directly): nothing changes, the run
// succeeds and the rims have their locks as before.
TEST(SmoothMeshAttributeTask, AbortBeforeTheWalkChangesNothingAndHandsLocksBack)
{
  for (const int scope : {0, 1, 2, 3}) {
    SCOPED_TRACE(scope);
    MeshTaskHost host;
    ASSERT_TRUE(host.Started());
    twTriMesh* mesh = AddCylinder(host, 1);
    Vertices(mesh)->SelectElementSet(MeshTaskHost::LiveVertices(mesh), false);
    const int userLocked = *MeshTaskHost::RimVertices(mesh, kHeight).begin();
    Vertices(mesh)->SetElementLocked(userLocked, true);
    const auto before = Colours(mesh);

    twTaskSmoothMeshAttribute task;
    task.SetApp(&host.App());
    task.SetAbort(true);
    twTaskDataSmoothMeshAttribute record;
    record.opCode = scope;
    record.passes = 2;
    EXPECT_TRUE(task.Execute(&record));
    EXPECT_EQ(Colours(mesh), before);
    EXPECT_EQ(MeshTaskHost::LockedVertices(mesh), std::set<int>{userLocked});
  }
}

// Codes outside the tables, and a record of another task: false, and
// nothing changes.
TEST(SmoothMeshAttributeTask, UnknownCodesFailAndChangeNothing)
{
  struct Case {
    int scope;
    int kind;
  };
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  twTriMesh* mesh = AddCylinder(host, 1);
  const auto before = Colours(mesh);
  for (const Case c : {Case{5, 3}, Case{-1, 3}, Case{0, 4}, Case{0, 13}, Case{4, -1}, Case{2, 15}}) {
    SCOPED_TRACE(testing::Message() << "scope " << c.scope << ", kind " << c.kind);
    AttributeSmoothRecord record = NewAttributeSmoothRecord(host, c.scope, c.kind);
    ASSERT_NE(record, nullptr);
    record->meshIndex = 1;
    EXPECT_FALSE(host.Run(twTaskDataSmoothMeshAttribute::kTaskId, record.get()));
    EXPECT_EQ(Colours(mesh), before);
    EXPECT_TRUE(MeshTaskHost::LockedVertices(mesh).empty());
  }
  twTaskSmoothMeshAttribute task;
  task.SetApp(&host.App());
  twTaskDataSmoothMesh foreign;
  EXPECT_FALSE(task.Execute(&foreign));
  EXPECT_EQ(Colours(mesh), before);
}

}  // namespace
