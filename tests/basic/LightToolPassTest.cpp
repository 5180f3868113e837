// The light tool's own pass on a stand-in kernel whose display manager keeps
// pass lists as the kernel's does (pointers to records it does not own).
// The kernel deletes its tools only when it shuts down, so the moment a tool
// goes while the display manager still holds its pass can be reached only
// here: the pass must not keep pointing at the records the tool frees.

#include "tools/FakeToolKernel.h"
#include "twToolLight.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

class PassKeepingDisplay : public tool_fakes::FakeDisplayMgr {
public:
  std::map<int, twPassList> passes;

  void ClearPass(int passId) override
  {
    if (const auto it = passes.find(passId); it != passes.end())
      it->second.clear();
  }
  bool HasPass(int passId) override { return passes.count(passId) != 0; }
  int NewPassId() override
  {
    int id = 0x10000012;
    while (passes.count(id))
      ++id;
    return id;
  }
  twPassList* GetPassList(int passId) override { return &passes[passId]; }
  void SetPassList(int passId, const twPassList* list) override { passes[passId] = list ? *list : twPassList(); }
};

TEST(LightToolPassTest, TheToolsPassIsEmptiedBeforeItsRecordsGo)
{
  tool_fakes::FakeToolKernel kernel;
  PassKeepingDisplay display;
  kernel.app.displayMgr = &display;
  display.passes[0x10000012];  // taken by someone else

  auto tool = std::make_unique<twToolLight>();
  tool->SetApp(&kernel.app);
  EXPECT_EQ(tool->PassListId(), -1);
  tool->Enter(false);
  const int id = tool->PassListId();
  EXPECT_EQ(id, 0x10000013);
  EXPECT_EQ(display.passes[id].size(), 18u);
  EXPECT_EQ(display.redrawMode, id);

  tool.reset();
  EXPECT_TRUE(display.passes[id].empty());
}

TEST(LightToolPassTest, AToolThatNeverEnteredTouchesNoPass)
{
  tool_fakes::FakeToolKernel kernel;
  PassKeepingDisplay display;
  kernel.app.displayMgr = &display;
  {
    twToolLight tool;
    tool.SetApp(&kernel.app);
    // Resumed before it was ever entered, it must not point the display at
    // a pass it does not have.
    tool.Resume();
  }
  { twToolLight unattached; }
  EXPECT_TRUE(display.passes.empty());
  EXPECT_EQ(display.redrawMode, 0x10000);
}

}  // namespace
