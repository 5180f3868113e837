/*
 * Checks how plugin modules are loaded, listed and located. Prebuilt modules under kBuilt are
 * opened by full path and asked for a named export, and a refused module or a missing export is
 * expected to give null. Listing and root lookup run in a temporary folder that the fixture
 * creates before each test and removes after it, so those cases need only file names, not loadable
 * modules.
 */
#include "TestPluginDir.h"
#include "twPluginLoader.h"
#include "twPluginMaps.h"
#include "twTask.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

std::wstring Wide(const std::string& s) { return fs::path(s).wstring(); }

TEST(PluginLoader, LoadsAModuleOfTheKernelVersion)
{
  auto* tasks = twLoadPluginEntry<twTaskMap>(Wide(kBuilt + "/twTestGood.so"), "GetTaskMap");
  ASSERT_NE(tasks, nullptr);
  // Fatal on purpose: the lines below dereference begin(), which is undefined on an empty map.
  ASSERT_EQ(tasks->size(), 2u);
  EXPECT_EQ(tasks->begin()->first, 0x100);
  EXPECT_EQ(tasks->begin()->second->GetTaskId(), -1) << "not registered yet";
  // A module's factory hands its fresh objects to the caller.
  for (const auto& [id, task] : *tasks)
    delete task;
  EXPECT_EQ(twLoadPluginEntry<twToolMap>(Wide(kBuilt + "/twTestGood.so"), "GetToolMap"), nullptr)
      << "a missing export contributes nothing";
}

TEST(PluginLoader, RefusesOtherVersionsAndModulesWithoutOne)
{
  // One capture spans all three loads, so the silent case can be proved by the absence of its
  // name.
  testing::internal::CaptureStdout();
  EXPECT_EQ(twLoadPluginEntry<twTaskMap>(Wide(kBuilt + "/twTestBadVersion.so"), "GetTaskMap"), nullptr);
  EXPECT_EQ(twLoadPluginEntry<twTaskMap>(Wide(kBuilt + "/twTestNoVersion.so"), "GetTaskMap"), nullptr);
  EXPECT_EQ(twLoadPluginEntry<twTaskMap>(Wide(kBuilt + "/missing.so"), "GetTaskMap"), nullptr);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(kBuilt + "/twTestBadVersion.so version(4060401.500000) error, ignore the lib\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("twTestNoVersion.so has no version, ignore the lib\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("missing.so"), std::string::npos) << "an unloadable file is skipped silently";
}

class PluginFolderTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // mkdtemp replaces the six X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/twLoaderTestXXXXXX";
    root_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string root_;
};

TEST_F(PluginFolderTest, ListsModulesSortedByName)
{
  fs::create_directory(root_ + "/Plugins");
  // Every file holds just "x", so only names can decide: other.so lacks the prefix and twNotes.txt
  // the extension. twZeta.so is created first to show that the result is sorted.
  for (const char* name : {"twZeta.so", "twAlpha.so", "other.so", "twNotes.txt"})
    std::ofstream(root_ + "/Plugins/" + name) << "x";
  const auto modules = twListPlugins(Wide(root_ + "/Plugins"));
  ASSERT_EQ(modules.size(), 2u);
  EXPECT_EQ(modules[0], Wide(root_ + "/Plugins/twAlpha.so"));
  EXPECT_EQ(modules[1], Wide(root_ + "/Plugins/twZeta.so"));
}

TEST_F(PluginFolderTest, RootIsTheFolderOfTheKernelLibrary)
{
  EXPECT_EQ(twFindPluginRoot(Wide(root_).c_str()), L"") << "no kernel library there";
  EXPECT_EQ(twFindPluginRoot(nullptr), L"");
  std::ofstream(root_ + "/libtwAppCore.so") << "x";
  EXPECT_EQ(twFindPluginRoot(Wide(root_ + "//").c_str()), Wide(root_)) << "trailing separators go";
  const std::wstring backslashed = Wide(root_) + L"\\";
  EXPECT_EQ(twFindPluginRoot(backslashed.c_str()), Wide(root_));
}

}  // namespace
