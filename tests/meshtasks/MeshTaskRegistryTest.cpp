// The editing tasks come from the built twMesh module through the kernel's
// registration, and a new record starts as a copy of the task's default.

#include "MeshTaskHost.h"
#include "twTaskData.h"
#include "twPluginMaps.h"
#include "twTask.h"
#include "twTaskDataBreakEdge.h"
#include "twTaskDataCMeshMorph.h"
#include "twTaskDataCollapseEdge.h"
#include "twTaskDataConvertUnit.h"
#include "twTaskDataEditMarker.h"
#include "twTaskDataExtrudeMesh.h"
#include "twTaskDataMeshCurvature.h"
#include "twTaskDataMeshNonLinearXform.h"
#include "twTaskDataMeshQuadEditor.h"
#include "twTaskDataOrientByPlane.h"
#include "twTaskDataRotateMesh.h"
#include "twTaskDataScaleMesh.h"
#include "twTaskDataSculptMesh.h"
#include "twTaskDataSmoothMesh.h"
#include "twTaskDataSmoothMeshAttribute.h"
#include "twTaskDataSyncMesh.h"
#include "twTaskDataTranslateMesh.h"
#include "twTaskMgr.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>

namespace {

constexpr int kTaskIds[] = {0x200C, 0x2010, 0x2030, 0x201B, 0x4001, 0x4002, 0x2005, 0x2021, 0x200D, 0x200E, 0x200F,
                            0x2022, 0x2024, 0x2025, 0x2023, 0x2026, 0x0004, 0x2027, 0x202C, 0x2031, 0x7001};
// The module's other tasks, whose records the tests of their own tasks
// look after.
constexpr int kOtherTaskIds[] = {0x2014, 0x2017, 0x5001, 0x2015};
// Its new records carry the class's defaults, not the edited default record.
constexpr int kFreshRecordTask = 0x2005;

// A record no task of the module knows.
class ForeignRecord : public twTaskData {
public:
  int32_t payload = 7;
};

// One field of each task's own record class to tell two records apart
// beside the header (the curvature record has none: its operation code).
int32_t& OwnField(int id, twTaskData* record)
{
  switch (id) {
    case 0x200C: return static_cast<twTaskDataSmoothMesh*>(record)->smoothedQuantity;
    case 0x2010: return static_cast<twTaskDataSmoothMeshAttribute*>(record)->attributeKind;
    case 0x201B: return static_cast<twTaskDataMeshQuadEditor*>(record)->scope;
    case 0x4001: return static_cast<twTaskDataBreakEdge*>(record)->reserved[1];
    case 0x4002: return static_cast<twTaskDataCollapseEdge*>(record)->secondVertex;
    case 0x2005: return static_cast<twTaskDataMeshNonLinearXform*>(record)->mode;
    case 0x200D: return static_cast<twTaskDataSculptMesh*>(record)->scope;
    case 0x2022: return static_cast<twTaskDataOrientByPlane*>(record)->reserved;
    case 0x2024: return static_cast<twTaskDataScaleMesh*>(record)->pivotSource;
    case 0x2025: return static_cast<twTaskDataRotateMesh*>(record)->axisChoice;
    case 0x2023: return static_cast<twTaskDataTranslateMesh*>(record)->axisLock;
    case 0x2026: return static_cast<twTaskDataSyncMesh*>(record)->scope;
    case 0x0004: return static_cast<twTaskDataConvertUnit*>(record)->unit;
    case 0x2027: return static_cast<twTaskDataEditMarker*>(record)->target;
    case 0x202C: return static_cast<twTaskDataCMeshMorph*>(record)->operation;
    case 0x2031: return static_cast<twTaskDataExtrudeMesh*>(record)->unnamed;
    default: return record->opCode;
  }
}

// Header fields and the own field, compared in one go.
struct Fields {
  int32_t taskId, status, targetKind, runMode, opCode, own;
  uint8_t flags;
  static Fields Of(int id, twTaskData* r)
  {
    return {r->taskId, r->status, r->targetKind, r->runMode, r->opCode, OwnField(id, r), r->flags};
  }
  bool operator==(const Fields&) const = default;
};

TEST(MeshTaskRegistry, TheModuleRegistersItsEditingTasks)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  std::set<int> ids(std::begin(kTaskIds), std::end(kTaskIds));
  ids.insert(std::begin(kOtherTaskIds), std::end(kOtherTaskIds));
  for (const int id : ids) {
    SCOPED_TRACE(id);
    twTaskData* record = host.NewRecord(id);
    ASSERT_NE(record, nullptr);
    twTaskData* defaults = host.Tasks()->GetDefaultTaskData(id);
    ASSERT_NE(defaults, nullptr);
    // The default record is the module's own static object.
    Dl_info where{};
    ASSERT_NE(dladdr(defaults, &where), 0);
    ASSERT_NE(where.dli_fname, nullptr);
    EXPECT_NE(std::string(where.dli_fname).find("twMesh.so"), std::string::npos) << where.dli_fname;
    record->Release();
  }
}

// The table of the module itself: every id once, each a fresh task that
// no kernel has registered yet.
TEST(MeshTaskRegistry, TheTaskMapHoldsTheModulesTasks)
{
  void* module = dlopen(TW_MESH_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto getTaskMap = reinterpret_cast<twTaskMap* (*)()>(dlsym(module, "GetTaskMap"));
  ASSERT_NE(getTaskMap, nullptr);
  const twTaskMap* tasks = getTaskMap();
  ASSERT_NE(tasks, nullptr);
  std::set<int> ids;
  for (const auto& [id, task] : *tasks) {
    ids.insert(id);
    ASSERT_NE(task, nullptr) << id;
    EXPECT_EQ(task->GetTaskId(), -1) << id;
    EXPECT_EQ(task->GetApp(), nullptr) << id;
  }
  std::set<int> expected(std::begin(kTaskIds), std::end(kTaskIds));
  expected.insert(std::begin(kOtherTaskIds), std::end(kOtherTaskIds));
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(ids.size(), 25u);
  // Only the unit task lies below the kernel's range.
  EXPECT_EQ(*ids.begin(), 0x0004);
  EXPECT_GT(*std::next(ids.begin()), 0x1000);
  // No kernel took them over: they are this test's to free.
  for (const auto& entry : *tasks)
    delete entry.second;

  // The module contributes no object manager, and speaks the kernel's
  // version.
  auto getManagers = reinterpret_cast<twObjectMgrMap* (*)()>(dlsym(module, "GetObjectMgrMap"));
  auto getVersion = reinterpret_cast<twGetTWVersionFn>(dlsym(module, "GetTWVersion"));
  ASSERT_NE(getManagers, nullptr);
  ASSERT_NE(getVersion, nullptr);
  for (int call = 0; call < 2; ++call) {
    ASSERT_NE(getManagers(), nullptr);
    EXPECT_TRUE(getManagers()->empty());
  }
  EXPECT_EQ(getVersion(0), 4060401.0f);
}

// Each id is served by its own task class, and every call of the export
// makes a new set of tasks, leaving the earlier ones alive.
TEST(MeshTaskRegistry, EveryIdHasItsClassAndEachCallMakesFreshTasks)
{
  const std::pair<int, const char*> rows[] = {
      {0x2005, "twTaskMeshNonLinearXform"}, {0x2021, "twTaskReverseOrientation"},
      {0x200C, "twTaskSmoothMesh"},         {0x200D, "twTaskSculptMesh"},
      {0x200E, "twTaskPlaneSculptMesh"},    {0x2014, "twTaskCopyMesh"},
      {0x2017, "twTaskPlaneCutMesh"},       {0x4001, "twTaskBreakEdge"},
      {0x4002, "twTaskCollapseEdge"},       {0x200F, "twTaskAnalyticsSculptMesh"},
      {0x5001, "twTaskPlaneSectionCurve"},  {0x2022, "twTaskOrientByPlane"},
      {0x2024, "twTaskScaleMesh"},          {0x2025, "twTaskRotateMesh"},
      {0x2023, "twTaskTranslateMesh"},      {0x2015, "twTaskExtendMesh"},
      {0x2027, "twTaskEditMarker"},         {0x2026, "twTaskSyncMesh"},
      {0x0004, "twTaskConvertUnit"},        {0x202C, "twTaskCMeshMorph"},
      {0x201B, "twTaskQuadMesh"},           {0x2031, "twTaskExtrudeMesh"},
      {0x2010, "twTaskSmoothMeshAttribute"}, {0x7001, "twTaskCMesh2Patch"},
      {0x2030, "twTaskMeshCurvature"}};
  void* module = dlopen(TW_MESH_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto getTaskMap = reinterpret_cast<twTaskMap* (*)()>(dlsym(module, "GetTaskMap"));
  ASSERT_NE(getTaskMap, nullptr);
  const twTaskMap first = *getTaskMap();
  const twTaskMap* second = getTaskMap();
  ASSERT_EQ(first.size(), std::size(rows));
  ASSERT_EQ(second->size(), std::size(rows));
  for (const auto& [id, name] : rows) {
    SCOPED_TRACE(name);
    ASSERT_EQ(first.count(id), 1u);
    ASSERT_EQ(second->count(id), 1u);
    twTask* task = second->at(id);
    ASSERT_NE(task, nullptr);
    // Mangled names of classes at namespace scope: the length, then the name.
    EXPECT_EQ(std::string(typeid(*task).name()), std::to_string(std::strlen(name)) + name);
    EXPECT_NE(task, first.at(id));
    EXPECT_EQ(std::string(typeid(*first.at(id)).name()), std::string(typeid(*task).name()));
  }
  for (const auto& entry : first)
    delete entry.second;
  for (const auto& entry : *second)
    delete entry.second;
}

TEST(MeshTaskRegistry, NewRecordsCopyTheEditedDefault)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  for (const int id : kTaskIds) {
    if (id == kFreshRecordTask)
      continue;
    SCOPED_TRACE(id);
    twTaskData* defaults = host.Tasks()->GetDefaultTaskData(id);
    ASSERT_NE(defaults, nullptr);
    const Fields saved = Fields::Of(id, defaults);
    const int32_t savedRefs = defaults->refCount;
    defaults->opCode = 3;
    defaults->targetKind = 0x1A000000;
    defaults->flags = 5;
    OwnField(id, defaults) = 2;
    twTaskData* record = host.NewRecord(id);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(Fields::Of(id, record) == Fields::Of(id, defaults));
    // The count is the record's own: one reference, the one NewRecord took.
    EXPECT_EQ(record->refCount, 1);
    EXPECT_EQ(defaults->refCount, savedRefs);
    record->Release();

    defaults->opCode = saved.opCode;
    defaults->targetKind = saved.targetKind;
    defaults->flags = saved.flags;
    OwnField(id, defaults) = saved.own;
    ASSERT_TRUE(Fields::Of(id, defaults) == saved);
  }
}

TEST(MeshTaskRegistry, CopyBetweenRecordsOfDifferentClassesCopiesNothing)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  ForeignRecord foreign;
  foreign.opCode = 9;
  foreign.targetKind = 0x11000000;
  for (const int id : kTaskIds) {
    SCOPED_TRACE(id);
    twTaskData* own = host.NewRecord(id);
    ASSERT_NE(own, nullptr);
    own->opCode = 4;
    OwnField(id, own) = 6;
    const Fields before = Fields::Of(id, own);
    host.Tasks()->CopyTaskData(id, &foreign, own);
    EXPECT_TRUE(Fields::Of(id, own) == before);
    host.Tasks()->CopyTaskData(id, own, &foreign);
    EXPECT_EQ(foreign.opCode, 9);
    EXPECT_EQ(foreign.targetKind, 0x11000000);
    EXPECT_EQ(foreign.payload, 7);
    // Another task's record is as foreign.
    for (const int other : kTaskIds) {
      if (other == id)
        continue;
      twTaskData* theirs = host.NewRecord(other);
      ASSERT_NE(theirs, nullptr);
      theirs->opCode = 8;
      host.Tasks()->CopyTaskData(id, theirs, own);
      EXPECT_TRUE(Fields::Of(id, own) == before) << other;
      theirs->Release();
    }
    own->Release();
  }
}

TEST(MeshTaskRegistry, ExecuteRefusesAForeignRecord)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  ForeignRecord foreign;
  for (const int id : kTaskIds) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(host.Run(id, &foreign));
    // The quad record for the edge tasks, the break record for the others.
    const int other = id == 0x4001 || id == 0x4002 ? 0x201B : 0x4001;
    twTaskData* theirs = host.NewRecord(other);
    ASSERT_NE(theirs, nullptr);
    EXPECT_FALSE(host.Run(id, theirs));
    theirs->Release();
  }
}

}  // namespace
