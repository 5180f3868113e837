// The built twKernel module as the kernel meets it: copied into the Plugins
// folder of a scratch plug-in root, found and registered by the database
// manager of a real application object.

#include "twAppImpl.h"
#include "twDataBaseMgr.h"
#include "twObjectMgr.h"
#include "twPluginLoader.h"
#include "twPluginMaps.h"
#include "twPointMgr.h"
#include "twPointSet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

class KernelPluginTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/twKernelPluginXXXXXX";
    root_ = mkdtemp(pattern);
    std::ofstream(root_ + "/libtwAppCore.so") << "x";
    fs::create_directory(root_ + "/Plugins");
    module_ = root_ + "/Plugins/twKernel.so";
    fs::copy_file(TW_KERNEL_PLUGIN, module_);
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string root_;
  std::string module_;
};

TEST_F(KernelPluginTest, TheDatabaseManagerRegistersThePointManager)
{
  testing::internal::CaptureStdout();
  twAppImpl app(999, fs::path(root_).wstring().c_str());
  ASSERT_TRUE(app.Initialize());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Get ObjectMgr: " + module_ + "\n"), std::string::npos) << out;

  twDataBaseMgr* database = app.GetDataBaseMgr();
  ASSERT_NE(database, nullptr);
  twObjectMgr* manager = database->GetObjectMgr(0x11000000);
  ASSERT_NE(manager, nullptr);
  EXPECT_STREQ(manager->GetTypeName(), L"Point");
  EXPECT_STREQ(database->GetObjectMgrName(0x11000000), L"Point");
  EXPECT_EQ(manager->GetApp(), &app);
  EXPECT_EQ(manager->GetTypeCode(), 0x11000000);

  auto* points = dynamic_cast<twPointMgr*>(manager);
  ASSERT_NE(points, nullptr);
  twPointSet* set = points->CreatePointSet({manager->GetNewObjectIndex(), 0x11000000, nullptr, nullptr});
  ASSERT_NE(set, nullptr);
  EXPECT_STREQ(set->GetName(), L"point_1");
  EXPECT_EQ(points->GetPointSet(1), set);
  // Start-up leaves its own notices queued before the creation.
  twMsg msg;
  bool created = false;
  while (!created && app.GetMsg(&msg))
    created = msg.code == 0xA000;
  ASSERT_TRUE(created);
  EXPECT_EQ(msg.GetInt(1), 0x11000001);
  manager->Clear();
}

TEST_F(KernelPluginTest, EveryRequestOfTheMapCreatesAFreshManager)
{
  auto* map = static_cast<twObjectMgrMap*>(twLoadPluginEntry(fs::path(module_).wstring(), "GetObjectMgrMap"));
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->size(), 1u);
  twObjectMgr* first = map->at(0x11000000);
  ASSERT_NE(first, nullptr);
  map = static_cast<twObjectMgrMap*>(twLoadPluginEntry(fs::path(module_).wstring(), "GetObjectMgrMap"));
  ASSERT_NE(map, nullptr);
  EXPECT_NE(map->at(0x11000000), first);
  EXPECT_STREQ(first->GetTypeName(), L"Point") << "the earlier manager stays alive";
}

}  // namespace
