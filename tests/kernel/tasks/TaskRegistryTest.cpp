// The kernel's task and shader maps as the plain kernel host registers
// them: which ids it answers, which new records start from the defaults
// that the commands left, fresh objects on every call of the export, and
// the ids that no module registers, which fail without running anything.

#include "TaskHost.h"
#include "twAppImpl.h"
#include "twDisplayMgr.h"
#include "twMsg.h"
#include "twPluginMaps.h"
#include "twShader.h"
#include "twSurfaceMgr.h"
#include "twTask.h"
#include "twTaskData.h"
#include "twTaskDataTagEditor.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks what the task manager and the kernel module's two exports hand out, against fixed tables
// of ids. One table lists each expected task with its id and whether new records copy the default
// one; the tests walk it to ask the manager for records and to compare the exported map's ids. A
// default record is a single object that the manager keeps, so tests that change one save its
// fields first and write them back afterwards. Records from NewRecord carry one reference, which
// the test gives back with Release.
struct KernelTask {
  int id;
  const char* name;
  // A new record is a copy of the default record.
  bool startsFromDefaults;
};

// The task export must yield exactly these ids, so a task added to or removed from the kernel
// needs its row changed here. The flag belongs to the id, not to the default record: 0x2000 and
// 0x2001 share one default, yet only 0x2000 copies it.
const KernelTask kKernelTasks[] = {
    {0xC, "twTaskTagEditor", true},
    {0x1000, "twTaskPointInfo", false},
    {0x1001, "twTaskPointCloudSelection", false},
    {0x1002, "twTaskDeletePointCloud", false},
    {0x2000, "twTaskTriangleInfo", true},
    {0x2001, "twTaskTriangleInfo2", false},
    {0x4000, "twTaskEdgeInfo", true},
    {0x2002, "twTaskSurfSelection", false},
    {0x2007, "twTaskPlaneMeshIntersection", true},
    {0x2008, "twTaskMeshSpiderIntersection", true},
    {0x2016, "twTaskCutMesh", true},
    {0x200B, "twTaskDeleteMesh", true},
    {0x2011, "twTaskPaintMeshAttribute", false},
    {0x2018, "twTaskMeshHoleSelection", true},
    {0x2019, "twTaskMeshHoleBridge", false},
    {0x201A, "twTaskMeshHoleFill", true},
};

// Requested by tools, tasks and the command library; registered by no module.
const int kUnregistered[] = {0x1004, 0x1006, 0x100A, 0x100C, 0x1F03, 0x1F04, 0x201D, 0x2032, 0x2033, 0x3000,
                             0x3003, 0x5000, 0x5002, 0x5003, 0x5004, 0x5005, 0x5006, 0x5007, 0x5008, 0x500A,
                             0x500C, 0x500E, 0x5F00, 0x6001, 0x6002, 0x6003, 0x6004, 0x6005, 0x6008, 0x6009,
                             0x7000, 0x8000, 0x802E, 0x8049, 0x9008, 0xA001};

// Compared as a whole set with the exported map, so an extra shader fails the test just as a
// missing one does.
const std::set<int> kShaderIds = {0x20001, 0x20000, 0x20003, 0x20005, 0x30001, 0x30003, 0x30005, 0x30006};

class TaskRegistryTest : public ::testing::Test {
protected:
  // A fatal failure here makes gtest skip the test body, so no test uses a host that did not
  // start.
  void SetUp() override { ASSERT_TRUE(host_.Started()); }

  twTaskMgr* Tasks() { return host_.Tasks(); }

  // Takes messages until GetMsg answers false, so that a message found later must come from the
  // calls under test.
  void DrainMessages()
  {
    twMsg msg;
    while (host_.App().GetMsg(&msg)) {
    }
  }

  // gtest builds a new fixture, and with it a new host, for each test.
  TaskHost host_;
};

TEST_F(TaskRegistryTest, EveryKernelTaskHandsOutItsRecords)
{
  for (const KernelTask& task : kKernelTasks) {
    SCOPED_TRACE(task.name);
    twTaskData* defaults = Tasks()->GetDefaultTaskData(task.id);
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->taskId, task.id);
    EXPECT_EQ(Tasks()->GetDefaultTaskData(task.id), defaults) << "one default record";
    twTaskData* fresh = host_.NewRecord(task.id);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, defaults);
    EXPECT_EQ(fresh->taskId, task.id);
    EXPECT_EQ(fresh->refCount, 1);
    EXPECT_EQ(fresh->runMode, 2);
    fresh->Release();
  }
}

TEST_F(TaskRegistryTest, OnlySomeNewRecordsStartFromTheDefaultRecord)
{
  for (const KernelTask& task : kKernelTasks) {
    SCOPED_TRACE(task.name);
    twTaskData* defaults = Tasks()->GetDefaultTaskData(task.id);
    ASSERT_NE(defaults, nullptr);
    // This copies only the twTaskData part of what may be a larger record, which is enough because
    // the test changes base fields only. The operation code gets its own copy, so restoring it
    // does not depend on what the assignment carries.
    const twTaskData saved = *defaults;
    const int32_t savedOpCode = defaults->opCode;
    // Marker values: a new record that shows 0x5A and 77 took them from the default, and one whose
    // row says false must show neither.
    defaults->flags = 0x5A;
    defaults->opCode = 77;
    twTaskData* fresh = host_.NewRecord(task.id);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->flags == 0x5A, task.startsFromDefaults);
    EXPECT_EQ(fresh->opCode == 77, task.startsFromDefaults);
    fresh->Release();
    *defaults = saved;
    defaults->opCode = savedOpCode;
  }
}

TEST_F(TaskRegistryTest, TheTagEditorsNewRecordCarriesTheDefaultFields)
{
  // The cast gives null for a missing record and for one of another class, so the next check
  // covers both.
  auto* defaults = dynamic_cast<twTaskDataTagEditor*>(Tasks()->GetDefaultTaskData(0xC));
  ASSERT_NE(defaults, nullptr);
  EXPECT_EQ(defaults->targetKind, -1);
  const twTaskDataTagEditor saved = *defaults;
  defaults->tagKind = 45;
  defaults->meshIndex = 6;
  defaults->parameter = -1;
  defaults->targetKind = 0x1A000000;
  twTaskData* fresh = host_.NewRecord(0xC);
  // The same object as fresh under its own type; the single Release through fresh ends the use of
  // both.
  auto* tags = dynamic_cast<twTaskDataTagEditor*>(fresh);
  ASSERT_NE(tags, nullptr);
  EXPECT_EQ(tags->tagKind, 45);
  EXPECT_EQ(tags->meshIndex, 6);
  EXPECT_EQ(tags->parameter, -1);
  EXPECT_EQ(tags->targetKind, 0x1A000000);

  // A copy between records of the task, and none into a record of another.
  twTaskDataTagEditor copy;
  Tasks()->CopyTaskData(0xC, tags, &copy);
  EXPECT_EQ(copy.tagKind, 45);
  EXPECT_EQ(copy.meshIndex, 6);
  twTaskData other;
  Tasks()->CopyTaskData(0xC, tags, &other);
  EXPECT_EQ(other.targetKind, twTaskData().targetKind);
  fresh->Release();
  *defaults = saved;
}

TEST_F(TaskRegistryTest, TheSecondTrianglePickSharesTheFirstOnesDefaultRecord)
{
  twTaskData* first = Tasks()->GetDefaultTaskData(0x2000);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Tasks()->GetDefaultTaskData(0x2001), first);
}

TEST_F(TaskRegistryTest, EachCallOfTheTaskExportMakesNewTasksInTheSameMap)
{
  auto getTaskMap = reinterpret_cast<twGetTaskMapFn>(host_.ModuleExport("twKernel.so", "GetTaskMap"));
  ASSERT_NE(getTaskMap, nullptr);
  twTaskMap* first = getTaskMap();
  // A copy by value, because the second call refills the same map and the first call's pointers
  // could no longer be read through it.
  const twTaskMap earlier = *first;
  twTaskMap* second = getTaskMap();
  EXPECT_EQ(second, first);

  std::set<int> ids;
  for (const auto& [id, task] : *second) {
    ids.insert(id);
    ASSERT_NE(task, nullptr) << id;
    // An id that the first call did not return makes at() throw, which also fails the test.
    EXPECT_NE(task, earlier.at(id)) << id;
  }
  std::set<int> expected;
  for (const KernelTask& task : kKernelTasks)
    expected.insert(task.id);
  EXPECT_EQ(ids, expected);
  // The objects belong to whoever asked.
  for (const twTaskMap& made : {earlier, *second})
    for (const auto& [id, task] : made)
      delete task;
}

TEST_F(TaskRegistryTest, TheShaderMapHoldsTheEightShadersAndNoVolumeShader)
{
  twDisplayMgr* display = host_.App().GetDisplayMgr();
  for (int id : kShaderIds)
    EXPECT_TRUE(display->HasShader(id)) << std::hex << id;

  auto getShaderMap = reinterpret_cast<twGetShaderMapFn>(host_.ModuleExport("twKernel.so", "GetShaderMap"));
  ASSERT_NE(getShaderMap, nullptr);
  twShaderMap* shaders = getShaderMap();
  std::set<int> ids;
  for (const auto& [id, shader] : *shaders) {
    ids.insert(id);
    EXPECT_NE(shader, nullptr) << std::hex << id;
    // The display manager already holds its own shaders, so deleting the objects from this call
    // leaves those alone.
    EXPECT_NE(shader, display->GetShader(id)) << "new objects on every call";
  }
  EXPECT_EQ(ids, kShaderIds);
  for (const auto& [id, shader] : *shaders)
    delete shader;
}

TEST_F(TaskRegistryTest, IdsThatNoModuleRegistersFailWithoutRunningAnything)
{
  twTriMesh* cube = host_.AddCube(1);
  // A record that would lock every face if anything ran it.
  twTaskData* record = host_.NewRecord(0xC);
  ASSERT_NE(record, nullptr);
  auto* tags = dynamic_cast<twTaskDataTagEditor*>(record);
  tags->opCode = 5;
  tags->tagKind = twTaskDataTagEditor::kLockFaces;
  DrainMessages();

  for (int id : kUnregistered) {
    SCOPED_TRACE(std::to_string(id));
    // gtest allows one stdout capture at a time, so each round must end its capture with
    // GetCapturedStdout before the next begins.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Tasks()->GetDefaultTaskData(id), nullptr);
    EXPECT_EQ(Tasks()->CreateTaskData(id), nullptr);
    EXPECT_FALSE(Tasks()->RunTask(id, record));
    EXPECT_FALSE(Tasks()->RunTaskDirect(id, record));
    EXPECT_EQ(Tasks()->RunTaskInBackground(0, id, record), -1);
    // A new target for each id: tagKind must stay 0 although the source record holds kLockFaces.
    twTaskDataTagEditor target;
    Tasks()->CopyTaskData(id, record, &target);
    EXPECT_EQ(target.tagKind, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    twMsg msg;
    EXPECT_FALSE(host_.App().GetMsg(&msg)) << "code " << msg.code;
  }
  // Looked at after all the ids, so a single run of the lock request under one of them would show
  // here.
  for (int f = 0; f < cube->GetTriSet()->GetNumElements(); ++f)
    EXPECT_FALSE(cube->GetTriSet()->IsElementLocked(f));
  // Still the test's own reference alone: none of the refused runs, the background one included,
  // kept the record.
  EXPECT_EQ(record->refCount, 1);
  record->Release();
}

}  // namespace
