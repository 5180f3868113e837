/*
 * Checks the reference counting and header copying of task records, the answers of a task adaptor
 * whose subclass supplies only the data methods, and the version number reported for two different
 * arguments. The record tests call AddRef and Release by hand. Deletion is observed through a flag
 * outside the record, because the record can't be asked once it is gone.
 */
#include "twTaskAdaptor.h"
#include "twTaskData.h"
#include "twVersion.h"

#include <gtest/gtest.h>

namespace {

// A record that reports its own deletion.
class CountedRecord : public twTaskData {
public:
  explicit CountedRecord(bool* deleted) : deleted_(deleted) {}
  ~CountedRecord() override { *deleted_ = true; }

private:
  // Belongs to the test and must outlive the record, since the destructor writes through it.
  bool* deleted_;
};

TEST(TaskData, LastReleaseDeletesTheRecord)
{
  bool deleted = false;
  // Has to come from new: the release that brings the count to 0 deletes it, so the pointer is
  // dead after that call.
  auto* record = new CountedRecord(&deleted);
  EXPECT_EQ(record->refCount, 0);
  EXPECT_EQ(record->AddRef(), 1);
  EXPECT_EQ(record->AddRef(), 2);
  EXPECT_EQ(record->Release(), 1);
  EXPECT_FALSE(deleted);
  EXPECT_EQ(record->Release(), 0);
  EXPECT_TRUE(deleted);
}

TEST(TaskData, HeaderDefaultsAndCopies)
{
  twTaskData a;
  EXPECT_EQ(a.taskId, -1);
  EXPECT_EQ(a.runMode, 2);
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(a.flags, 0);
  EXPECT_EQ(a.targetKind, 0x12000000);

  a.taskId = 0x201A;
  a.runMode = 1;
  a.targetKind = 0x1A000000;
  // One reference on a against two on b: if assignment copied the count, b would show 1 instead of
  // 2.
  a.AddRef();
  twTaskData b;
  b.AddRef();
  b.AddRef();
  b = a;
  EXPECT_EQ(b.taskId, 0x201A);
  EXPECT_EQ(b.runMode, 1);
  EXPECT_EQ(b.targetKind, 0x1A000000);
  EXPECT_EQ(b.refCount, 2) << "the destination keeps its own count";
  const twTaskData c(a);
  EXPECT_EQ(c.refCount, 0) << "a copy starts unshared";
  EXPECT_EQ(c.taskId, 0x201A);
}

class PlainTask : public twTaskAdaptor {
public:
  twTaskData* CreateTaskData() override { return new twTaskData; }
  twTaskData* GetDefaultTaskData() override { return &defaults; }
  void CopyTaskData(const twTaskData* s, twTaskData* d) override { *d = *s; }
  twTaskData defaults;
};

TEST(TaskAdaptor, DefaultsBeforeAndAfterRegistration)
{
  PlainTask task;
  EXPECT_EQ(task.GetTaskId(), -1);
  EXPECT_EQ(task.GetApp(), nullptr);
  EXPECT_TRUE(task.Initialize());
  EXPECT_TRUE(task.Execute(nullptr));
  EXPECT_FALSE(task.IsPeriodic());
  EXPECT_TRUE(task.OnTimer());
  EXPECT_TRUE(task.BeforeExecute(nullptr));
  EXPECT_EQ(task.IntQuery1(), 0);
  EXPECT_EQ(task.IntQuery2(), 1);
  EXPECT_EQ(task.SetTaskId(0x2000), 0x2000);
  EXPECT_EQ(task.GetTaskId(), 0x2000);
  EXPECT_FALSE(task.IsAborted());
  task.SetAbort(true);
  EXPECT_TRUE(task.IsAborted());
}

TEST(Version, EveryModuleAnswersTheKernelVersion)
{
  EXPECT_EQ(GetTWVersion(0), 4060401.0f);
  EXPECT_EQ(GetTWVersion(-7), 4060401.0f);
}

}  // namespace
