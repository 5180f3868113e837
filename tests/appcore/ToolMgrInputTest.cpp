// Pointer and key events through the tool manager, on a real application
// object whose scratch plug-in root holds the journal-tool module
// (tests/appcore/plugins/ToolsPlugin.cpp: tool 0x3000 A, the navigation
// tools 0x1001 AltCamera, 0x100f RightCamera and 0x1003 HostCamera, cameras
// Camera0 and Camera1, camera task 0 CameraOp) and the scripted-task module
// (worker task 0x700, which a test keeps running until it lets it go).  The
// display manager journals its redraws into the same journal, so one list
// shows the order of tool calls, camera calls, camera tasks and redraws.
//
// No test sleeps or depends on timing: a background run stays in its task
// until the test raises a signal, and "the run has ended" is taking the busy
// lock, which the worker holds to its very end.

#include "TestFakes.h"
#include "twTestOutput.h"
#include "TestTasks.h"
#include "twAppImpl.h"
#include "twDisplayMgrImpl.h"
#include "twPluginLoader.h"
#include "twPluginMaps.h"
#include "twStringConv.h"
#include "twTaskMgrImpl.h"
#include "twToolMgrImpl.h"
#include "twVirtualKeys.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Journal = std::vector<std::string>;

// These IDs must match the ones the journal-tool module registers, since the tests compare them
// with GetCurrentToolID after a push or a pop.
constexpr int kAltCamera = 0x1001, kRightCamera = 0x100f, kHostCamera = 0x1003;
constexpr int kDesktop = 999, kCadHost = 100;
constexpr int kRightButtonNavigationFlag = 0x10003;
// The first two codes double as the recorded state of a button: GetMouseButtonState gives 0 while
// it is held and 1 once it is up. Modifier states use the same 0 and 1, but there 2 means unknown,
// not a double click.
constexpr int kPress = 0, kRelease = 1, kDoubleClick = 2;

// The display manager of the kernel under test, writing its redraws into
// the module's journal.
class JournalDisplay : public twDisplayMgrImpl {
public:
  // The journal is borrowed from the tool module and not freed here, so the module has to stay
  // loaded as long as this display can redraw.
  JournalDisplay(twApp* app, const std::wstring& folder, Journal* journal)
      : twDisplayMgrImpl(app, folder), journal_(journal)
  {
  }
  bool Redraw(int viewId) override
  {
    // Written before the base class redraws, so whatever that redraw adds to the journal comes
    // after this entry. In the expected lists a view number of -2 stands for a redraw of every
    // view.
    journal_->push_back("Display.Redraw(" + std::to_string(viewId) + ")");
    return twDisplayMgrImpl::Redraw(viewId);
  }

private:
  Journal* journal_;
};

// The application object with the journalling display, counting every
// attempt at the application lock.
class InputKernel : public twAppImpl {
public:
  // The display is built in the constructor body because it needs GetPluginPath, which works only
  // once the twAppImpl part exists.
  InputKernel(int app_type, const std::wstring& root, Journal* journal) : twAppImpl(app_type, root.c_str())
  {
    display = std::make_unique<JournalDisplay>(this, GetPluginPath(), journal);
  }
  // Callers that ask the application for its display manager get the journalling one, so redraws
  // requested by the tool manager land in the journal. The pointer stays owned by this object.
  twDisplayMgr* GetDisplayMgr() override { return display.get(); }
  bool LockBlock() override
  {
    // Counted before the attempt, so a lock that is refused counts as well; the busy tests depend
    // on that to tell an event dropped before the lock from one dropped after it.
    ++lock_attempts;
    return twAppImpl::LockBlock();
  }
  bool LockNoBlock() override
  {
    ++lock_attempts;
    return twAppImpl::LockNoBlock();
  }

  std::unique_ptr<JournalDisplay> display;
  // Atomic because the background run has its own thread, and a lock tried there must not race
  // with the test reading the count.
  std::atomic<int> lock_attempts{0};
};

// Gives each test its own plug-in root, kernel and manager under test. The manager keeps a plain
// pointer to the kernel, so it is destroyed first wherever the two go. Tools, cameras and journal
// live in the loaded module and are only referred to here, which is why Start and Select have to
// bring tool and journal back to a known state.
class ToolMgrInputTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // A writable array and not a pointer to a literal, because mkdtemp replaces the six X
    // characters in place with the name it picked.
    char pattern[] = "/tmp/twToolMgrInputTestXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr) << std::strerror(errno);
    root_ = pattern;
    std::ofstream(root_ + "/libtwAppCore.so") << "x";
    fs::create_directory(root_ + "/Plugins");
    // The modules get new names in the scratch root. Start looks up LastToolMap under this same
    // path, so the two must be changed together.
    const std::string tools = root_ + "/Plugins/twTools.so";
    const std::string tasks = root_ + "/Plugins/twTasks.so";
    fs::copy_file(std::string(TW_TEST_PLUGIN_DIR) + "/twTestTools.so", tools);
    fs::copy_file(std::string(TW_TEST_PLUGIN_DIR) + "/twTestTasks.so", tasks);
    // The camera list is copied, while the journal on the next line is kept as a pointer: Take has
    // to empty the very vector that the module writes into.
    cameras_ = *twLoadPluginEntry<twCameraList>(twUtf8ToWide(tools), "GetCamera");
    journal_ = twLoadPluginEntry<Journal>(twUtf8ToWide(tools), "ToolsJournal");
    // Comes last because the kernel reads the plug-in folder filled above and its display needs
    // journal_.
    Start(kDesktop);
    // Start cannot stop a test by itself, so the cast it makes is checked here; a null worker
    // would otherwise be dereferenced in StartTask.
    ASSERT_NE(worker_, nullptr);
  }

  // Manager, kernel, folder: each goes before the thing it uses, so nothing still works in the
  // root when it is deleted.
  void TearDown() override
  {
    manager_.reset();
    kernel_.reset();
    fs::remove_all(root_);
  }

  // A fresh kernel of the application type with a manager under test on
  // it, tool A current and an empty journal.
  void Start(int app_type)
  {
    // On the first call both pointers are empty and the resets do nothing. Tests that call Start
    // again for another application type rely on the old pair being gone before the new kernel
    // loads the shared tools.
    manager_.reset();
    kernel_.reset();
    // Swallows what loading the plug-ins prints. Captures of gtest cannot nest, so the matching
    // GetCapturedStdout below has to run before a test captures output of its own.
    testing::internal::CaptureStdout();
    kernel_ = std::make_unique<InputKernel>(app_type, twUtf8ToWide(root_), journal_);
    kernel_->Initialize();
    // Has to follow Initialize: if the kernel's start-up asked for tools after this, LastToolMap
    // would hold tools that the manager under test does not use.
    manager_ = std::make_unique<twToolMgrImpl>(kernel_.get(), twUtf8ToWide(root_));
    testing::internal::GetCapturedStdout();
    // The manager under test was the last to ask for the module's tools;
    // the worker is the kernel's task manager's.
    offered_ = *twLoadPluginEntry<twToolMap>(twUtf8ToWide(root_ + "/Plugins/twTools.so"), "LastToolMap");
    // Three kinds of failure meet here: a missing task makes at() throw, a different task manager
    // makes the reference cast throw, and a task of another type only gives null.
    worker_ = dynamic_cast<twTestScriptedTask*>(
        dynamic_cast<twTaskMgrImpl&>(*kernel_->GetTaskMgr()).Tasks().at(kWorker));
    // Done at the very end, so that the journal entries of start-up are thrown away together with
    // those of the tool change.
    Select(kA);
  }

  // Throws on an unknown ID or a tool of another type. Start replaces offered_, so a reference
  // obtained earlier must not be used after it.
  twTestJournalTool& Tool(int id) { return dynamic_cast<twTestJournalTool&>(*offered_.at(id)); }
  twTestJournalCamera& Camera(int index) { return dynamic_cast<twTestJournalCamera&>(*cameras_.at(index)); }

  // Hands over the entries since the last call and leaves the journal empty. The swap keeps the
  // vector itself in place, as the module and the display go on writing through its address.
  Journal Take()
  {
    Journal taken;
    taken.swap(*journal_);
    return taken;
  }

  // Besides changing the tool, this is the reset between table rows: the manager forgets held
  // buttons and modifiers, and the entries of the change are discarded.
  void Select(int id)
  {
    manager_->SetTool(id, true, 1);
    Take();
  }

  bool Key(int key, int action) { return manager_->OnKey(key, action); }

  std::string Printed(const std::function<void()>& action) { return twPrinted(action); }

  // Asked after events that were delivered, dropped or failed alike, to show that each of those
  // paths gives the application lock back.
  bool AppLockIsFree() { return twAppLockIsFree(*kernel_); }

  // Starts the worker in the background and returns while it is inside its
  // run, so that the kernel is busy until FinishTask.
  void StartTask()
  {
    // Set before the run begins; otherwise the worker could finish before the test has looked at
    // the busy kernel.
    worker_->holds = true;
    record_ = kernel_->GetTaskMgr()->CreateTaskData(kWorker);
    record_->AddRef();
    // A started run answers with the task's own ID. Stopping here on any other answer matters,
    // since the wait below would never end if the worker had not started.
    ASSERT_EQ(kernel_->GetTaskMgr()->RunTaskInBackground(kA, kWorker, record_), kWorker);
    // Only after this signal is the worker known to be inside its run, which makes the busy check
    // that follows independent of thread scheduling.
    worker_->entered.Wait();
    ASSERT_TRUE(kernel_->IsBusy());
  }

  // Lets the worker end, waits for it, and lets the application's timer
  // hand the record back to its tool manager's current tool (whose redraw
  // is forgotten).
  void FinishTask()
  {
    worker_->release.Raise();
    // Blocks until the worker lets go of the busy lock. It is given back at once, because the
    // timer call and the events that follow need a kernel that is not busy.
    kernel_->LockBusy();
    kernel_->UnlockBusy();
    kernel_->OnTimer(0);
    Take();
  }

  std::string root_;
  twToolMap offered_;
  twCameraList cameras_;
  twTestScriptedTask* worker_ = nullptr;
  twTaskData* record_ = nullptr;
  Journal* journal_ = nullptr;
  std::unique_ptr<InputKernel> kernel_;
  // Declared after kernel_, so that destruction in reverse order also removes the manager before
  // the kernel it points to.
  std::unique_ptr<twToolMgrImpl> manager_;
};

// The order of the calls is what counts: on the press the push is complete before the event is
// delivered, so the pushed tool sees it; on the release that tool gets the event first and only
// then is popped. Tool A therefore hears neither event, just Suspend and Resume.
TEST_F(ToolMgrInputTest, TheRightButtonHoldsANavigationToolFromPressToRelease)
{
  struct Step {
    int action;
    bool answer;
    Journal calls;
    int current;  // afterwards
  };
  struct Row {
    const char* name;
    int app_type;
    bool flag;  // boolean flag 0x10003
    // The tool that is current before the first step, and the one the navigation tool would be
    // pushed on.
    int base;
    std::vector<Step> steps;
  };
  const Row rows[] = {
      {"desktop with the flag: the navigation tool is pushed, gets both events and is popped",
       kDesktop,
       true,
       kA,
       {{kPress, true,
         {"A.Suspend", "RightCamera.Enter(0)", "RightCamera.Activate(-1)", "RightCamera.OnMouseButton(2,0)"},
         kRightCamera},
        {kRelease, true, {"RightCamera.OnMouseButton(2,1)", "RightCamera.Exit(0)", "A.Resume"}, kA}}},
      {"desktop without the flag: the tool gets the right button itself",
       kDesktop,
       false,
       kA,
       {{kPress, true, {"A.OnMouseButton(2,0)"}, kA}, {kRelease, true, {"A.OnMouseButton(2,1)"}, kA}}},
      {"desktop with Alt's navigation tool current: no push",
       kDesktop,
       true,
       kAltCamera,
       {{kPress, true, {"AltCamera.OnMouseButton(2,0)"}, kAltCamera},
        {kRelease, true, {"AltCamera.OnMouseButton(2,1)"}, kAltCamera}}},
      {"a double click holds the button but pushes nothing",
       kDesktop,
       true,
       kA,
       {{kDoubleClick, true, {"A.OnMouseButton(2,2)"}, kA},
        {kRelease, true, {"A.OnMouseButton(2,1)"}, kA}}},
      {"a CAD host pushes its own navigation tool whatever the flag says",
       kCadHost,
       false,
       kA,
       {{kPress, true,
         {"A.Suspend", "HostCamera.Enter(0)", "HostCamera.Activate(-1)", "HostCamera.OnMouseButton(2,0)"},
         kHostCamera},
        {kRelease, true, {"HostCamera.OnMouseButton(2,1)", "HostCamera.Exit(0)", "A.Resume"}, kA}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The application type is fixed when the kernel is constructed, so each row needs a new one;
    // the flag and the base tool have to be set again after it.
    Start(row.app_type);
    kernel_->SetBooleanFlag(kRightButtonNavigationFlag, row.flag, false);
    Select(row.base);
    for (const Step& step : row.steps) {
      SCOPED_TRACE(step.action);
      EXPECT_EQ(manager_->OnMouseButton(2, step.action, {5, 6}), step.answer);
      EXPECT_EQ(Take(), step.calls);
      EXPECT_EQ(manager_->GetCurrentToolID(), step.current);
      // A double click leaves the button held just like a press, so every action but the release
      // expects 0.
      EXPECT_EQ(manager_->GetMouseButtonState(2), step.action == kRelease ? 1 : 0);
    }
    EXPECT_TRUE(AppLockIsFree());
  }
}

// One pointer event of a script.
struct Pointer {
  // The kind decides which fields matter: Button uses all of them, Drag and Motion only the
  // position, and Wheel none, because the manager supplies the position it remembers.
  enum Kind { Button, Drag, Motion, Wheel } kind;
  int button = 0, action = 0;
  float x = 0, y = 0;
};
Pointer Press(int button, float x = 0, float y = 0) { return {Pointer::Button, button, kPress, x, y}; }
Pointer Release(int button, float x = 0, float y = 0) { return {Pointer::Button, button, kRelease, x, y}; }
Pointer DragTo(float x, float y) { return {Pointer::Drag, 0, 0, x, y}; }
Pointer MoveTo(float x, float y) { return {Pointer::Motion, 0, 0, x, y}; }
Pointer Wheel() { return {Pointer::Wheel}; }

// Each script is checked twice: answers has one entry for every event, calls only those that
// reached the tool. In the motion row the press sets the bit, the first motion clears it and
// answers false, the second finds no button held and passes, and the release then counts as one
// without a press and answers false.
TEST_F(ToolMgrInputTest, TheButtonRecordDropsRepeatsAndStaleEvents)
{
  struct Row {
    const char* name;
    std::vector<Pointer> events;
    std::vector<bool> answers;
    Journal calls;
  };
  const Row rows[] = {
      {"a second press without a release is dropped", {Press(0), Press(0)}, {true, false}, {"A.OnMouseButton(0,0)"}},
      {"a release without a press is dropped", {Release(0)}, {false}, {}},
      {"a double click counts as the press", {{Pointer::Button, 0, kDoubleClick}, Press(0)}, {true, false},
       {"A.OnMouseButton(0,2)"}},
      {"buttons beyond the right one and unknown actions are dropped", {Press(3), {Pointer::Button, 0, 7}},
       {false, false}, {}},
      {"motion with a button held clears the record, unseen; the next motion is passed on, the release dropped",
       {Press(1), MoveTo(1, 1), MoveTo(2, 2), Release(1)}, {true, false, true, false},
       {"A.OnMouseButton(1,0)", "A.OnMouseMotion"}},
      {"a drag needs a held button", {DragTo(1, 1), Press(0), DragTo(2, 2)}, {false, true, true},
       {"A.OnMouseButton(0,0)", "A.OnMouseDrag"}},
      {"the wheel comes with the position of the last button, drag or motion event",
       {Press(0, 10, 20), Wheel(), DragTo(30, 40), Wheel(), Release(0, 50, 60), Wheel(), MoveTo(70, 80), Wheel()},
       {true, true, true, true, true, true, true, true},
       {"A.OnMouseButton(0,0)", "A.OnMouseWheel(120,10,20)", "A.OnMouseDrag", "A.OnMouseWheel(120,30,40)",
        "A.OnMouseButton(0,1)", "A.OnMouseWheel(120,50,60)", "A.OnMouseMotion", "A.OnMouseWheel(120,70,80)"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Select(kA);  // forgets the buttons an earlier row left held
    std::vector<bool> answers;
    for (const Pointer& event : row.events) {
      switch (event.kind) {
        case Pointer::Button:
          answers.push_back(manager_->OnMouseButton(event.button, event.action, {event.x, event.y}));
          break;
        case Pointer::Drag: answers.push_back(manager_->OnMouseDrag({event.x, event.y})); break;
        case Pointer::Motion: answers.push_back(manager_->OnMouseMotion({event.x, event.y})); break;
        // The 120 comes back as the first number of the journal entry; the other two are the
        // remembered position, for example 10,20 after a press at that point.
        case Pointer::Wheel: answers.push_back(manager_->OnMouseWheel(120)); break;
      }
    }
    EXPECT_EQ(answers, row.answers);
    EXPECT_EQ(Take(), row.calls);
    EXPECT_TRUE(AppLockIsFree());
  }

  Select(kA);
  // Read after Select, so that locks taken while changing the tool are not counted against the
  // drag.
  const int attempts = kernel_->lock_attempts;
  EXPECT_FALSE(manager_->OnMouseDrag({1, 1}));
  EXPECT_EQ(kernel_->lock_attempts, attempts) << "a drag with no button held does not even try the lock";
}

// Both groups of events answer false and leave the journal empty, so only the lock counter tells
// them apart. Drags, motions and the leave event give up before touching the lock; buttons, wheel,
// device and keys try it and are turned away.
TEST_F(ToolMgrInputTest, WhileABackgroundTaskRunsEventsAreDroppedBeforeOrAfterTheLock)
{
  // Must come before StartTask, since a press during the run would be dropped. Its bit is also
  // what the check after the loop expects to find still set.
  manager_->OnMouseButton(0, kPress, {1, 1});  // so that a drag and a motion would pass
  Take();
  StartTask();
  struct Row {
    const char* name;
    std::function<bool(twToolMgrImpl&)> event;
    bool tries_lock;
  };
  const Row rows[] = {
      {"button", [](twToolMgrImpl& m) { return m.OnMouseButton(2, kPress, {1, 1}); }, true},
      {"drag", [](twToolMgrImpl& m) { return m.OnMouseDrag({1, 1}); }, false},
      {"motion", [](twToolMgrImpl& m) { return m.OnMouseMotion({1, 1}); }, false},
      {"wheel", [](twToolMgrImpl& m) { return m.OnMouseWheel(120); }, true},
      {"leave", [](twToolMgrImpl& m) { return m.OnMouseLeave(); }, false},
      {"3D button", [](twToolMgrImpl& m) { return m.On3DMouseButton(0, kPress, {1, 1, 1}); }, true},
      {"3D drag", [](twToolMgrImpl& m) { return m.On3DMouseDrag({1, 1, 1}); }, false},
      {"3D motion", [](twToolMgrImpl& m) { return m.On3DMouseMotion({1, 1, 1}); }, false},
      {"device", [](twToolMgrImpl& m) { return m.OnDevice(1, 2, 3); }, true},
      {"a letter", [](twToolMgrImpl& m) { return m.OnKey('A', kPress); }, true},
      {"Ctrl", [](twToolMgrImpl& m) { return m.OnKey(twVK::Control, kPress); }, true},
      {"a command key", [](twToolMgrImpl& m) { return m.OnKey(twVK::F1, kPress); }, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Taken anew for each row. The worker sits waiting in its task meanwhile, so a higher count
    // afterwards comes from the event itself.
    const int attempts = kernel_->lock_attempts;
    EXPECT_FALSE(row.event(*manager_));
    EXPECT_EQ(kernel_->lock_attempts > attempts, row.tries_lock);
    EXPECT_EQ(Take(), Journal{});
  }
  EXPECT_EQ(manager_->GetMouseButtonState(0), 0) << "the motion was dropped before it could clear the record";
  EXPECT_EQ(manager_->GetMouseButtonState(2), 1) << "the dropped press left no bit";
  EXPECT_EQ(manager_->GetModifierKeyState(twModifierKey::Ctrl), 2) << "the dropped Ctrl left no state";
  FinishTask();

  // The press during the run set no bit for button 2, so this is again a release without a press,
  // although the kernel is idle by now.
  EXPECT_FALSE(manager_->OnMouseButton(2, kRelease, {1, 1})) << "the release of the dropped press is dropped too";
  EXPECT_TRUE(manager_->OnMouseWheel(120));
  // Shows that events get through again. All the 2D pointer events of this test carry 1,1, so the
  // position does not tell which of them was remembered.
  EXPECT_EQ(Take(), Journal{"A.OnMouseWheel(120,1,1)"});
  EXPECT_TRUE(AppLockIsFree());
}

// A modifier released while a task runs is not reported to the tool, but
// it is no longer held afterwards; one pressed meanwhile stays unknown.
TEST_F(ToolMgrInputTest, AModifierReleasedWhileATaskRunsIsNotHeldAfterwards)
{
  // Puts every modifier into the unknown state 2, the value Shift is expected to keep at the end.
  Select(kA);
  ASSERT_TRUE(manager_->OnKey(twVK::Control, kPress));
  ASSERT_EQ(manager_->GetModifierKeyState(twModifierKey::Ctrl), 0);
  Take();
  StartTask();
  EXPECT_FALSE(manager_->OnKey(twVK::Control, kRelease));
  EXPECT_FALSE(manager_->OnKey(twVK::Shift, kPress));
  EXPECT_EQ(Take(), Journal{}) << "the tool hears neither";
  FinishTask();
  // The release updated the record although it answered false. Without that Ctrl would stay at 0
  // and the next Z would be taken for an undo.
  EXPECT_EQ(manager_->GetModifierKeyState(twModifierKey::Ctrl), 1);
  EXPECT_EQ(manager_->GetModifierKeyState(twModifierKey::Shift), 2);
  // One key checks both modifiers: with Ctrl held it would undo, with Shift held it would arrive
  // as 90. The lower-case 122 shows that neither counts as held.
  EXPECT_TRUE(manager_->OnKey('Z', kPress));
  EXPECT_EQ(Take(), Journal{"A.OnKey(122,0)"}) << "a plain z, not an undo";
  EXPECT_TRUE(AppLockIsFree());
}

// Esc has to work while the kernel is busy, unlike the other keys, so the abort takes effect even
// though the key answers false and is neither recorded nor passed on.
TEST_F(ToolMgrInputTest, EscAbortsTheRunningTaskOnPressAndRelease)
{
  StartTask();
  EXPECT_FALSE(Key(twVK::Escape, kPress));
  EXPECT_TRUE(worker_->IsAborted());
  EXPECT_TRUE(kernel_->GetBooleanFlag(kAbortFlag));
  // Cleared by hand, so that the abort seen after the release can only come from the release.
  worker_->SetAbort(false);
  EXPECT_FALSE(Key(twVK::Escape, kRelease));
  EXPECT_TRUE(worker_->IsAborted()) << "the release aborts as well";
  EXPECT_EQ(Take(), Journal{}) << "nothing reaches the tool while the task runs";
  EXPECT_EQ(manager_->GetModifierKeyState(twModifierKey::Esc), 2) << "Esc is not recorded as held";
  FinishTask();
  // Read after FinishTask, when the worker has ended and no longer writes its list of runs; the
  // size is asserted because the next line indexes it.
  ASSERT_EQ(worker_->Runs().size(), 1u);
  EXPECT_TRUE(worker_->Runs()[0].abortedAtEnd);

  // With no task running, Esc is a modifier like the others and still asks
  // for an abort.
  kernel_->SetBooleanFlag(kAbortFlag, false, false);
  EXPECT_TRUE(Key(twVK::Escape, kPress));
  EXPECT_TRUE(kernel_->GetBooleanFlag(kAbortFlag));
  // Esc is modifier 3 in these notices, after Alt 0, Ctrl 1 and Shift 2.
  EXPECT_EQ(Take(), Journal{"A.OnModifierKey(3,0)"});
  EXPECT_EQ(manager_->GetModifierKeyState(twModifierKey::Esc), 0);
  EXPECT_TRUE(AppLockIsFree());
}

// One key report of a script, with the answer it must get.
struct KeyStep {
  int key;
  int action;
  bool answer;
};

// A notice is given only when the recorded state changes. For Ctrl, the first press moves it to 0
// and reports (1,0), the repeat finds 0 and answers false, the release moves it to 1 and reports
// (1,1), and a second release finds 1 and answers false.
TEST_F(ToolMgrInputTest, ModifierKeysGiveOneNoticePerStroke)
{
  struct Row {
    const char* name;
    int app_type;
    int base;
    std::vector<KeyStep> keys;
    Journal calls;
    int current;  // afterwards
    int state;    // of the modifier afterwards
  };
  using twModifierKey::Alt, twModifierKey::Ctrl, twModifierKey::Shift;
  const Row rows[] = {
      {"key repeat of Ctrl: one press notice, one release notice",
       kDesktop,
       kA,
       {{twVK::Control, kPress, true},
        {twVK::Control, kPress, false},
        {twVK::Control, kRelease, true},
        {twVK::Control, kRelease, false}},
       {"A.OnModifierKey(1,0)", "A.OnModifierKey(1,1)"},
       kA,
       1},
      {"Shift in a CAD host",
       kCadHost,
       kA,
       {{twVK::Shift, kPress, true}, {twVK::Shift, kRelease, true}},
       {"A.OnModifierKey(2,0)", "A.OnModifierKey(2,1)"},
       kA,
       1},
      {"an action other than press or release makes the state unknown; the release then acts on nothing",
       kDesktop,
       kA,
       {{twVK::Control, kPress, true}, {twVK::Control, 5, false}, {twVK::Control, kRelease, false}},
       {"A.OnModifierKey(1,0)"},
       kA,
       2},
      {"Alt on the desktop holds its navigation tool; a repeat pushes nothing",
       kDesktop,
       kA,
       {{twVK::Menu, kPress, true}, {twVK::Menu, kPress, false}, {twVK::Menu, kRelease, true}},
       {"A.Suspend", "AltCamera.Enter(0)", "AltCamera.Activate(-1)", "AltCamera.Exit(0)", "A.Resume"},
       kA,
       2},  // the pop forgets every modifier
      {"Alt with its navigation tool already the base tool: neither pushed nor popped",
       kDesktop,
       kAltCamera,
       {{twVK::Menu, kPress, true}, {twVK::Menu, kRelease, true}},
       {},
       kAltCamera,
       1},
      {"Alt in a CAD host reaches the tool as modifier 0",
       kCadHost,
       kA,
       {{twVK::Menu, kPress, true}, {twVK::Menu, kRelease, true}},
       {"A.OnModifierKey(0,0)", "A.OnModifierKey(0,1)"},
       kA,
       1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new manager per row, so no modifier is held or known when the script begins.
    Start(row.app_type);
    Select(row.base);
    for (const KeyStep& step : row.keys)
      EXPECT_EQ(Key(step.key, step.action), step.answer) << std::hex << step.key << " " << step.action;
    EXPECT_EQ(Take(), row.calls);
    EXPECT_EQ(manager_->GetCurrentToolID(), row.current);
    // Each script uses a single modifier key, so its first step is enough to tell which state to
    // check.
    const int modifier = row.keys.front().key == twVK::Menu      ? Alt
                         : row.keys.front().key == twVK::Control ? Ctrl
                                                                 : Shift;
    EXPECT_EQ(manager_->GetModifierKeyState(modifier), row.state);
    EXPECT_TRUE(AppLockIsFree());
  }
}

// The answer and the delivery are separate things here. Ctrl+S, the release of Ctrl+Z and a
// repeated Enter all answer true without calling the tool, whereas Space and Page Down answer
// false. Letters are folded unless Shift is held: 'A' is 65 and arrives as 97, or as 65 with
// Shift, while 0xBA arrives unchanged as 186.
TEST_F(ToolMgrInputTest, KeysBecomeCommandsCharactersOrTheManagersOwnActions)
{
  struct Row {
    const char* name;
    std::vector<KeyStep> keys;
    Journal calls;
  };
  const Row rows[] = {
      {"F24 and Delete are both command 14", {{twVK::F24, kPress, true}, {twVK::Delete, kRelease, true}},
       {"A.OnCommand(14,0)", "A.OnCommand(14,1)"}},
      {"function, editing and keypad keys",
       {{twVK::F1, kPress, true},
        {twVK::F12, kPress, true},
        {twVK::Tab, kPress, true},
        {twVK::Back, kPress, true},
        {twVK::End, kPress, true},
        {twVK::Numpad0 + 9, kPress, true},
        {twVK::Subtract, kPress, true}},
       {"A.OnCommand(0,0)", "A.OnCommand(11,0)", "A.OnCommand(12,0)", "A.OnCommand(17,0)", "A.OnCommand(23,0)",
        "A.OnCommand(35,0)", "A.OnCommand(39,0)"}},
      {"Space and Page Down answer false and reach no tool",
       {{twVK::Space, kPress, false}, {twVK::Next, kPress, false}, {twVK::Next, kRelease, false}}, {}},
      {"letters arrive lower-case; other keys unchanged",
       {{'A', kPress, true}, {'Z', kRelease, true}, {'S', kPress, true}, {'1', kPress, true}, {0xBA, kPress, true}},
       {"A.OnKey(97,0)", "A.OnKey(122,1)", "A.OnKey(115,0)", "A.OnKey(49,0)", "A.OnKey(186,0)"}},
      {"with Shift held letters stay upper-case",
       {{twVK::Shift, kPress, true}, {'A', kPress, true}, {'Z', kPress, true}},
       {"A.OnModifierKey(2,0)", "A.OnKey(65,0)", "A.OnKey(90,0)"}},
      {"Ctrl+Z undoes and redraws every view once, on the press",
       {{twVK::Control, kPress, true}, {'Z', kPress, true}, {'Z', kRelease, true}, {twVK::Control, kRelease, true}},
       {"A.OnModifierKey(1,0)", "A.Undo", "Display.Redraw(-2)", "A.OnModifierKey(1,1)"}},
      {"Ctrl+S does nothing", {{twVK::Control, kPress, true}, {'S', kPress, true}, {'S', kRelease, true}},
       {"A.OnModifierKey(1,0)"}},
      {"Enter is the middle button; a second press without release delivers nothing",
       {{twVK::Return, kPress, true}, {twVK::Return, kPress, true}, {twVK::Return, kRelease, true},
        {twVK::Return, kRelease, true}},
       {"A.OnMouseButton(1,0)", "A.OnMouseButton(1,1)"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Select(kA);  // forgets the modifiers an earlier row left held
    for (const KeyStep& step : row.keys)
      EXPECT_EQ(Key(step.key, step.action), step.answer) << std::hex << step.key << " " << step.action;
    EXPECT_EQ(Take(), row.calls);
    EXPECT_TRUE(AppLockIsFree());
  }

  // Enter acts where the pointer was last seen.
  Select(kA);
  // A key event carries no position, so the press below has to use the one remembered from this
  // motion.
  manager_->OnMouseMotion({12, 34});
  Key(twVK::Return, kPress);
  EXPECT_EQ(Tool(kA).last_button_pos.x, 12);
  EXPECT_EQ(Tool(kA).last_button_pos.y, 34);
  EXPECT_EQ(manager_->GetMouseButtonState(1), 0) << "held until Enter is released";
}

// The fit runs as camera task 0, with tool A suspended around both the task and the redraw. The
// operation code is checked twice, in the journal entry of the task and in the task's default
// record, where the manager leaves it.
TEST_F(ToolMgrInputTest, HomeFitsTheActiveViewOrWithShiftEveryView)
{
  // Makes view 1 the active one, so that Redraw(1) cannot be confused with the redraw of every
  // view.
  kernel_->display->SetActiveView(1);
  struct Row {
    const char* name;
    std::vector<KeyStep> keys;
    Journal calls;
    int op_code;  // of the camera task's default record afterwards
  };
  const Row rows[] = {
      {"Home: operation 15 and a redraw of the active view", {{twVK::Home, kPress, true}},
       {"A.Suspend", "CameraOp.Execute(15)", "Display.Redraw(1)", "A.Resume"}, 15},
      {"Shift+Home: operation 16 and a redraw of every view",
       {{twVK::Shift, kPress, true}, {twVK::Home, kPress, true}},
       {"A.OnModifierKey(2,0)", "A.Suspend", "CameraOp.Execute(16)", "Display.Redraw(-2)", "A.Resume"}, 16},
      {"the release does nothing", {{twVK::Home, kRelease, true}}, {}, 0},
  };
  auto* defaults = dynamic_cast<twTaskDataCameraOp*>(kernel_->GetTaskMgr()->GetDefaultTaskData(0));
  ASSERT_NE(defaults, nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Select(kA);
    // Reset in each row, so that the 0 expected after the release shows that the record was not
    // written. Select before it also lets go of the Shift held in the second row.
    defaults->opCode = 0;
    for (const KeyStep& step : row.keys)
      EXPECT_EQ(Key(step.key, step.action), step.answer);
    EXPECT_EQ(Take(), row.calls);
    EXPECT_EQ(defaults->opCode, row.op_code);
    EXPECT_TRUE(AppLockIsFree());
  }
}

// A view with an opposite changes its type first, then the camera is reset, and only then is the
// tool suspended for the fit request and the redraw. No camera task appears in the journal, unlike
// with Home.
TEST_F(ToolMgrInputTest, PageUpTurnsTheActiveViewToTheOppositeSideAndFitsIt)
{
  kernel_->display->SetActiveView(1);
  // Opposites form pairs of an even number and the next odd one, so 6 turns into 7 and 7 back into
  // 6. Type 9 has no partner and is only reset and fitted.
  const struct {
    int from;
    int to;  // -1: the type stays
  } rows[] = {{0, 1}, {1, 0}, {2, 3}, {3, 2}, {4, 5}, {5, 4}, {6, 7}, {7, 6}, {9, -1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.from);
    // Camera 1 belongs to the active view 1, so this sets the side from which the key has to turn.
    Camera(1).base_view_type = row.from;
    EXPECT_TRUE(Key(twVK::Prior, kPress));
    Journal expected = {"Camera1.ResetView", "A.Suspend", "Camera1.SetFitRequest(1)", "Display.Redraw(1)",
                        "A.Resume"};
    if (row.to >= 0)
      expected.insert(expected.begin(), "Camera1.SetViewType(" + std::to_string(row.to) + ")");
    EXPECT_EQ(Take(), expected);
    EXPECT_TRUE(Key(twVK::Prior, kRelease));
    EXPECT_EQ(Take(), Journal{}) << "the release does nothing";
  }

  // No view open: no camera to turn.
  kernel_->display->SetActiveView(-1);
  // Unlike the release above, which answers true and does nothing, a press without an active view
  // answers false.
  EXPECT_FALSE(Key(twVK::Prior, kPress));
  EXPECT_EQ(Take(), Journal{});
  EXPECT_TRUE(AppLockIsFree());
}

// Each row makes one operation of tool A fail and checks answer and message separately, as they do
// not go together: a failing OnDevice answers false in silence, while a failing OnKey is reported
// and still answers true. The 12288 in the messages is tool A's ID 0x3000 in decimal.
TEST_F(ToolMgrInputTest, FailingToolCallsAreReportedAndAnsweredFalse)
{
  // Needed by the row with the failing Suspend, as without the flag the desktop would not push a
  // navigation tool at all.
  kernel_->SetBooleanFlag(kRightButtonNavigationFlag, true, false);
  struct Row {
    const char* name;
    const char* failing;  // operation of tool A
    std::function<bool(twToolMgrImpl&)> event;
    bool answer;
    // Ends before the source line number, so the test does not depend on where in the manager the
    // message is raised.
    std::string printed;  // its start
  };
  const Row rows[] = {
      {"button", "OnMouseButton", [](twToolMgrImpl& m) { return m.OnMouseButton(0, kPress, {1, 1}); }, false,
       "ToolMgr 12288 OnMouseButton failes twToolMgrMouseImpl, line "},
      {"motion: the short form", "OnMouseMotion", [](twToolMgrImpl& m) { return m.OnMouseMotion({1, 1}); }, false,
       "ToolMgr 12288 OnMouseMotion failed\n"},
      {"3D drag", "On3DMouseDrag", [](twToolMgrImpl& m) { return m.On3DMouseDrag({1, 1, 1}); }, false,
       "ToolMgr 12288 On3DMouseDrag failes twToolMgr3DMouseImpl, line "},
      {"device: not reported", "OnDevice", [](twToolMgrImpl& m) { return m.OnDevice(1, 2, 3); }, false, ""},
      {"the push of the navigation tool: reported, the press still served", "Suspend",
       [](twToolMgrImpl& m) { return m.OnMouseButton(2, kPress, {1, 1}); }, true,
       "ToolMgr failes (push camera) twToolMgrMouseImpl, line "},
      {"a modifier", "OnModifierKey", [](twToolMgrImpl& m) { return m.OnKey(twVK::Control, kPress); }, false,
       "ToolMgr 12288 OnKey failes twToolMgrKeyImpl, line "},
      {"a command", "OnCommand", [](twToolMgrImpl& m) { return m.OnKey(twVK::Insert, kPress); }, false,
       "ToolMgr failes twToolMgrKeyImpl, line "},
      {"a letter: reported, still answered true", "OnKey", [](twToolMgrImpl& m) { return m.OnKey('Q', kPress); },
       true, "ToolMgr failes twToolMgrKeyImpl, line "},
      {"another key: reported with the tool, still answered true", "OnKey",
       [](twToolMgrImpl& m) { return m.OnKey('7', kPress); }, true,
       "ToolMgr 12288 OnKey failes twToolMgrKeyImpl, line "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Select(kA);
    Tool(kA).failing = {row.failing};
    // Starts as the opposite of the expected answer, so a row whose event was never run cannot
    // pass.
    bool answer = !row.answer;
    const std::string printed = Printed([&] { answer = row.event(*manager_); });
    // Cleared before the next row, whose Select would otherwise work on a tool that still fails,
    // for instance in Suspend.
    Tool(kA).failing.clear();
    EXPECT_EQ(answer, row.answer);
    // A row without a message demands no output at all. It needs its own branch, since searching
    // for an empty text succeeds in any output.
    if (row.printed.empty())
      EXPECT_EQ(printed, "");
    else
      // Debug builds echo the typed key first.
      EXPECT_NE(printed.find(row.printed), std::string::npos) << printed;
    EXPECT_TRUE(AppLockIsFree());
  }
}

}  // namespace
