// The module's exports through the plug-in file, and the decimation task
// registered by the kernel from the built module.

#include "DecimateFixture.h"
#include "twPluginMaps.h"
#include "twTask.h"
#include "twTaskMgr.h"

#include <dlfcn.h>

#include <vector>
#include <gtest/gtest.h>

#include <string>

namespace AdvMeshModule {

TEST(AdvMeshModule, ExportsVersionEmptyManagersFreshTasksAndNames)
{
  void* module = dlopen(TW_ADV_MESH_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto version = reinterpret_cast<twGetTWVersionFn>(dlsym(module, "GetTWVersion"));
  auto managers = reinterpret_cast<twObjectMgrMap* (*)()>(dlsym(module, "GetObjectMgrMap"));
  auto tasks = reinterpret_cast<twTaskMap* (*)()>(dlsym(module, "GetTaskMap"));
  auto names = reinterpret_cast<twTaskNameMap* (*)()>(dlsym(module, "GetTaskNameMap"));
  ASSERT_TRUE(version && managers && tasks && names);
  EXPECT_EQ(dlsym(module, "GetToolMap"), nullptr);
  EXPECT_EQ(version(0), 4060401.0f);
  EXPECT_TRUE(managers()->empty());

  // Each call fills the one map with new tasks, which the caller owns.
  twTaskMap* map = tasks();
  std::vector<twTask*> made;
  for (const auto& row : *map)
    made.push_back(row.second);
  twTask* first = map->at(Decimate::kTask);
  EXPECT_EQ(tasks(), map) << "one map object";
  for (const auto& row : *map)
    made.push_back(row.second);
  twTask* second = map->at(Decimate::kTask);
  EXPECT_NE(first, second) << "a second call makes new tasks";
  EXPECT_EQ(first->GetTaskId(), -1);
  for (twTask* task : made)
    delete task;

  // Keyed by the module's own constants: equal text elsewhere finds nothing.
  const twTaskNameMap& byName = *names();
  ASSERT_EQ(byName.size(), 2u);
  std::map<std::string, int> byText;
  for (const auto& [name, id] : byName)
    byText[name] = id;
  EXPECT_EQ(byText, (std::map<std::string, int>{{"eTaskDecimateMesh", 0x2012},
                                                 {"eTaskMeshTextureCoordinateEditor", 0x2029}}));
  const std::string copy = "eTaskDecimateMesh";
  EXPECT_EQ(byName.count(copy.c_str()), 0u);
}

TEST(AdvMeshModule, NewRecordsCopyTheEditedDefaults)
{
  Decimate::Host host;
  ASSERT_TRUE(host.Started());
  twTaskDataDecimateMesh* defaults = host.Defaults();
  ASSERT_NE(defaults, nullptr);
  EXPECT_EQ(defaults->method, 3);
  EXPECT_EQ(defaults->percent, 100.0f);
  EXPECT_EQ(defaults->flatnessLimit, -1.0f);
  EXPECT_EQ(defaults->targetKind, 0x12000000);
  defaults->method = 14;
  defaults->lockBoundary = true;
  twTaskDataDecimateMesh copy;
  host.Run([](twTaskDataDecimateMesh& r) { r.opCode = 3; r.scope = 2; }, &copy);
  EXPECT_EQ(copy.method, 14);
  EXPECT_TRUE(copy.lockBoundary);
  // A record of another class is refused.
  twTaskData* other = host.NewRecord(0x2003);
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(host.Tasks()->RunTask(Decimate::kTask, other));
  other->Release();
}

}  // namespace AdvMeshModule
