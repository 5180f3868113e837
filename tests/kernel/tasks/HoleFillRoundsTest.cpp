// Fill hole (0x201A operation 5) round by round, on the stand-in kernel
// with the real mesh manager and the real fill and bridge tasks: how many
// fill sequences and bridge rounds each situation runs, what it closes,
// what stays selected and what the run answers, also when a mesh edit
// throws.  The manager counts the rounds by the walks the task asks of it,
// and makes meshes whose ear edit can be set to throw.  Every mesh a run
// leaves is held to the topology checker.

#include "FakeKernel.h"
#include "HoleShapes.h"
#include "MeshTopologyChecker.h"
#include "twFillHoleByEarClippingAndBridgeFunc.h"
#include "twPointMgrImpl.h"
#include "twSmoothHoleNeighborNormalFunc.h"
#include "twSurfaceMgrImpl.h"
#include "twTaskDataMeshHoleFill.h"
#include "twTaskMeshHoleBridge.h"
#include "twTaskMeshHoleFill.h"
#include "twTaskMgr.h"
#include "twTriMeshImpl.h"
#include "twTriSet.h"
#include "twTypeCodes.h"
#include "tools/FakeToolKernel.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

using hole_shapes::HoleAt;

namespace {

using twTypeCode::kPointSets;
using twTypeCode::kMeshes;
constexpr int kHoleFill = twTaskDataMeshHoleFill::kTaskId;

using Names = std::set<std::string>;

// A mesh whose next ear edit but `earsBeforeThrow` throws, after doing its
// work.
class ThrowingMesh : public twTriMeshImpl {
public:
  using twTriMeshImpl::twTriMeshImpl;

  std::set<int> AddHoleEar(int hole, int index, bool updateNormals) override
  {
    std::set<int> made = twTriMeshImpl::AddHoleEar(hole, index, updateNormals);
    if (earsBeforeThrow == 0) {
      earsBeforeThrow = -1;
      throw std::runtime_error("ear edit failed");
    }
    if (earsBeforeThrow > 0)
      --earsBeforeThrow;
    return made;
  }

  // -1: never.
  int earsBeforeThrow = -1;
};

// Counts the walks of the fill: one walk of the hole normals opens every
// fill sequence, one walk of the bridging clipper is one bridge round.
class CountingMeshes : public twSurfaceMgrImpl {
public:
  int sequences = 0;
  int bridgeRounds = 0;

  bool ApplyHoleFunc(twFaceFunc* f, int mode, int typeCode, const twAbortFlag* abort, int passes) override
  {
    if (dynamic_cast<twFillHoleByEarClippingAndBridgeFunc*>(f))
      ++bridgeRounds;
    else if (dynamic_cast<twSmoothHoleNeighborNormalFunc*>(f))
      ++sequences;
    return twSurfaceMgrImpl::ApplyHoleFunc(f, mode, typeCode, abort, passes);
  }

protected:
  std::unique_ptr<twTriMeshImpl> NewMesh(twApp* app, int index, int kind) override
  {
    return std::make_unique<ThrowingMesh>(app, index, kind);
  }
};

// The kernel's hole tasks, run as the task manager runs them directly.
class HoleTasks : public tool_fakes::FakeTaskMgr {
public:
  void Add(twTask* task, int id, twApp* app)
  {
    task->SetApp(app);
    task->SetTaskId(id);
    tasks_[id].reset(task);
  }
  twTask* Get(int id) { return tasks_.count(id) ? tasks_.at(id).get() : nullptr; }

  bool RunTask(int taskId, twTaskData* data) override { return RunTaskDirect(taskId, data); }
  bool RunTaskDirect(int taskId, twTaskData* data) override
  {
    twTask* task = Get(taskId);
    if (!task)
      return false;
    task->SetAbort(false);
    return task->Execute(data);
  }
  twTaskData* GetDefaultTaskData(int id) override { return Get(id) ? Get(id)->GetDefaultTaskData() : nullptr; }
  twTaskData* CreateTaskData(int id) override { return Get(id) ? Get(id)->CreateTaskData() : nullptr; }
  void CopyTaskData(int id, const twTaskData* from, twTaskData* to) override
  {
    if (twTask* task = Get(id))
      task->CopyTaskData(from, to);
  }

private:
  std::map<int, std::unique_ptr<twTask>> tasks_;
};

class RoundsDataBase : public FakeDataBaseMgr {
public:
  twSurfaceMgr* surfaces = nullptr;
  twSurfaceMgr* GetSurfaceMgr() override { return surfaces; }
};

class RoundsApp : public FakeApp {
public:
  twTaskMgr* tasks = nullptr;
  twTaskMgr* GetTaskMgr() override { return tasks; }
};

class HoleFillRoundsTest : public ::testing::Test {
protected:
  HoleFillRoundsTest()
  {
    app.dataBaseMgr = &database;
    app.tasks = &tasks;
    database.surfaces = &meshes;
    database.UseObjectMgr(kMeshes, &meshes);
    database.UseObjectMgr(kPointSets, &points);
    points.SetApp(&app);
    meshes.SetApp(&app);
    meshes.SetTypeCode(kMeshes);
    tasks.Add(new twTaskMeshHoleFill, kHoleFill, &app);
    tasks.Add(new twTaskMeshHoleBridge, twTaskMeshHoleBridge::kTaskId, &app);
  }

  ThrowingMesh* AddMesh(const MeshShape& shape)
  {
    meshes.DeleteObject(1, false);
    auto* mesh = dynamic_cast<ThrowingMesh*>(meshes.CreateMesh(1, kMeshes, nullptr, nullptr));
    EXPECT_NE(mesh, nullptr);
    if (mesh) {
      shape.WriteTo(*mesh->GetPointSetSlot(0), *mesh->GetTriSet());
      mesh->BuildTopology(1, 0, 100);
    }
    return mesh;
  }

  RoundsApp app;
  RoundsDataBase database;
  HoleTasks tasks;
  twPointMgrImpl points;
  CountingMeshes meshes;
};

TEST_F(HoleFillRoundsTest, TheFillOfTheSelectedHolesSequenceByRoundAndRound)
{
  using hole_shapes::Cells;
  // The top of an 8-cube with T (a triangle), Q (a cell), S (two cells)
  // and L (a row of seven cells, sixteen sides: bridged).
  std::set<hole_shapes::Cut> cuts = {{1, 1, 0}, {4, 1, 0}, {4, 1, 1}};
  for (const std::set<hole_shapes::Cut>& part : {Cells(1, 2, 4), Cells(0, 6, 6)})
    cuts.insert(part.begin(), part.end());
  const hole_shapes::CutCube cube = hole_shapes::MakeCutCube(8, cuts);
  const std::map<std::string, int> onCube = {
      {"T", cube.TopVertex(2, 1)}, {"Q", cube.TopVertex(5, 1)}, {"S", cube.TopVertex(3, 4)}, {"L", cube.TopVertex(3, 6)}};
  const std::map<std::string, int> onSliver = {{"sliver", 1}, {"outer", 3}};
  const std::map<std::string, int> onAnnulus = {{"inner", 0}, {"outer", 12}};
  const hole_shapes::CutCube eight = hole_shapes::MakeCutCube(8, {{2, 2, 0}, {2, 2, 1}, {3, 3, 0}, {3, 3, 1}, {6, 6, 0}});
  const std::map<std::string, int> onEight = {{"eight", eight.TopVertex(2, 2)}, {"T", eight.TopVertex(7, 6)}};
  const std::map<std::string, int> onCrack = {{"crack", 6}, {"outer", 0}};

  struct Case {
    const char* name;
    std::string fixture;  // "cube", "closed", "sliver" or "annulus"
    Names selected;
    int repeatCount;
    int earsBeforeThrow;  // -1: no edit throws
    bool abort;
    Names closed, selectedAfter;
    int sequences, bridgeRounds;
    bool result;
  };
  const Case cases[] = {
      {"some holes selected: one sequence, the first clipping closes them", "cube", {"T", "L"}, 10, -1, false,
       {"T", "L"}, {}, 1, 0, true},
      {"all selected: every hole in one repeat round", "cube", {"T", "Q", "S", "L"}, 10, -1, false,
       {"T", "Q", "S", "L"}, {}, 1, 0, true},
      {"none selected: a sequence on nothing", "cube", {}, 10, -1, false, {}, {}, 1, 0, true},
      {"no holes: no round at all", "closed", {}, 10, -1, false, {}, {}, 0, 0, true},
      {"the second clipping closes what the first left", "annulus", {"inner"}, 10, -1, false, {"inner"}, {}, 1, 1,
       true},
      {"a hole that never closes: every bridge round spent", "sliver", {"sliver"}, 10, -1, false, {}, {"sliver"}, 1,
       100, false},
      // Every hole selected, an unsound one among them.  Clipping the
      // other hole relaxes the vertices around it, which moves the
      // sliver's and the crack's corners apart: they close in the same
      // sequence.  The figure-eight is refused for a whole sequence; the
      // widening takes the faces at its corners, shared one included, and
      // the plain loop that leaves closes in the second.
      {"all selected, the sliver", "sliver", {"sliver", "outer"}, 10, -1, false, {"sliver", "outer"}, {}, 1, 1, true},
      {"all selected, the crack", "crack", {"crack", "outer"}, 10, -1, false, {"crack", "outer"}, {}, 1, 2, true},
      {"all selected, the figure-eight", "eight", {"eight", "T"}, 10, -1, false, {"eight", "T"}, {}, 2, 101, true},
      // Out of rounds: the last widening leaves the figure-eight larger,
      // open and no longer selected.
      {"all selected, the figure-eight, one round", "eight", {"eight", "T"}, 1, -1, false, {"T"}, {}, 1, 100, false},
      {"abort set before a round: left open and selected", "annulus", {"inner"}, 10, -1, true, {}, {"inner"}, 1, 0,
       false},
      // The throw ends the first clipping's walk; the topology is rebuilt
      // and the bridge round closes both holes, yet the run reports the
      // failure.
      {"an ear edit throws", "cube", {"Q", "S"}, 10, 0, false, {"Q", "S"}, {}, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::map<std::string, int>* names = nullptr;
    MeshShape shape = MeshShapes::Cube();
    if (c.fixture == "cube") {
      shape = cube.shape;
      names = &onCube;
    } else if (c.fixture == "sliver") {
      shape = hole_shapes::Sliver(3);
      names = &onSliver;
    } else if (c.fixture == "eight") {
      shape = eight.shape;
      names = &onEight;
    } else if (c.fixture == "crack") {
      shape = hole_shapes::CrackedGrid();
      names = &onCrack;
    } else if (c.fixture == "annulus") {
      shape = hole_shapes::Annulus();
      names = &onAnnulus;
    }
    ThrowingMesh* mesh = AddMesh(shape);
    ASSERT_NE(mesh, nullptr);
    twTriSet* faces = mesh->GetTriSet();
    for (const std::string& name : c.selected)
      faces->SelectHole(HoleAt(mesh, names->at(name)));
    mesh->earsBeforeThrow = c.earsBeforeThrow;
    meshes.sequences = meshes.bridgeRounds = 0;

    auto* record = dynamic_cast<twTaskDataMeshHoleFill*>(tasks.CreateTaskData(kHoleFill));
    ASSERT_NE(record, nullptr);
    record->AddRef();
    record->opCode = 5;
    record->repeatCount = c.repeatCount;
    twTask* fill = tasks.Get(kHoleFill);
    fill->SetAbort(c.abort);
    const bool result = fill->Execute(record);
    fill->SetAbort(false);
    record->Release();

    Names closed, selectedAfter;
    if (names)
      for (const auto& [name, vertex] : *names) {
        const int hole = HoleAt(mesh, vertex);
        if (hole == 0)
          closed.insert(name);
        else if (faces->IsHoleSelected(hole))
          selectedAfter.insert(name);
      }
    EXPECT_EQ(closed, c.closed);
    EXPECT_EQ(selectedAfter, c.selectedAfter);
    EXPECT_EQ(meshes.sequences, c.sequences);
    EXPECT_EQ(meshes.bridgeRounds, c.bridgeRounds);
    EXPECT_EQ(result, c.result);
    EXPECT_TRUE(CheckTopology(*mesh));
  }
}

}  // namespace
