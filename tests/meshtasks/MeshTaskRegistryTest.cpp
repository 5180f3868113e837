// The editing tasks come from the built twMesh module through the kernel's
// registration, and a new record starts as a copy of the task's default.

#include "MeshTaskHost.h"
#include "twTaskData.h"
#include "twTaskMgr.h"

#include <gtest/gtest.h>

namespace {

TEST(MeshTaskRegistry, TheModuleRegistersItsEditingTasks)
{
  MeshTaskHost host;
  ASSERT_TRUE(host.Started());
  for (const int id : {0x200C, 0x2010, 0x2030, 0x201B, 0x4001, 0x4002}) {
    SCOPED_TRACE(id);
    twTaskData* record = host.NewRecord(id);
    ASSERT_NE(record, nullptr);
    EXPECT_NE(host.Tasks()->GetDefaultTaskData(id), nullptr);
    record->Release();
  }
}

}  // namespace
