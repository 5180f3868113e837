/*
 * Drives the idle tool by itself against a fake kernel that records what the tool asks of the
 * application, display, database and task manager. Becoming current, by Enter or Resume, has to
 * redraw and to put back the default redraw mode if another one is set. Input, Suspend and Exit
 * must leave the records empty. A task request is passed on to the task manager, which shows the
 * object kind the tool works on.
 */
#include "FakeToolKernel.h"
#include "twToolNull.h"
#include "twVirtualKeys.h"

#include <gtest/gtest.h>

namespace {

using namespace tool_fakes;

constexpr int kDefaultRedrawMode = 0x10000;

class ToolNullTest : public ::testing::Test {
protected:
  ToolNullTest()
  {
    // As the tool manager registers it.
    tool.SetApp(&kernel.app);
    tool.SetID(0);
  }

  // Declared before the tool and so destroyed after it, because the tool keeps a pointer to the
  // app in here.
  FakeToolKernel kernel;
  twToolNull tool;
};

TEST_F(ToolNullTest, BecomingCurrentRestoresTheDefaultRedrawModeAndRedrawsEveryView)
{
  struct {
    const char* name;
    void (*becomeCurrent)(twToolNull&);
  } const entries[] = {
      {"Enter", [](twToolNull& t) { t.Enter(false); }},
      {"Enter in the same group", [](twToolNull& t) { t.Enter(true); }},
      {"Resume", [](twToolNull& t) { t.Resume(); }},
  };
  for (const auto& e : entries) {
    SCOPED_TRACE(e.name);
    // A new kernel for each row, so the lists hold this row's calls alone.
    FakeToolKernel k;
    twToolNull t;
    t.SetApp(&k.app);
    k.display.redrawMode = 0x10005;  // left by the previous tool

    e.becomeCurrent(t);

    EXPECT_EQ(k.display.redrawModeSets, std::vector<int>{kDefaultRedrawMode});
    EXPECT_EQ(k.display.redraws, std::vector<int>{-2});
  }
}

TEST_F(ToolNullTest, DefaultRedrawModeIsNotWrittenAgain)
{
  // With the default already set the write is skipped, but each of the two calls still redraws.
  kernel.display.redrawMode = kDefaultRedrawMode;

  tool.Enter(false);
  tool.Resume();

  EXPECT_TRUE(kernel.display.redrawModeSets.empty());
  EXPECT_EQ(kernel.display.redraws, (std::vector<int>{-2, -2}));
}

TEST_F(ToolNullTest, InputHasNoEffect)
{
  kernel.display.redrawMode = 0x10005;
  // A held button and Shift are set up so that a tool which looks at them would have something to
  // react to.
  kernel.tools.Press(0);
  kernel.tools.Hold(twModifierKey::Shift);

  for (int button = 0; button < 3; ++button)
    for (int action = 0; action < 3; ++action)
      EXPECT_EQ(tool.OnMouseButton(button, action, {1.0f, 2.0f}), 0);
  EXPECT_EQ(tool.OnMouseDrag({3.0f, 4.0f}), 0);
  EXPECT_EQ(tool.OnMouseMotion({5.0f, 6.0f}), 0);
  tool.OnMouseWheel(120, {5.0f, 6.0f});
  tool.OnMouseLeave();
  tool.OnModifierKey(twModifierKey::Esc, 0);
  tool.OnKey('A', 0);
  tool.OnKey('A', 1);
  tool.Suspend();
  tool.Exit(false);

  EXPECT_TRUE(kernel.app.messages.empty());
  EXPECT_TRUE(kernel.app.flagSets.empty());
  EXPECT_TRUE(kernel.display.redraws.empty());
  EXPECT_TRUE(kernel.display.redrawModeSets.empty());
  EXPECT_EQ(kernel.database.updateManagersCalls, 0);
  EXPECT_EQ(kernel.database.packMeshesCalls, 0);
}

TEST_F(ToolNullTest, IsAnIdleToolOfEveryObjectKindWithoutWidgetOrBackup)
{
  EXPECT_EQ(tool.GetID(), 0);
  EXPECT_EQ(tool.GetBackupMode(), -1);
  EXPECT_EQ(tool.GetToolGroup(), 0);
  EXPECT_EQ(tool.GetWidget(), nullptr);

  // The object kind shows in the requests it passes on.
  FakeTaskRecord request;
  EXPECT_TRUE(tool.OnTaskRequest(0x2010, &request, false));
  ASSERT_EQ(kernel.tasks.runs.size(), 1u);
  // Compared as unsigned, because in a signed 32-bit int these bits are the negative number
  // -16777216.
  EXPECT_EQ(static_cast<uint32_t>(kernel.tasks.runs[0].targetKind), 0xFF000000u);
}

}  // namespace
