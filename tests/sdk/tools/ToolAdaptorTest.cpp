/*
 * Drives a tool adaptor with mouse, key, command and task events against a fake kernel, then
 * checks what reached the handlers and the kernel. ProbeTool overrides the mouse handlers to log
 * their names, while the other effects are read from lists the fake keeps: flag sets, redraws,
 * task runs, messages. SetApp ties a tool to the kernel's app and comes before the first event.
 * Tests over a table of cases build a new kernel and tool per row, so held keys and logs don't
 * leak; the analytic table instead reuses the fixture's pair and clears the edits between rows.
 */
#include "FakeToolKernel.h"
#include "twToolAdaptor.h"
#include "twToolCommonControlBase.h"
#include "twTypeCodes.h"
#include "twVirtualKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tool_fakes;

using twTypeCode::kMeshes;
// Set on the fixture's tool only; the background-task test expects it back as the requester of the
// run. Tools built inside a loop have no id set.
constexpr int kToolId = 0x4001;
// The flag WheelScaleFlag and KeyScaleFlag must change. The second editors work on the next id,
// and the tests check that neither pair touches the other's flag.
constexpr int kSizeFlag = 0x44002;
constexpr int kSecondSizeFlag = 0x44003;

// A tool that records which of the adaptor's hooks and handlers ran, and
// lets a test set the members a derived tool would set.
class ProbeTool : public twToolAdaptor {
public:
  // Common is the default, so a test of the Basic behaviour has to name its variant.
  explicit ProbeTool(Variant variant = Variant::Common) : twToolAdaptor(kMeshes, variant) {}

  // Names in the order they ran. Tests compare the whole list, so a wrong order, a missing call
  // and an extra call all fail.
  std::vector<std::string> calls;
  // Written by the handlers but not by the Pre hooks, so a matching position shows that the
  // handler itself received it.
  twVec2f lastPos{};

  // Presets the two members Exit acts on, standing in for a change made while the tool was active.
  // The backup tests use the first one too.
  void SetExitFlags(bool update, bool pack)
  {
    update_on_exit_ = update;
    pack_on_exit_ = pack;
  }
  bool UpdateOnExit() const { return update_on_exit_; }
  // Writes the inherited id directly, so a test can move the tool from one widget to another.
  void SetWidgetId(int id) { widget_id_ = id; }

// Defines one override that logs its own name through the # operator. It answers 1, which lets a
// test tell a handler's answer from the 0 returned when nothing was dispatched.
#define TW_PROBE(name)            \
  int name(twVec2f pos) override  \
  {                               \
    calls.push_back(#name);       \
    lastPos = pos;                \
    return 1;                     \
  }
// Pastes the modifier onto the dispatcher name before TW_PROBE turns it into a string:
// ButtonDownLeft yields ButtonDownLeftShift, ButtonDownLeftCtrl and ButtonDownLeftPlain. The names
// in the tables below must match these spellings.
#define TW_PROBE_GRID(dispatcher) TW_PROBE(dispatcher##Shift) TW_PROBE(dispatcher##Ctrl) TW_PROBE(dispatcher##Plain)
  // Twelve dispatchers with three modifiers each give 36 handlers, and MouseMotion has no modifier
  // forms. Because the macro says override, a handler renamed in the base class breaks the build
  // here.
  TW_PROBE_GRID(ButtonDownLeft)
  TW_PROBE_GRID(ButtonDownMiddle)
  TW_PROBE_GRID(ButtonDownRight)
  TW_PROBE_GRID(ButtonUpLeft)
  TW_PROBE_GRID(ButtonUpMiddle)
  TW_PROBE_GRID(ButtonUpRight)
  TW_PROBE_GRID(DoubleClickLeft)
  TW_PROBE_GRID(DoubleClickMiddle)
  TW_PROBE_GRID(DoubleClickRight)
  TW_PROBE_GRID(DragLeft)
  TW_PROBE_GRID(DragMiddle)
  TW_PROBE_GRID(DragRight)
  TW_PROBE(MouseMotion)
#undef TW_PROBE_GRID
#undef TW_PROBE

  void PreMouseButton(twVec2f) override { calls.push_back("PreMouseButton"); }
  // The hooks log their names but leave lastPos alone, so the position check can't be satisfied by
  // a hook.
  void PreMouseDrag(twVec2f) override { calls.push_back("PreMouseDrag"); }
  void PreMouseMotion(twVec2f) override { calls.push_back("PreMouseMotion"); }
};

// GoogleTest constructs a new fixture for each TEST_F, so flags, held keys and logs start fresh in
// every test.
class ToolAdaptorTest : public ::testing::Test {
protected:
  ToolAdaptorTest()
  {
    tool.SetApp(&kernel.app);
    tool.SetID(kToolId);
  }

  // Presses the modifiers in the fixture's kernel. They stay held for the rest of the test, as
  // nothing here releases them.
  void Hold(bool shift, bool ctrl)
  {
    if (shift)
      kernel.tools.Hold(twModifierKey::Shift);
    if (ctrl)
      kernel.tools.Hold(twModifierKey::Ctrl);
  }

  // Declared before the tool because the tool is given a pointer to kernel.app: the kernel is then
  // built first and destroyed last.
  FakeToolKernel kernel;
  ProbeTool tool;
};

using Calls = std::vector<std::string>;

// --- Mouse dispatch ---------------------------------------------------------

struct ButtonCase {
  const char* name;
  // Buttons 0, 1 and 2 are left, middle and right; actions 0, 1 and 2 are down, up and double
  // click. Other values run the hook and reach no handler.
  int button, action;
  bool shift, ctrl;
  // The full log, hook first. A list of length one therefore means that no handler ran, and the
  // checks on the result and position rely on that.
  Calls expected;
};

TEST_F(ToolAdaptorTest, ButtonEventsReachOneHandlerByButtonActionAndModifier)
{
  const ButtonCase cases[] = {
      {"left down, Shift and Ctrl: Shift wins", 0, 0, true, true, {"PreMouseButton", "ButtonDownLeftShift"}},
      {"left down, Ctrl", 0, 0, false, true, {"PreMouseButton", "ButtonDownLeftCtrl"}},
      {"left down, no modifier", 0, 0, false, false, {"PreMouseButton", "ButtonDownLeftPlain"}},
      {"middle down, Shift", 1, 0, true, false, {"PreMouseButton", "ButtonDownMiddleShift"}},
      {"right down, no modifier", 2, 0, false, false, {"PreMouseButton", "ButtonDownRightPlain"}},
      {"left up, Ctrl", 0, 1, false, true, {"PreMouseButton", "ButtonUpLeftCtrl"}},
      {"middle up, no modifier", 1, 1, false, false, {"PreMouseButton", "ButtonUpMiddlePlain"}},
      {"right up, Shift and Ctrl", 2, 1, true, true, {"PreMouseButton", "ButtonUpRightShift"}},
      {"left double click, Shift", 0, 2, true, false, {"PreMouseButton", "DoubleClickLeftShift"}},
      {"middle double click, Ctrl", 1, 2, false, true, {"PreMouseButton", "DoubleClickMiddleCtrl"}},
      {"right double click, no modifier", 2, 2, false, false, {"PreMouseButton", "DoubleClickRightPlain"}},
      {"button 3: only the hook", 3, 0, false, false, {"PreMouseButton"}},
      {"button -1: only the hook", -1, 0, true, false, {"PreMouseButton"}},
      {"action 3: only the hook", 0, 3, false, false, {"PreMouseButton"}},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new pair per row: calls only grows, and a modifier held for one row would otherwise still
    // be held in the next.
    FakeToolKernel k;
    ProbeTool t;
    t.SetApp(&k.app);
    if (c.shift)
      k.tools.Hold(twModifierKey::Shift);
    if (c.ctrl)
      k.tools.Hold(twModifierKey::Ctrl);

    const int result = t.OnMouseButton(c.button, c.action, {12.0f, 34.0f});

    EXPECT_EQ(t.calls, c.expected);
    // The handler's answer comes back; nothing dispatched answers 0.
    EXPECT_EQ(result, c.expected.size() > 1 ? 1 : 0);
    // Without a handler lastPos keeps its initial value, so the position is compared only where
    // one ran.
    if (c.expected.size() > 1) {
      EXPECT_EQ(t.lastPos, twVec2f(12.0f, 34.0f));
    }
  }
}

struct DragCase {
  const char* name;
  // Buttons reported as held by the kernel. A drag event carries no button of its own, so the
  // adaptor has to ask for them.
  std::vector<int> held;
  bool shift, ctrl;
  Calls expected;
};

// With buttons 0 and 2 held the drag goes to the left handler alone; the right one isn't called as
// well. Shift wins over Ctrl here too, and with no button held only the hook runs.
TEST_F(ToolAdaptorTest, DragGoesToTheFirstHeldButtonInTheOrderLeftMiddleRight)
{
  const DragCase cases[] = {
      {"left and right held", {0, 2}, false, false, {"PreMouseDrag", "DragLeftPlain"}},
      {"middle and right held, Ctrl", {1, 2}, false, true, {"PreMouseDrag", "DragMiddleCtrl"}},
      {"right held, Shift and Ctrl", {2}, true, true, {"PreMouseDrag", "DragRightShift"}},
      {"nothing held", {}, true, false, {"PreMouseDrag"}},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeToolKernel k;
    ProbeTool t;
    t.SetApp(&k.app);
    // The buttons must be down before OnMouseDrag, which chooses the handler from the state at the
    // time of the call.
    for (int button : c.held)
      k.tools.Press(button);
    if (c.shift)
      k.tools.Hold(twModifierKey::Shift);
    if (c.ctrl)
      k.tools.Hold(twModifierKey::Ctrl);

    t.OnMouseDrag({5.0f, 6.0f});

    EXPECT_EQ(t.calls, c.expected);
  }
}

TEST_F(ToolAdaptorTest, MotionRunsItsHookThenTheMotionHandlerWithThePosition)
{
  Hold(true, true);  // modifiers play no part in motion

  // The answer 1 comes from the probe's MouseMotion, so the adaptor passes the handler's result
  // through.
  EXPECT_EQ(tool.OnMouseMotion({7.5f, 8.5f}), 1);

  EXPECT_EQ(tool.calls, (Calls{"PreMouseMotion", "MouseMotion"}));
  EXPECT_EQ(tool.lastPos, twVec2f(7.5f, 8.5f));
}

// --- Size-flag editors -------------------------------------------------------

struct WheelCase {
  const char* name;
  // The sign picks the direction and the size has no effect: 120 with Shift gives one halving, not
  // 120 of them. Zero falls on the up side.
  float delta;
  bool shift;
  // The flags start at 1.0, so the expected value is the scale factor itself.
  float expected;
};

// Wheel up shrinks and wheel down grows. The Shift factors 0.5 and 2.0 cancel each other, but the
// small ones don't: one step up and one down leave 0.95 * 1.05 = 0.9975.
TEST_F(ToolAdaptorTest, WheelScalesEachSizeFlagByFivePercentOrByTwoWithShift)
{
  const WheelCase cases[] = {
      {"wheel up", 1.0f, false, 0.95f},
      {"wheel up with Shift", 120.0f, true, 0.5f},
      {"wheel down", -1.0f, false, 1.05f},
      {"wheel down with Shift", -120.0f, true, 2.0f},
      {"zero counts as up", 0.0f, false, 0.95f},
  };
  using Editor = bool (twToolAdaptor::*)(float, twVec2f);
  // Pairs each editor with the flag it should change, so one table covers both through a member
  // pointer.
  const std::pair<Editor, int> editors[] = {{&twToolAdaptor::WheelScaleFlag, kSizeFlag},
                                            {&twToolAdaptor::WheelScaleSecondFlag, kSecondSizeFlag}};
  for (const auto& [editor, flag] : editors) {
    const int other = flag == kSizeFlag ? kSecondSizeFlag : kSizeFlag;
    for (const WheelCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (flag == kSizeFlag ? " / first flag" : " / second flag"));
      FakeToolKernel k;
      ProbeTool t;
      t.SetApp(&k.app);
      k.app.floatFlags[kSizeFlag] = 1.0f;
      k.app.floatFlags[kSecondSizeFlag] = 1.0f;
      if (c.shift)
        k.tools.Hold(twModifierKey::Shift);

      EXPECT_TRUE((t.*editor)(c.delta, {}));

      // The scaled flag is compared with a small float tolerance, as 0.95 and 1.05 have no exact
      // binary form. The other flag must not be written at all, so it is compared exactly.
      EXPECT_FLOAT_EQ(k.app.floatFlags[flag], c.expected);
      EXPECT_EQ(k.app.floatFlags[other], 1.0f);
      // One event must give exactly one flag write, sent with the message variant of the setter.
      ASSERT_EQ(k.app.flagSets.size(), 1u);
      EXPECT_TRUE(k.app.flagSets[0].withMessage);
    }
  }
}

struct KeyScaleCase {
  const char* name;
  int command, action;
  bool shift;
  // What the editor should answer. It is false for a key it doesn't take and for a release, and in
  // those rows the flag stays at 1.0.
  bool handled;
  float expected;
};

// The keys run opposite to the wheel: Up grows the size by 1.05 while wheel up shrinks it by 0.95.
// Shift again switches to the factors 2 and 0.5.
TEST_F(ToolAdaptorTest, ArrowAndNumpadKeysScaleTheSizeFlagsOnKeyDownOnly)
{
  const KeyScaleCase cases[] = {
      {"Up", twToolCommand::Up, 0, false, true, 1.05f},
      {"numpad +", twToolCommand::NumpadAdd, 0, false, true, 1.05f},
      {"Down", twToolCommand::Down, 0, false, true, 0.95f},
      {"numpad -", twToolCommand::NumpadSubtract, 0, false, true, 0.95f},
      {"Up with Shift", twToolCommand::Up, 0, true, true, 2.0f},
      {"Down with Shift", twToolCommand::Down, 0, true, true, 0.5f},
      {"Up released", twToolCommand::Up, 1, false, false, 1.0f},
      {"Left", twToolCommand::Left, 0, false, false, 1.0f},
      {"Right", twToolCommand::Right, 0, false, false, 1.0f},
      {"F1", twToolCommand::F1, 0, false, false, 1.0f},
  };
  using Editor = bool (twToolAdaptor::*)(int, int);
  const std::pair<Editor, int> editors[] = {{&twToolAdaptor::KeyScaleFlag, kSizeFlag},
                                            {&twToolAdaptor::KeyScaleSecondFlag, kSecondSizeFlag}};
  for (const auto& [editor, flag] : editors) {
    const int other = flag == kSizeFlag ? kSecondSizeFlag : kSizeFlag;
    for (const KeyScaleCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (flag == kSizeFlag ? " / first flag" : " / second flag"));
      FakeToolKernel k;
      ProbeTool t;
      t.SetApp(&k.app);
      k.app.floatFlags[kSizeFlag] = 1.0f;
      k.app.floatFlags[kSecondSizeFlag] = 1.0f;
      if (c.shift)
        k.tools.Hold(twModifierKey::Shift);

      // Editor and flag come from the outer loop, so each row is checked for both size flags.
      EXPECT_EQ((t.*editor)(c.command, c.action), c.handled);

      EXPECT_FLOAT_EQ(k.app.floatFlags[flag], c.expected);
      EXPECT_EQ(k.app.floatFlags[other], 1.0f);
    }
  }
}

TEST_F(ToolAdaptorTest, KeyEditorsStepThroughTheOverridableSingleSteps)
{
  // A tool that clamps its size replaces the single step; the key editor
  // must go through it.
  struct ClampedTool : ProbeTool {
    // Counts how often the key editor reached the override.
    int ups = 0;
    bool ScaleFlagUp(int) override
    {
      ++ups;
      return true;
    }
  } clamped;
  clamped.SetApp(&kernel.app);
  kernel.app.floatFlags[kSizeFlag] = 1.0f;

  EXPECT_TRUE(clamped.KeyScaleFlag(twToolCommand::Up, 0));

  EXPECT_EQ(clamped.ups, 1);
  // The override changes nothing, so a value of 1.05 here would mean that the editor scaled the
  // flag itself besides calling the step.
  EXPECT_EQ(kernel.app.floatFlags[kSizeFlag], 1.0f);
}

// --- Keys and key bindings -----------------------------------------------------

TEST_F(ToolAdaptorTest, BoundKeyPostsItsValueOnPressAndRelease)
{
  // Bound with a capital letter, yet both 'a' and 'A' below must match: the comparison ignores
  // case.
  tool.SetKeyBinding(7, 'A');

  tool.OnKey('a', 0);
  tool.OnKey('A', 1);  // the virtual-key code of the letter
  tool.OnKey('b', 0);

  // Two messages, one for the press of 'a' and one for the release of 'A'. The unbound 'b' adds
  // none.
  ASSERT_EQ(kernel.app.messages.size(), 2u);
  for (const twMsg& m : kernel.app.messages) {
    EXPECT_EQ(m.msgClass, 1);
    EXPECT_EQ(m.code, 71);
    // The message carries the bound value 7, not the key that was pressed.
    EXPECT_EQ(m.GetInt(0), 7);
  }
}

// Bindings ignore case when stored as well: 'a' and 'A' are one slot, so only 9 is posted, not 7
// followed by 9.
TEST_F(ToolAdaptorTest, LaterBindingOfTheSameKeyReplacesTheEarlierOne)
{
  tool.SetKeyBinding(7, 'a');
  tool.SetKeyBinding(9, 'A');

  tool.OnKey('a', 0);

  ASSERT_EQ(kernel.app.messages.size(), 1u);
  EXPECT_EQ(kernel.app.messages[0].GetInt(0), 9);
}

TEST_F(ToolAdaptorTest, KeyCodesBeyondACharacterNeverMatchABinding)
{
  tool.SetKeyBinding(7, 'a');

  // 0x161 would be 'a' if the code were cut down to a char.
  tool.OnKey(0x161, 0);
  // The low byte 0x41 is 'A', so the upper-case form is covered along with the lower-case one
  // above.
  tool.OnKey(0x141, 0);

  EXPECT_TRUE(kernel.app.messages.empty());
}

// --- Function-key commands -------------------------------------------------------

struct CommandCase {
  const char* name;
  int command;
  bool shift, ctrl;
  // Kept apart from redraws because the two don't go together: Ctrl+F6 redraws without toggling a
  // bool flag, and F9 toggles one without a redraw.
  std::vector<int> toggled;  // bool flags that went from false to true
  std::vector<int> redraws;
  // Image layers marked stale. Of these commands only plain F2 does so, for layer 1.
  std::vector<int> invalidated;
};

// Shift is tested before Ctrl, so Shift+Ctrl+F4 behaves like Shift+F4. Shift+F3 isn't in the table
// because it changes a long flag, and it has its own test below.
TEST_F(ToolAdaptorTest, FunctionKeysToggleDisplayFlagsByModifier)
{
  using namespace twToolCommand;
  const CommandCase cases[] = {
      {"F1", F1, false, false, {}, {}, {}},
      {"Shift+F2", F2, true, false, {}, {}, {}},
      {"Ctrl+F2", F2, false, true, {0x10105}, {-1}, {}},
      {"F2", F2, false, false, {0x10113}, {-1}, {1}},
      {"Ctrl+F3", F3, false, true, {0x10110}, {-1}, {}},
      {"F3", F3, false, false, {0x10107}, {-1}, {}},
      {"Shift+F4", F4, true, false, {0x1010D}, {-1}, {}},
      {"Shift+Ctrl+F4", F4, true, true, {0x1010D}, {-1}, {}},
      {"Ctrl+F4", F4, false, true, {0x10106}, {-1}, {}},
      {"F4", F4, false, false, {0x10108}, {-1}, {}},
      {"F5", 4, false, false, {}, {}, {}},
      {"Shift+F6", F6, true, false, {0x15002}, {-1}, {}},
      {"Ctrl+F6", F6, false, true, {}, {-1}, {}},
      {"F6", F6, false, false, {0x15001}, {-1}, {}},
      {"Shift+F9", F9, true, false, {0x1220F}, {}, {}},
      {"Ctrl+F9", F9, false, true, {0x1220F}, {}, {}},
      {"F9", F9, false, false, {0x1220F}, {}, {}},
      {"F12", F12, false, false, {}, {}, {}},
      {"Up", Up, false, false, {}, {}, {}},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeToolKernel k;
    // Needed for the invalidated column: with no image module F2 skips that step and the list
    // would stay empty.
    k.UseImageMgr();
    ProbeTool t;
    t.SetApp(&k.app);
    if (c.shift)
      k.tools.Hold(twModifierKey::Shift);
    if (c.ctrl)
      k.tools.Hold(twModifierKey::Ctrl);

    const int result = t.OnCommand(c.command, 0);

    std::vector<int> toggled;
    // Flags start unset and count as false, so one toggle must leave true. No row expects more
    // than one id, so the order of the entries doesn't matter.
    for (const auto& [id, value] : k.app.boolFlags) {
      EXPECT_TRUE(value) << std::hex << id;
      toggled.push_back(id);
    }
    EXPECT_EQ(toggled, c.toggled);
    EXPECT_TRUE(k.app.longFlags.empty());
    for (const auto& set : k.app.flagSets)
      EXPECT_TRUE(set.withMessage);
    EXPECT_EQ(k.display.redraws, c.redraws);
    EXPECT_EQ(k.images.invalidatedLayers, c.invalidated);
    // Something happened exactly when the answer is non-zero.
    EXPECT_EQ(result != 0, !c.toggled.empty() || !c.redraws.empty());
  }
}

// Starts from true, the half the table above doesn't cover, and presses twice: true to false, then
// back to true.
TEST_F(ToolAdaptorTest, ToggleNegatesTheCurrentValue)
{
  kernel.app.boolFlags[0x10108] = true;

  tool.OnCommand(twToolCommand::F4, 0);
  EXPECT_FALSE(kernel.app.boolFlags[0x10108]);
  tool.OnCommand(twToolCommand::F4, 0);
  EXPECT_TRUE(kernel.app.boolFlags[0x10108]);
}

TEST_F(ToolAdaptorTest, ShiftF3SwitchesTheColourModeBetweenZeroAndOne)
{
  // 38 stands for a mode that is neither 0 nor 1. It must go to 0, which rules out an
  // implementation that only computes 1 - value.
  struct {
    int before, after;
  } const cases[] = {{0, 1}, {1, 0}, {38, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    FakeToolKernel k;
    ProbeTool t;
    t.SetApp(&k.app);
    k.tools.Hold(twModifierKey::Shift);
    // Ctrl is held as well to show that Shift wins. The Ctrl+F3 command would toggle a bool flag,
    // and the check for empty boolFlags would catch it.
    k.tools.Hold(twModifierKey::Ctrl);
    k.app.longFlags[0x20071] = c.before;

    EXPECT_NE(t.OnCommand(twToolCommand::F3, 0), 0);

    EXPECT_EQ(k.app.longFlags[0x20071], c.after);
    ASSERT_EQ(k.app.flagSets.size(), 1u);
    EXPECT_TRUE(k.app.flagSets[0].withMessage);
    EXPECT_TRUE(k.app.boolFlags.empty());
    EXPECT_EQ(k.display.redraws, std::vector<int>{-1});
  }
}

TEST_F(ToolAdaptorTest, CommandsDoNothingOnKeyUp)
{
  // With the image module present, an empty invalidation list means that the key-up was ignored
  // and not that there was nothing to invalidate.
  kernel.UseImageMgr();
  for (int command : {twToolCommand::F2, twToolCommand::F3, twToolCommand::F4, twToolCommand::F6, twToolCommand::F9})
    EXPECT_EQ(tool.OnCommand(command, 1), 0);

  EXPECT_TRUE(kernel.app.flagSets.empty());
  EXPECT_TRUE(kernel.display.redraws.empty());
  EXPECT_TRUE(kernel.images.invalidatedLayers.empty());
}

TEST_F(ToolAdaptorTest, BasicModuleVariantKeepsTheMeshTexturesOnF2)
{
  // The image module is available here, so the missing invalidation after F2 is due to the Basic
  // variant alone.
  kernel.UseImageMgr();
  ProbeTool basic(twToolAdaptor::Variant::Basic);
  basic.SetApp(&kernel.app);

  basic.OnCommand(twToolCommand::F2, 0);
  EXPECT_TRUE(kernel.app.boolFlags[0x10113]);
  EXPECT_EQ(kernel.display.redraws, std::vector<int>{-1});
  EXPECT_TRUE(kernel.images.invalidatedLayers.empty());

  // Every other cell of the table is shared: Ctrl+F2 is the same in both.
  kernel.tools.Hold(twModifierKey::Ctrl);
  basic.OnCommand(twToolCommand::F2, 0);
  EXPECT_TRUE(kernel.app.boolFlags[0x10105]);
}

TEST_F(ToolAdaptorTest, F2WithoutAnImageModuleStillTogglesAndRedraws)
{
  // UseImageMgr isn't called in this test. The toggle and the redraw must not depend on the image
  // module being there.
  tool.OnCommand(twToolCommand::F2, 0);

  EXPECT_TRUE(kernel.app.boolFlags[0x10113]);
  EXPECT_EQ(kernel.display.redraws, std::vector<int>{-1});
  EXPECT_TRUE(kernel.images.invalidatedLayers.empty());
}

// --- Task requests ------------------------------------------------------------------

TEST_F(ToolAdaptorTest, RequestWithoutRecordRunsHereAndRedrawsOnSuccessWhenAsked)
{
  struct {
    const char* name;
    // The fake's answer and whether the caller asks for a redraw. A redraw needs both: a failed
    // run leaves the display alone even when asked.
    bool runResult, redraw;
    std::vector<int> redraws;
  } const cases[] = {
      {"succeeds, redraw", true, true, {-2}},
      {"succeeds, no redraw", true, false, {}},
      {"fails, redraw", false, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeToolKernel k;
    ProbeTool t;
    t.SetApp(&k.app);
    k.tasks.runResult = c.runResult;

    // Without a record there is no run mode to look at, so the task runs at once with null data
    // and its result is the answer.
    EXPECT_EQ(t.OnTaskRequest(0x2000, nullptr, c.redraw), c.runResult);

    ASSERT_EQ(k.tasks.runs.size(), 1u);
    EXPECT_EQ(k.tasks.runs[0].taskId, 0x2000);
    EXPECT_EQ(k.tasks.runs[0].data, nullptr);
    EXPECT_EQ(k.display.redraws, c.redraws);
  }
}

TEST_F(ToolAdaptorTest, ForegroundRunModesRunTheRequestItselfWithTheToolsObjectKind)
{
  // Modes 0 and 2 both run in the foreground; mode 1 is the background case tested next.
  for (int runMode : {0, 2}) {
    SCOPED_TRACE(runMode);
    FakeToolKernel k;
    ProbeTool t;
    t.SetApp(&k.app);
    FakeTaskRecord request;
    request.runMode = runMode;
    // Preset to a kind other than the tool's, so finding kMeshes in the run shows that the adaptor
    // overwrote it.
    request.targetKind = 0x1A000000;

    EXPECT_TRUE(t.OnTaskRequest(0x2010, &request, true));

    ASSERT_EQ(k.tasks.runs.size(), 1u);
    // The same pointer, not a copy: a foreground run ends before OnTaskRequest returns, so the
    // caller's record can be used directly.
    EXPECT_EQ(k.tasks.runs[0].data, &request);
    EXPECT_EQ(k.tasks.runs[0].targetKind, kMeshes);
    EXPECT_TRUE(k.tasks.createCalls.empty());
    EXPECT_EQ(k.display.redraws, std::vector<int>{-2});
  }
}

TEST_F(ToolAdaptorTest, BackgroundRequestRunsOnAFreshCopyReleasedWhenTheTaskIsDone)
{
  // The invalidation of layer 8 that OnTaskDone makes at the end would go unseen without an image
  // module.
  kernel.UseImageMgr();
  FakeTaskRecord request;
  request.runMode = 1;
  request.opCode = 5;
  request.payload = 42;

  EXPECT_TRUE(tool.OnTaskRequest(0x2010, &request, true));

  EXPECT_TRUE(kernel.tasks.runs.empty());
  ASSERT_EQ(kernel.tasks.backgroundRuns.size(), 1u);
  const auto& run = kernel.tasks.backgroundRuns[0];
  EXPECT_EQ(run.requester, kToolId);
  EXPECT_EQ(run.taskId, 0x2010);
  // The requester's record is a local that may be gone before a background task ends, so the task
  // must get a record of its own.
  ASSERT_NE(run.data, &request);
  auto* copy = dynamic_cast<FakeTaskRecord*>(run.data);
  ASSERT_NE(copy, nullptr);
  // One reference, held from the start of the run until OnTaskDone gives it up. The request's own
  // count stays 0, since the adaptor takes no share in it.
  EXPECT_EQ(copy->refCount, 1);
  EXPECT_EQ(copy->payload, 42);
  EXPECT_EQ(copy->opCode, 5);
  EXPECT_EQ(copy->targetKind, kMeshes);
  EXPECT_EQ(request.refCount, 0);
  // A redraw was asked for, but the task hasn't finished yet. It comes from OnTaskDone further
  // down.
  EXPECT_TRUE(kernel.display.redraws.empty());
  // Counts the copy only; the request declared in this test isn't included.
  EXPECT_EQ(kernel.tasks.liveRecords, 1);

  // Releases the copy, as the drop of liveRecords to 0 shows, so copy must not be read after this
  // call.
  EXPECT_TRUE(tool.OnTaskDone(0x2010, copy, 3));

  EXPECT_EQ(kernel.tasks.liveRecords, 0);
  EXPECT_EQ(kernel.images.invalidatedLayers, std::vector<int>{8});
  EXPECT_EQ(kernel.display.redraws, std::vector<int>{-2});
}

struct RefusedCase {
  const char* name;
  // Modes 0, 1 and 2 are the accepted ones, and 3 and -1 lie just outside them on either side.
  int runMode;
  bool busy;
  bool unregistered;
  bool refuseStart;
};

// The refusals happen at different stages. When the start itself is refused a copy may already
// exist, and it has to be released again or liveRecords would stay at 1.
TEST_F(ToolAdaptorTest, RefusedRequestsAnswerFalseAndLeaveNoRecordBehind)
{
  const RefusedCase cases[] = {
      {"background while busy", 1, true, false, false},
      {"unknown run mode", 3, false, false, false},
      {"negative run mode", -1, false, false, false},
      {"background of a task no module registered", 1, false, true, false},
      {"background start refused", 1, false, false, true},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeToolKernel k;
    ProbeTool t;
    t.SetApp(&k.app);
    k.app.busy = c.busy;
    if (c.unregistered)
      k.tasks.unregistered.push_back(0x2010);
    k.tasks.refuseBackground = c.refuseStart;
    FakeTaskRecord request;
    request.runMode = c.runMode;

    EXPECT_FALSE(t.OnTaskRequest(0x2010, &request, true));

    EXPECT_TRUE(k.tasks.runs.empty());
    EXPECT_EQ(k.tasks.liveRecords, 0);
    EXPECT_TRUE(k.display.redraws.empty());
    // The busy check comes before a record is created, so nothing is even requested. The other
    // rows make no claim about createCalls.
    if (c.busy) {
      EXPECT_TRUE(k.tasks.createCalls.empty());
    }
  }
}

TEST_F(ToolAdaptorTest, BackupRequestWithoutRecordDoesNothing)
{
  // Task 1 is the backup. Unlike other tasks, which run with null data, it is skipped without a
  // record and still answers true.
  EXPECT_TRUE(tool.OnTaskRequest(1, nullptr, true));

  EXPECT_TRUE(kernel.tasks.runs.empty());
  EXPECT_TRUE(kernel.tasks.createCalls.empty());
  EXPECT_TRUE(kernel.display.redraws.empty());
}

struct BackupCase {
  const char* name;
  int opCode;
  bool updateFlag;
  // Expected number of manager updates. Code 57 causes one in any case, while 56 does so only if
  // the update flag was set.
  int updates;
  std::vector<int> invalidated;
  // Codes 56 and 57 clear the flag, so Exit won't repeat the update. Codes 61 and 55 leave it as
  // it was.
  bool updateFlagAfter;
};

// The copy lives only during the call: it has one reference while the task runs and is released
// before OnTaskRequest returns. Tidying up then depends on the operation code, not on the task's
// result.
TEST_F(ToolAdaptorTest, BackupRunsOnACopyAndTidiesUpByOperationCode)
{
  const BackupCase cases[] = {
      {"commit, nothing changed", 56, false, 0, {}, false},
      {"commit after a change", 56, true, 1, {}, false},
      {"restore", 57, false, 1, {1}, false},
      {"restore after a change", 57, true, 1, {1}, false},
      {"restore from file", 61, true, 0, {1}, true},
      {"back up", 55, true, 0, {}, true},
  };
  for (const BackupCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeToolKernel k;
    k.UseImageMgr();
    ProbeTool t;
    t.SetApp(&k.app);
    t.SetExitFlags(c.updateFlag, false);
    // The backup's own answer does not matter to the requester.
    k.tasks.runResult = false;
    FakeTaskRecord request;
    request.opCode = c.opCode;
    request.payload = 9;

    EXPECT_TRUE(t.OnTaskRequest(1, &request, true));

    ASSERT_EQ(k.tasks.runs.size(), 1u);
    const auto& run = k.tasks.runs[0];
    EXPECT_EQ(run.taskId, 1);
    // Only the address is compared. The copy is already released, so its fields are read from what
    // the fake noted during the run.
    EXPECT_NE(run.data, &request);
    EXPECT_EQ(run.refCount, 1);
    EXPECT_EQ(run.opCode, c.opCode);
    EXPECT_EQ(run.payload, 9);
    EXPECT_EQ(run.targetKind, kMeshes);
    EXPECT_EQ(k.tasks.liveRecords, 0);
    EXPECT_EQ(k.database.updateManagersCalls, c.updates);
    EXPECT_EQ(k.images.invalidatedLayers, c.invalidated);
    EXPECT_EQ(t.UpdateOnExit(), c.updateFlagAfter);
    EXPECT_EQ(k.display.redraws, std::vector<int>{-2});
  }
}

TEST_F(ToolAdaptorTest, BackupRedrawsOnlyWhenAsked)
{
  FakeTaskRecord request;
  request.opCode = 56;

  EXPECT_TRUE(tool.OnTaskRequest(1, &request, false));

  EXPECT_EQ(kernel.tasks.runs.size(), 1u);
  EXPECT_TRUE(kernel.display.redraws.empty());
}

TEST_F(ToolAdaptorTest, BackupWithoutABackupTaskStillTidiesUp)
{
  // No module offers the backup task, so nothing can run. Code 57 must still update the managers
  // once, clear the flag and redraw.
  kernel.tasks.unregistered.push_back(1);
  tool.SetExitFlags(true, false);
  FakeTaskRecord request;
  request.opCode = 57;

  EXPECT_TRUE(tool.OnTaskRequest(1, &request, true));

  EXPECT_TRUE(kernel.tasks.runs.empty());
  EXPECT_EQ(kernel.database.updateManagersCalls, 1);
  EXPECT_FALSE(tool.UpdateOnExit());
  EXPECT_EQ(kernel.display.redraws, std::vector<int>{-2});
}

// --- Enter and exit ------------------------------------------------------------------

TEST_F(ToolAdaptorTest, ExitRefreshesAndPacksByTheFlagsAChangeSet)
{
  struct {
    const char* name;
    bool update, pack;
  } const cases[] = {{"neither", false, false}, {"update", true, false}, {"pack", false, true}, {"both", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeToolKernel k;
    ProbeTool t;
    t.SetApp(&k.app);
    t.SetExitFlags(c.update, c.pack);

    t.Exit(false);
    // The flags outlive Exit: a second exit without Enter repeats the work.
    t.Exit(false);

    // Each flag drives its own database call, with no effect on the other: two exits give 2 calls
    // for a set flag and 0 for a clear one.
    EXPECT_EQ(k.database.updateManagersCalls, c.update ? 2 : 0);
    EXPECT_EQ(k.database.packMeshesCalls, c.pack ? 2 : 0);
  }
}

TEST_F(ToolAdaptorTest, EnterForgetsChangesOfAnEarlierVisit)
{
  // Set before Enter, as if left over from an earlier visit. Enter must clear both, otherwise Exit
  // would update and pack for changes that this visit didn't make.
  tool.SetExitFlags(true, true);

  EXPECT_FALSE(tool.Enter(false));
  tool.Exit(false);

  EXPECT_EQ(kernel.database.updateManagersCalls, 0);
  EXPECT_EQ(kernel.database.packMeshesCalls, 0);
}

// --- Marker stepping -------------------------------------------------------------------

TEST_F(ToolAdaptorTest, MarkerSteppingWithoutAMarkerManagerDoesNothing)
{
  tool.WheelStepMarker(-1.0f, {});
  // False although Up is a key the editor takes: with no manager there is nothing to step, so the
  // key counts as not handled.
  EXPECT_FALSE(tool.KeyStepMarker(twToolCommand::Up, 0));
  EXPECT_TRUE(kernel.markers.steps.empty());
}

TEST_F(ToolAdaptorTest, WheelStepsToThePreviousMarkerBelowZeroElseToTheNext)
{
  kernel.UseMarkerMgr();

  tool.WheelStepMarker(-120.0f, {});
  tool.WheelStepMarker(120.0f, {});
  tool.WheelStepMarker(0.0f, {});

  using Steps = std::vector<std::pair<std::string, int>>;
  // The size of the delta doesn't matter: -120 is one step back, not 120. Zero goes to the next
  // marker.
  EXPECT_EQ(kernel.markers.steps, (Steps{{"previous", 1}, {"next", 1}, {"next", 1}}));
}

TEST_F(ToolAdaptorTest, ArrowKeysStepMarkersOnKeyDown)
{
  struct {
    const char* name;
    int command, action;
    bool handled;
    // Null where no step is expected; the check at the end of the loop branches on it.
    const char* step;
  } const cases[] = {
      {"Up", twToolCommand::Up, 0, true, "previous"},
      {"numpad +", twToolCommand::NumpadAdd, 0, true, "previous"},
      {"Down", twToolCommand::Down, 0, true, "next"},
      {"numpad -", twToolCommand::NumpadSubtract, 0, true, "next"},
      {"Up released", twToolCommand::Up, 1, false, nullptr},
      {"Left", twToolCommand::Left, 0, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeToolKernel k;
    k.UseMarkerMgr();
    ProbeTool t;
    t.SetApp(&k.app);

    // Up and numpad + step back and Down and numpad - step forward, by one marker each. A release
    // and the sideways arrows are left unhandled.
    EXPECT_EQ(t.KeyStepMarker(c.command, c.action), c.handled);

    if (c.step) {
      ASSERT_EQ(k.markers.steps.size(), 1u);
      EXPECT_EQ(k.markers.steps[0].first, c.step);
      EXPECT_EQ(k.markers.steps[0].second, 1);
    } else {
      EXPECT_TRUE(k.markers.steps.empty());
    }
  }
}

// --- Analytic primitive editing ---------------------------------------------------------

enum class Input { WheelUp, WheelDown, KeyUp, KeyDown, KeyLeft, KeyRight };

struct AnalyticCase {
  int partType;
  Input input;
  // Which edit the manager should receive. Steps 4, 5 and 6 take a fixed amount of 1, while the
  // others take 1 % of a plane extent.
  int step;
  float amount;
};

// Plane extents 4 along u and 2 along v: 1 % steps of 0.04 and 0.02.
constexpr float kSu = 0.04f;
// With v from -0.5 to 1.5 the extent is 2, and 1 % of that is 0.02. It differs from kSu so that
// mixing up u and v shows.
constexpr float kSv = 0.02f;

// Adds an analytic manager and a plane to the base fixture, whose constructor has already tied the
// tool to the kernel.
class ToolAnalyticEditTest : public ToolAdaptorTest {
protected:
  ToolAnalyticEditTest()
  {
    kernel.UseAnalyticMgr();
    // The range doesn't start at 0, so the extent has to be the difference: 3 - (-1) = 4 gives
    // 0.04, whereas umax alone would give 0.03.
    kernel.analytics.plane.plane.umin = -1;
    kernel.analytics.plane.plane.umax = 3;
    kernel.analytics.plane.plane.vmin = -0.5;
    kernel.analytics.plane.plane.vmax = 1.5;
    // The editors read the id of the primitive from this flag, and the edits must arrive with the
    // same value.
    kernel.app.longFlags[0x27000] = 0x100000;
  }

  // The editors' answer: true when they edited.
  bool Apply(ProbeTool& t, int partType, Input input)
  {
    const twAnalyticPick pick{partType};
    switch (input) {
    // The wheel editor answers with a number and the key editor with a bool; comparing with 0
    // gives both the same form.
    case Input::WheelUp: return t.WheelEditAnalytic(120.0f, {}, pick) != 0;
    case Input::WheelDown: return t.WheelEditAnalytic(-120.0f, {}, pick) != 0;
    case Input::KeyUp: return t.KeyEditAnalytic(twToolCommand::Up, 0, pick);
    case Input::KeyDown: return t.KeyEditAnalytic(twToolCommand::Down, 0, pick);
    case Input::KeyLeft: return t.KeyEditAnalytic(twToolCommand::Left, 0, pick);
    case Input::KeyRight: return t.KeyEditAnalytic(twToolCommand::Right, 0, pick);
    }
    return false;
  }
};

// The part type limits which directions can change. Part 0 takes Left and Right as step 1 along u
// and Up and Down as step 2 along v, while part 9 maps Down to step 7 with -0.04. Wheel up gives a
// negative amount, the opposite of the Up key.
TEST_F(ToolAnalyticEditTest, PartTypeAndInputChooseTheEditStepAndItsSignedAmount)
{
  const AnalyticCase cases[] = {
      {0, Input::WheelUp, 1, -kSu},     {0, Input::WheelDown, 1, kSu},   {0, Input::KeyUp, 2, kSv},
      {0, Input::KeyDown, 2, -kSv},     {0, Input::KeyLeft, 1, -kSu},    {0, Input::KeyRight, 1, kSu},
      {1, Input::KeyUp, 1, kSu},        {1, Input::WheelUp, 1, -kSu},    {2, Input::KeyLeft, 2, -kSv},
      {2, Input::WheelDown, 2, kSv},    {3, Input::KeyUp, 3, kSv},       {3, Input::WheelUp, 3, -kSv},
      {4, Input::WheelDown, 4, 1.0f},   {4, Input::KeyDown, 4, -1.0f},   {4, Input::KeyRight, 5, 1.0f},
      {4, Input::KeyLeft, 5, -1.0f},    {5, Input::KeyLeft, 4, -1.0f},   {6, Input::WheelUp, 5, -1.0f},
      {6, Input::KeyUp, 5, 1.0f},       {7, Input::KeyDown, 6, -1.0f},   {7, Input::WheelDown, 6, 1.0f},
      {8, Input::WheelUp, 7, -kSu},     {8, Input::KeyUp, 8, kSv},       {8, Input::KeyLeft, 7, -kSu},
      {9, Input::KeyDown, 7, -kSu},     {9, Input::KeyRight, 7, kSu},    {10, Input::KeyRight, 8, kSv},
      {10, Input::WheelDown, 8, kSv},
  };
  for (const AnalyticCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "part " << c.partType << ", input " << static_cast<int>(c.input));
    // The kernel is shared by all rows, so the edits of the previous row must go before the size
    // is checked.
    kernel.analytics.edits.clear();

    EXPECT_TRUE(Apply(tool, c.partType, c.input));

    ASSERT_EQ(kernel.analytics.edits.size(), 1u);
    EXPECT_EQ(kernel.analytics.edits[0].step, c.step);
    EXPECT_EQ(kernel.analytics.edits[0].id, 0x100000);
    EXPECT_FLOAT_EQ(kernel.analytics.edits[0].amount, c.amount);
  }
  // One plane lookup per edit, including those whose amount is a fixed 1. This list isn't cleared
  // in the loop, so it holds the total.
  EXPECT_EQ(kernel.analytics.planeLookups.size(), std::size(cases));
}

TEST_F(ToolAnalyticEditTest, InputTheEditorsDoNotTakeEditsNothing)
{
  // A valid part, so the refusals that use it are due to the key or the action.
  const twAnalyticPick part0{0};
  EXPECT_FALSE(Apply(tool, 11, Input::KeyUp));
  EXPECT_FALSE(Apply(tool, 11, Input::WheelUp));
  EXPECT_FALSE(Apply(tool, -1, Input::KeyRight));
  EXPECT_FALSE(tool.KeyEditAnalytic(twToolCommand::Up, 1, part0));
  // The size and marker editors take numpad + as Up, but this one accepts the four arrows only.
  EXPECT_FALSE(tool.KeyEditAnalytic(twToolCommand::NumpadAdd, 0, part0));
  EXPECT_FALSE(tool.KeyEditAnalytic(twToolCommand::F1, 0, part0));

  EXPECT_TRUE(kernel.analytics.edits.empty());
  // Refused input is turned away before the plane is looked up, not merely before the edit.
  EXPECT_TRUE(kernel.analytics.planeLookups.empty());
}

TEST_F(ToolAdaptorTest, AnalyticEditorsWithoutAnAnalyticManagerDoNothing)
{
  const twAnalyticPick part0{0};
  // The plain fixture has no analytic manager, so input that would edit part 0 otherwise answers 0
  // or false here.
  EXPECT_EQ(tool.WheelEditAnalytic(1.0f, {}, part0), 0);
  EXPECT_FALSE(tool.KeyEditAnalytic(twToolCommand::Up, 0, part0));
  EXPECT_TRUE(kernel.analytics.edits.empty());
}

// --- Widgets ------------------------------------------------------------------------------

TEST_F(ToolAdaptorTest, WidgetAccessorsFollowTheWidgetId)
{
  FakeWidget plain;
  FakeMultiWidget multi;
  // The registry is keyed by widget id and holds pointers to these locals.
  kernel.tools.widgets[3] = &plain;
  kernel.tools.widgets[8] = &multi;

  // No widget: the registry is not even asked.
  EXPECT_EQ(tool.GetWidget(), nullptr);
  EXPECT_EQ(tool.GetMultiWidget(), nullptr);
  EXPECT_EQ(tool.GetWidgetData(), nullptr);
  EXPECT_EQ(kernel.tools.widgetLookups, 0);

  tool.SetWidgetId(3);
  EXPECT_EQ(tool.GetWidget(), &plain);
  // Widget 3 exists but isn't a multi widget, so this accessor answers null while GetWidget still
  // finds it.
  EXPECT_EQ(tool.GetMultiWidget(), nullptr);
  EXPECT_EQ(tool.GetWidgetData(), plain.data);

  tool.SetWidgetId(8);
  // The cast turns the address into the base pointer the accessor returns, so both sides are
  // compared as the same type.
  EXPECT_EQ(tool.GetMultiWidget(), static_cast<twMultiWidget*>(&multi));
  EXPECT_EQ(tool.GetWidgetData(), multi.data);

  tool.SetWidgetId(5);  // an id no module registered
  EXPECT_EQ(tool.GetWidget(), nullptr);
  EXPECT_EQ(tool.GetWidgetData(), nullptr);
}

// --- The mesh-tool module's base ------------------------------------------------------------

TEST_F(ToolAdaptorTest, SetRedrawModeSwitchesOnlyWhenTheModeDiffers)
{
  twToolCommonControlBase base(kMeshes);
  base.SetApp(&kernel.app);
  // The mode before the test, so the first call asks for what is already set and the second for a
  // change.
  kernel.display.redrawMode = 0x10000;

  // True means that the mode was already set, and no switch reaches the display.
  EXPECT_TRUE(base.SetRedrawMode(0x10000));
  EXPECT_TRUE(kernel.display.redrawModeSets.empty());

  // False doesn't mean failure: the mode differed and was switched, as the two checks below show.
  EXPECT_FALSE(base.SetRedrawMode(0x10005));
  EXPECT_EQ(kernel.display.redrawModeSets, std::vector<int>{0x10005});
  EXPECT_EQ(kernel.display.redrawMode, 0x10005);
}

}  // namespace
