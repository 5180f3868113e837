// The module's four exports through the plug-in file, and its two tasks
// registered by the kernel from the built module.

#include "TaskHost.h"
#include "twPluginMaps.h"
#include "twTask.h"
#include "twTaskData.h"
#include "twTaskMgr.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <set>

namespace {

// The two task ids the built module must provide. The first test compares them with the keys of
// its task map, the second asks the kernel for a record under each.
constexpr int kFaceTask = 0x2003;
constexpr int kEdgeTask = 0x2004;

}  // namespace

TEST(MeshSelectionModule, ExportsVersionEmptyMapsAndFreshTasks)
{
  void* module = dlopen(TW_MESH_SELECTION_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto version = reinterpret_cast<twGetTWVersionFn>(dlsym(module, "GetTWVersion"));
  auto managers = reinterpret_cast<twObjectMgrMap* (*)()>(dlsym(module, "GetObjectMgrMap"));
  auto tasks = reinterpret_cast<twTaskMap* (*)()>(dlsym(module, "GetTaskMap"));
  auto tools = reinterpret_cast<twToolMap* (*)()>(dlsym(module, "GetToolMap"));
  // Each looked-up pointer is tested before the first call, since dlsym gives null for a name it
  // can't find.
  ASSERT_TRUE(version && managers && tasks && tools);
  EXPECT_EQ(version(0), 4060401.0f);
  EXPECT_TRUE(managers()->empty());
  EXPECT_TRUE(tools()->empty());

  // Both maps are copied by value, so the second call can't change what was kept from the first,
  // even if the export returns the same map object each time.
  const twTaskMap first = *tasks();
  const twTaskMap second = *tasks();
  std::set<int> ids;
  for (const auto& [id, task] : first) {
    ids.insert(id);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->GetTaskId(), -1);
    EXPECT_EQ(task->GetApp(), nullptr);
    EXPECT_NE(second.at(id), task) << "a second call makes new tasks";
  }
  EXPECT_EQ(ids, (std::set<int>{kFaceTask, kEdgeTask}));
  // The maps hold plain pointers and the loop above found the tasks of the two calls distinct, so
  // each one is deleted here once.
  for (const twTaskMap* map : {&first, &second})
    for (const auto& entry : *map)
      delete entry.second;
}

TEST(MeshSelectionModule, TheKernelRegistersBothTasks)
{
  TaskHost host(64, 64, {TW_MESH_SELECTION_PLUGIN});
  ASSERT_TRUE(host.Started());
  for (const int id : {kFaceTask, kEdgeTask}) {
    // The record is handed to the test, which gives it back with Release below.
    twTaskData* record = host.NewRecord(id);
    ASSERT_NE(record, nullptr) << id;
    EXPECT_NE(host.Tasks()->GetDefaultTaskData(id), nullptr);
    record->Release();
  }
}
