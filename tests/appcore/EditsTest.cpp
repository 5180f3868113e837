// The undo backup of tool edits and the tree edits of task 6, through the
// application's own tool manager: a scratch plug-in root holds the twKernel
// module (point sets) and the edits test module (tests/appcore/plugins/
// EditsPlugin.cpp: the field-backup task, delete tasks, journal tools with
// backup modes, an image manager).

#include "TestTasks.h"
#include "twAppImpl.h"
#include "twBasicObject.h"
#include "twDataBaseMgr.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twStringConv.h"
#include "twTaskDataTreeUpdate.h"
#include "twTaskMgr.h"
#include "twToolMgr.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Journal = std::vector<std::string>;

constexpr int kA9 = 0x3100, kB9 = 0x3101, kC1 = 0x3102, kD = 0x3103, kDel = 0x3104, kWide = 0x3105;
constexpr int kHoldingTask = 0x710;

class EditsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/twEditsTestXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr) << std::strerror(errno);
    root_ = pattern;
    std::ofstream(root_ + "/libtwAppCore.so") << "x";
    fs::create_directory(root_ + "/Plugins");
    fs::copy_file(TW_KERNEL_PLUGIN, root_ + "/Plugins/twKernel.so");
    fs::copy_file(std::string(TW_TEST_PLUGIN_DIR) + "/twTestEdits.so", root_ + "/Plugins/twTestEdits.so");

    testing::internal::CaptureStdout();
    app_ = std::make_unique<twAppImpl>(999, twUtf8ToWide(root_).c_str());
    ASSERT_TRUE(app_->Initialize());
    testing::internal::GetCapturedStdout();
    module_ = dlopen((root_ + "/Plugins/twTestEdits.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module_, nullptr);
    journal_ = reinterpret_cast<Journal* (*)()>(dlsym(module_, "EditsJournal"))();
    holding_ = reinterpret_cast<twTestScriptedTask* (*)()>(dlsym(module_, "HoldingTask"))();
    tools_ = app_->GetToolMgr();
    points_ = app_->GetDataBaseMgr()->GetPointMgr();
    ASSERT_NE(points_, nullptr);
    tree_ = dynamic_cast<twTaskDataTreeUpdate*>(app_->GetTaskMgr()->GetDefaultTaskData(6));
    ASSERT_NE(tree_, nullptr);
  }

  void TearDown() override
  {
    if (points_)
      points_->Clear();
    app_.reset();
    if (module_)
      dlclose(module_);
    fs::remove_all(root_);
  }

  // The journal since the last look, keeping only what starts with one of
  // the prefixes (all of it without prefixes).
  Journal Take(std::initializer_list<const char*> prefixes = {})
  {
    Journal kept;
    for (const std::string& entry : *journal_) {
      const bool wanted = prefixes.size() == 0 || std::any_of(prefixes.begin(), prefixes.end(), [&](const char* p) {
                            return entry.rfind(p, 0) == 0 || entry.find(std::string(".") + p) != std::string::npos;
                          });
      if (wanted)
        kept.push_back(entry);
    }
    journal_->clear();
    return kept;
  }

  void Select(int toolId)
  {
    ASSERT_TRUE(tools_->SetTool(toolId, false, 1));
  }

  // Runs a tree edit as a host does: the default record, then task 6.
  bool Edit(int operation, int objectId, const wchar_t* text = L"")
  {
    tree_->operation = operation;
    tree_->objectId = objectId;
    std::wcsncpy(tree_->text, text, 1023);
    return tools_->OnTaskRequest(6, tree_, false);
  }

  twPointSet* NewCloud(int index)
  {
    return points_->CreatePointSet({index, 0x11000000, nullptr, nullptr});
  }

  std::string root_;
  std::unique_ptr<twAppImpl> app_;
  void* module_ = nullptr;
  Journal* journal_ = nullptr;
  twTestScriptedTask* holding_ = nullptr;
  twToolMgr* tools_ = nullptr;
  twPointMgr* points_ = nullptr;
  twTaskDataTreeUpdate* tree_ = nullptr;
};

// Commits after each accepted edit, undo back to the last commit; tools of
// one mode share the backup, another mode ends it and begins its own.
TEST_F(EditsTest, TheBackupFollowsTheToolsThroughTheirModes)
{
  const std::initializer_list<const char*> backup = {"backup", "Commit", "Undo", "Activate"};
  Take();
  Select(kA9);
  EXPECT_EQ(Take(backup), (Journal{"backup(55,2,0)", "A9.Activate(-1)"}));
  EXPECT_TRUE(tools_->Commit());
  EXPECT_EQ(Take(backup), (Journal{"backup(56,2,0)", "A9.Commit"}));
  EXPECT_TRUE(tools_->Undo(false));
  EXPECT_EQ(Take(backup), (Journal{"backup(57,2,0)", "A9.Undo"}));

  // Same mode: the popped tool commits, no end and no begin.
  Select(kB9);
  EXPECT_EQ(Take(backup), (Journal{"backup(56,2,0)", "A9.Commit", "B9.Activate(9)"}));
  // Another mode: the held backup ends, the new one begins.
  Select(kC1);
  EXPECT_EQ(Take(backup), (Journal{"backup(56,2,0)", "B9.Commit", "backup(58,2,0)", "backup(31,2,0)",
                                   "C1.Activate(9)"}));
  // No backup: the held one stays, and the tool hears which it is.
  Select(kD);
  EXPECT_EQ(Take(backup), (Journal{"backup(32,2,0)", "C1.Commit", "D.Activate(1)"}));
  EXPECT_TRUE(tools_->Undo(false));
  EXPECT_EQ(Take(backup), (Journal{"D.Undo"})) << "a tool without backup runs no task";

  // A mode outside the table's range: Undo reaches no tool but still
  // answers true.
  Select(kWide);
  Take();
  EXPECT_TRUE(tools_->Undo(false));
  EXPECT_EQ(Take(backup), (Journal{}));
}

TEST_F(EditsTest, UndoWithRefreshInvalidatesTheTextures)
{
  Select(kA9);
  Take();
  EXPECT_TRUE(tools_->Undo(true));
  EXPECT_EQ(Take({"backup", "Undo", "textures"}), (Journal{"backup(57,2,0)", "A9.Undo", "textures(8)"}));
}

TEST_F(EditsTest, TreeEditsOnPointSets)
{
  twPointSet* first = NewCloud(1);
  twPointSet* second = NewCloud(2);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  Select(kD);
  Take();
  const int one = 0x11000001;
  const std::initializer_list<const char*> seen = {"BeforeFlagChange", "AfterFlagChange", "textures",
                                                   "OnTaskRequest"};

  EXPECT_TRUE(Edit(0, one));
  EXPECT_EQ(Take(seen), (Journal{"D.BeforeFlagChange(0,65938)", "D.AfterFlagChange(0,65938)",
                                 "D.OnTaskRequest(6,0)"}));
  EXPECT_EQ(*points_->GetSelectionList(), (std::list<int>{1}));

  EXPECT_TRUE(Edit(2, one));
  EXPECT_TRUE(first->IsLocked());
  EXPECT_EQ(Take(seen).size(), 3u);
  EXPECT_TRUE(Edit(2, one));
  EXPECT_EQ(Take(seen), (Journal{"D.OnTaskRequest(6,0)"})) << "already locked: no notice";
  EXPECT_TRUE(Edit(3, one));
  EXPECT_FALSE(first->IsLocked());

  Edit(4, one, L"front scan");
  EXPECT_STREQ(first->GetName(), L"front scan");
  Edit(5, one, L"left of the table");
  EXPECT_STREQ(first->GetAnnotation(), L"left of the table");
  Take();

  // Hiding unselects first; showing what is shown changes nothing.
  EXPECT_TRUE(Edit(17, one));
  EXPECT_FALSE(first->IsVisible());
  EXPECT_TRUE(points_->GetSelectionList()->empty());
  EXPECT_EQ(Take(seen), (Journal{"D.BeforeFlagChange(0,65937)", "textures(8)", "D.AfterFlagChange(0,65937)",
                                 "D.OnTaskRequest(6,0)"}));
  EXPECT_TRUE(Edit(17, one));
  EXPECT_TRUE(Edit(10, 0x11000002));
  EXPECT_EQ(Take(seen), (Journal{"D.OnTaskRequest(6,0)", "D.OnTaskRequest(6,0)"}));

  EXPECT_TRUE(Edit(20, 0));
  EXPECT_FALSE(second->IsVisible());
  EXPECT_TRUE(Edit(11, 0));
  EXPECT_TRUE(first->IsVisible());
  EXPECT_TRUE(second->IsVisible());
  EXPECT_EQ(Take(seen), (Journal{"D.BeforeFlagChange(0,65937)", "textures(8)", "D.AfterFlagChange(0,65937)",
                                 "D.OnTaskRequest(6,0)", "D.BeforeFlagChange(0,65937)", "textures(8)",
                                 "D.AfterFlagChange(0,65937)", "D.OnTaskRequest(6,0)"}));

  // Codes without an operation, and objects or managers that do not exist.
  for (const int operation : {6, 7, 8, 15, 16, 22, 99})
    EXPECT_TRUE(Edit(operation, one)) << operation;
  EXPECT_TRUE(Edit(2, 0x11000077));
  EXPECT_TRUE(Edit(0, 0x33000001));
  EXPECT_TRUE(Edit(9, 0x13000001)) << "no curve manager: nothing to delete";
  for (const std::string& entry : Take())
    EXPECT_EQ(entry, "D.OnTaskRequest(6,0)");
}

TEST_F(EditsTest, DeletesGoThroughTheirTasksExceptImagesWhichGoAtOnce)
{
  ASSERT_NE(NewCloud(3), nullptr);
  Select(kDel);
  Take();
  EXPECT_TRUE(Edit(9, 0x11000003));
  const Journal deleted = Take({"textures", "Del.OnTaskRequest"});
  // The record carries the index, the kind and operation 1, and is held
  // while the tool has it; then the tree request itself reaches the tool.
  ASSERT_EQ(deleted.size(), 3u);
  EXPECT_EQ(deleted[0], "textures(0)");
  EXPECT_EQ(deleted[1], "Del.OnTaskRequest(4098,3,285212672,1,1,1)");

  EXPECT_TRUE(Edit(9, 0x1C000005));
  EXPECT_EQ(Take({"image", "textures", "Del.OnTaskRequest(4098"}), (Journal{"image.Delete(5,0)"}));
}

TEST_F(EditsTest, ATreeEditWaitsForARunningBackgroundTask)
{
  twPointSet* cloud = NewCloud(4);
  ASSERT_NE(cloud, nullptr);
  holding_->holds = true;
  ASSERT_GE(app_->GetTaskMgr()->RunTaskInBackground(0, kHoldingTask, nullptr), 0);
  holding_->entered.Wait();

  std::thread host([&] { Edit(17, 0x11000004); });
  // The edit cannot have happened while the task runs, whenever the host
  // thread got this far.
  EXPECT_TRUE(cloud->IsVisible());
  holding_->release.Raise();
  host.join();
  EXPECT_FALSE(cloud->IsVisible());
}

}  // namespace
