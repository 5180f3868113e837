// The mini-tool manager through the kernel's input path, on the test
// module's manager over three journaling sub-tools (which are registered
// under their own ids as well): Enter starts with the first, Tab and
// Shift+Tab step and wrap, bound keys jump, the selectors switch, every
// other operation reaches the current sub-tool alone, and a switch always
// exits the old sub-tool before it enters the new one.

#include "JournalTestTool.h"
#include "MeshToolHost.h"
#include "MeshToolProbe.h"
#include "twApp.h"
#include "twTool.h"
#include "twToolMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace mini_tool_mgr {

constexpr int kManager = JournalTestTool::kManagerId;
constexpr int kFirst = JournalTestTool::kFirstSubToolId;
constexpr int kTabKey = 0x09;

using Journal = std::vector<std::pair<int, std::string>>;

class MiniToolMgrTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host_.Ready());
    probe_ = host_.Probe();
    ASSERT_TRUE(host_.SetTool(kManager));
    manager_ = host_.App()->GetToolMgr()->GetCurrentTool();
    ASSERT_NE(manager_, nullptr);
  }

  // The calls the sub-tools noted since the last look, as (sub-tool 0-2, call).
  Journal Take()
  {
    Journal out;
    for (const MeshToolProbe::Call& c : probe_->Calls())
      if (c.toolId >= kFirst && c.toolId < kFirst + JournalTestTool::kSubTools)
        out.emplace_back(c.toolId - kFirst, c.what);
    probe_->Clear();
    return out;
  }

  MeshToolHost host_;
  MeshToolProbe* probe_ = nullptr;
  twTool* manager_ = nullptr;
};

TEST_F(MiniToolMgrTest, EnterStartsWithTheFirstAndTabStepsBothWaysWrapping)
{
  EXPECT_EQ(Take(), (Journal{{0, "Enter 0"}}));
  EXPECT_EQ(manager_->GetBackupMode(), 20) << "the current sub-tool answers";
  EXPECT_EQ(manager_->GetToolGroup(), 0x7F000 + kFirst);

  const struct {
    int modifiers;
    int from, to;
  } steps[] = {
      {MeshToolHost::kNone, 0, 1},
      {MeshToolHost::kNone, 1, 2},
      {MeshToolHost::kNone, 2, 0},
      {MeshToolHost::kShift, 0, 2},
      {MeshToolHost::kShift, 2, 1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << step.from << " -> " << step.to);
    host_.KeyStroke(kTabKey, step.modifiers);
    EXPECT_EQ(Take(), (Journal{{step.from, "Exit 1"}, {step.to, "Enter 1"}}));
    EXPECT_EQ(manager_->GetBackupMode(), 20 + step.to);
  }

  // Leaving exits the current sub-tool alone; entering again starts over.
  ASSERT_TRUE(host_.SetTool(MeshToolHost::kSelectionTool));
  EXPECT_EQ(Take(), (Journal{{1, "Exit 0"}}));
  ASSERT_TRUE(host_.SetTool(kManager));
  EXPECT_EQ(Take(), (Journal{{0, "Enter 0"}}));
  host_.KeyStroke(kTabKey);
  EXPECT_EQ(Take(), (Journal{{0, "Exit 1"}, {1, "Enter 1"}}));
}

TEST_F(MiniToolMgrTest, OtherInputReachesTheCurrentSubToolAlone)
{
  host_.KeyStroke(kTabKey);
  Take();
  host_.Press(MeshToolHost::kLeft, 100, 100);
  host_.KeyStroke(0x2E);  // Delete: a command
  host_.KeyStroke('Q');
  EXPECT_EQ(manager_->OnTaskRequest(MeshToolProbe::kPlainTask, nullptr, false), true);
  EXPECT_EQ(Take(), (Journal{{1, "OnMouseButton 0 0"},
                             {1, "OnCommand 14 0"},
                             {1, "OnCommand 14 1"},
                             {1, "OnKey 113 0"},
                             {1, "OnKey 113 1"},
                             {1, "OnTaskRequest 7f0fe"}}));
}

TEST_F(MiniToolMgrTest, BoundKeysJumpAndTheSelectorsSwitch)
{
  Take();
  manager_->SetKeyBinding(2, 'C');
  manager_->SetKeyBinding(7, 'x');  // past the list: binds nothing

  // The key down switches, its key up and a second press are swallowed.
  // (The kernel hands letters to the tools in lower case.)
  host_.KeyStroke('C');
  EXPECT_EQ(Take(), (Journal{{0, "Exit 1"}, {2, "Enter 1"}}));
  host_.KeyStroke('C');
  EXPECT_EQ(Take(), Journal{});
  host_.KeyStroke('X');
  EXPECT_EQ(Take(), (Journal{{2, "OnKey 120 0"}, {2, "OnKey 120 1"}}));

  // An index past the list selects the first; selecting switches even
  // to the current one; a step wraps past either end.
  manager_->SelectSubTool(5);
  EXPECT_EQ(Take(), (Journal{{2, "Exit 1"}, {0, "Enter 1"}}));
  manager_->SelectSubTool(0);
  EXPECT_EQ(Take(), (Journal{{0, "Exit 1"}, {0, "Enter 1"}}));
  manager_->StepSubTool(-1);
  EXPECT_EQ(Take(), (Journal{{0, "Exit 1"}, {2, "Enter 1"}}));
  manager_->StepSubTool(1);
  EXPECT_EQ(Take(), (Journal{{2, "Exit 1"}, {0, "Enter 1"}}));
}

// The sub-tools are the registry's own instances: reached under their ids,
// they are the objects the manager drives.
TEST_F(MiniToolMgrTest, TheSubToolsAreTheRegisteredInstances)
{
  Take();
  ASSERT_TRUE(host_.SetTool(kFirst + 1));
  EXPECT_EQ(Take(), (Journal{{0, "Exit 0"}, {1, "Enter 0"}}));
  EXPECT_EQ(host_.App()->GetToolMgr()->GetCurrentTool()->GetBackupMode(), 21);
}

}  // namespace mini_tool_mgr
