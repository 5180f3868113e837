// The tool manager.  The stack's top is the current tool; every path that
// changes the stack first waits until no background task runs, because a
// tool's Exit and Enter touch the data a worker may be using.  Finished
// background runs are queued by PostEvent (the task manager's timer work)
// and handed to whichever tool is current, one per Update and only while
// no worker runs: the requester may have been replaced meanwhile, and the
// current tool releases the record either way.

#include "twToolMgrImpl.h"

#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twPluginLoader.h"
#include "twPluginMaps.h"
#include "twShader.h"
#include "twStringConv.h"
#include "twTaskData.h"
#include "twTaskDataBackupField.h"
#include "twTaskDataCameraOp.h"
#include "twTaskMgr.h"
#include "twTaskTreeUpdate.h"
#include "twTool.h"
#include "twToolNull.h"
#include "twVirtualKeys.h"
#include "twWidget.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr int kIdleToolId = 0;
constexpr int kCadHost = 100;
// The application's timer argument that services the other managers but not
// this one: the manager ticks the kernel with it while it waits for a
// worker, and must not be re-entered from inside its own wait.
constexpr int kTimerWithoutToolMgr = -1951;
// Task of the undo backup, and shader of the screen-message overlay.
constexpr int kBackupTaskId = 1;
constexpr int kOverlayShaderId = 3;

// The source named in the failure reports.
constexpr const char* kSource = __FILE_NAME__;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The id printed for a failing tool; its own GetID may be what fails.
int IdOf(twTool* tool)
{
  try {
    return tool->GetID();
  } catch (...) {
    return -1;
  }
}

void PrintFailed(int line) { std::printf("ToolMgr failes %s, line %d\n", kSource, line); }

void PrintToolFailed(twTool* tool, const char* operation, int line)
{
  std::printf("ToolMgr %d %s failes %s, line %d\n", IdOf(tool), operation, kSource, line);
}

// The kernel's key vocabulary: the modifier keys by index, and the
// function, editing and keypad keys as tool commands.
std::map<int, int> ModifierKeyTable()
{
  return {{twVK::Menu, twModifierKey::Alt},
          {twVK::Control, twModifierKey::Ctrl},
          {twVK::Shift, twModifierKey::Shift},
          {twVK::Escape, twModifierKey::Esc}};
}

std::map<int, int> CommandKeyTable()
{
  namespace cmd = twToolCommand;
  std::map<int, int> table = {
      {twVK::Tab, cmd::Tab},
      {twVK::Insert, cmd::Insert},
      {twVK::Delete, cmd::Delete},
      {twVK::F24, cmd::Delete},  // a second Delete
      {twVK::Return, cmd::Enter},
      {twVK::Space, cmd::Space},
      {twVK::Back, cmd::Backspace},
      {twVK::Up, cmd::Up},
      {twVK::Down, cmd::Down},
      {twVK::Left, cmd::Left},
      {twVK::Right, cmd::Right},
      {twVK::Home, cmd::Home},
      {twVK::End, cmd::End},
      {twVK::Prior, cmd::PageUp},
      {twVK::Next, cmd::PageDown},
      {twVK::Multiply, cmd::NumpadMultiply},
      {twVK::Divide, cmd::NumpadDivide},
      {twVK::Add, cmd::NumpadAdd},
      {twVK::Subtract, cmd::NumpadSubtract},
  };
  for (int i = 0; i < 12; ++i)
    table[twVK::F1 + i] = cmd::F1 + i;
  for (int i = 0; i < 10; ++i)
    table[twVK::Numpad0 + i] = cmd::Numpad0 + i;
  return table;
}

// Holds the application lock for a scope, so that an early answer or a
// failing tool never leaves it held.  `wait`: LockBlock, else the 1 ms try.
class AppLock {
public:
  AppLock(twApp* app, bool wait) : app_(app), held_(wait ? app->LockBlock() : app->LockNoBlock()) {}
  ~AppLock()
  {
    if (held_)
      app_->Unlock();
  }
  AppLock(const AppLock&) = delete;
  AppLock& operator=(const AppLock&) = delete;
  bool Held() const { return held_; }

private:
  twApp* app_;
  bool held_;
};

// Tools and widgets: the first module that offers an id keeps it, and a
// later module's object under a taken id is left untouched (not even told
// its id).
template <class Object>
void RegisterFirstOffers(twApp* app, const std::map<int, Object*>& offered, std::map<int, Object*>& registry)
{
  for (const auto& [id, object] : offered) {
    if (!object || registry.count(id))
      continue;
    try {
      object->SetApp(app);
      object->SetID(id);
    } catch (...) {
      continue;
    }
    registry[id] = object;
  }
}

}  // namespace

twToolMgrImpl::twToolMgrImpl(twApp* app, const std::wstring& pluginFolder)
    : twToolMgrImpl(app, pluginFolder, std::make_unique<twToolNull>())
{
}

twToolMgrImpl::twToolMgrImpl(twApp* app, const std::wstring& pluginFolder, std::unique_ptr<twTool> idleTool)
    : app_(app), idle_tool_(std::move(idleTool))
{
  // Registered before any module is asked, so no module can take id 0.
  idle_tool_->SetApp(app_);
  idle_tool_->SetID(kIdleToolId);
  tools_[kIdleToolId] = idle_tool_.get();
  if (!pluginFolder.empty())
    ScanModules(pluginFolder + L"/Plugins");
  modifier_keys_ = ModifierKeyTable();
  command_keys_ = CommandKeyTable();
  Clear();
}

twToolMgrImpl::~twToolMgrImpl()
{
  if (backup_record_) {
    try {
      backup_record_->Release();
    } catch (...) {
    }
  }
}

void twToolMgrImpl::ScanModules(const std::wstring& folder)
{
  std::printf("ToolMgr search: %s/tw*.so\n", twWideToUtf8(folder).c_str());
  // One pass: each module is asked for its tools, then for its widgets.
  for (const std::wstring& path : twListPlugins(folder)) {
    const std::string shown = twWideToUtf8(path);
    const auto* tools = twLoadPluginEntry<twToolMap>(path, "GetToolMap");
    if (tools && !tools->empty()) {
      std::printf("Get Tool: %s\n", shown.c_str());
      owned_tools_.AdoptAll(*tools);
      RegisterTools(*tools);
    }
    const auto* widgets = twLoadPluginEntry<twWidgetMap>(path, "GetWidgetMap");
    if (widgets && !widgets->empty()) {
      std::printf("Get Widget: %s\n", shown.c_str());
      owned_widgets_.AdoptAll(*widgets);
      RegisterWidgets(*widgets);
    }
  }
}

void twToolMgrImpl::RegisterTools(const std::map<int, twTool*>& offered) { RegisterFirstOffers(app_, offered, tools_); }

void twToolMgrImpl::RegisterWidgets(const std::map<int, twWidget*>& offered)
{
  RegisterFirstOffers(app_, offered, widgets_);
}

twWidget* twToolMgrImpl::GetWidget(int widgetId)
{
  const auto it = widgets_.find(widgetId);
  return it == widgets_.end() ? nullptr : it->second;
}

void twToolMgrImpl::Start(int)
{
  if (backup_record_)
    return;
  twTaskMgr* tasks = app_->GetTaskMgr();
  if (!tasks)
    return;
  backup_record_ = tasks->CreateTaskData(kBackupTaskId);
  if (backup_record_)
    backup_record_->AddRef();
}

bool twToolMgrImpl::HasPendingWork() { return has_pending_work_; }

void twToolMgrImpl::Clear()
{
  // A new document keeps the tool the user is working with; only the empty
  // stack of the constructor gets the idle tool.
  if (tool_stack_.empty())
    SetTool(kIdleToolId, false, 1);
  saved_states_.clear();
  has_pending_work_ = true;
  held_backup_mode_ = tool_backup_mode_ = -1;
}

twTool* twToolMgrImpl::GetCurrentTool() { return tool_stack_.empty() ? nullptr : tool_stack_.back(); }

int twToolMgrImpl::GetCurrentToolID()
{
  twTool* current = GetCurrentTool();
  if (!current)
    return -1;
  // A tool registered under several ids answers the smallest.
  for (const auto& [id, tool] : tools_)
    if (tool == current)
      return id;
  return -1;
}

void twToolMgrImpl::WaitWhileBusy(int step_ms)
{
  try {
    while (app_->IsBusy()) {
      Sleep(step_ms);
      app_->OnTimer(kTimerWithoutToolMgr);
    }
  } catch (...) {
  }
}

void twToolMgrImpl::ResetInputState()
{
  // A button or modifier held for the old tool must not count for the next.
  mouse_buttons_ = 0;
  ResetModifierKeyStates();
}

// A failure of the tool below (its backup mode or Suspend) leaves the stack
// unchanged and goes to the caller, which reports it in its own words.
bool twToolMgrImpl::PushTool(int toolId, int prevGroup)
{
  WaitWhileBusy(10);
  AppLock lock(app_, true);
  bool suspended = false;
  int prev_mode = -1;
  if (!tool_stack_.empty()) {
    if (toolId == GetCurrentToolID())
      return false;
    twTool* below = tool_stack_.back();
    prev_mode = below->GetBackupMode();
    below->Suspend();
    suspended = true;
  }

  const auto found = tools_.find(toolId);
  if (found == tools_.end()) {
    // Nothing was chosen, so the idle tool is neither entered nor activated.
    tool_stack_.push_back(tools_.at(kIdleToolId));
    return true;
  }
  twTool* tool = found->second;
  tool_stack_.push_back(tool);
  try {
    tool->Enter(prevGroup != 0 && tool->GetToolGroup() == prevGroup);
    if (suspended) {
      tool->Activate(prev_mode);
    } else {
      // A base tool: its edits are backed up from here on, unless the
      // backup held already covers its kind of data.
      tool_backup_mode_ = tool->GetBackupMode();
      if (tool_backup_mode_ != -1 && tool_backup_mode_ != held_backup_mode_) {
        EndBackup(held_backup_mode_);
        BeginBackup();
      }
      tool->Activate(held_backup_mode_);
    }
  } catch (...) {
    // The tool is on the stack; a failure while it sets itself up is its own.
  }
  return true;
}

bool twToolMgrImpl::PopTool(int nextGroup)
{
  if (tool_stack_.empty())
    return false;
  WaitWhileBusy(10);
  AppLock lock(app_, true);
  twTool* top = tool_stack_.back();
  try {
    // The tool's accepted edits are committed before it goes.
    const int mode = top->GetBackupMode();
    if (mode != -1) {
      held_backup_mode_ = mode;
      CommitBackup();
    }
    top->Exit(nextGroup != 0 && top->GetToolGroup() == nextGroup);
  } catch (...) {
    std::printf("ToolMgr tool %x (exit) failes %s, line %d\n", static_cast<unsigned>(IdOf(top)), kSource, __LINE__);
  }
  tool_stack_.pop_back();
  ResetInputState();
  if (twTool* now = GetCurrentTool()) {
    try {
      now->Resume();
    } catch (...) {
      std::printf("ToolMgr PopTool (resume) failes %s, line %d\n", kSource, __LINE__);
    }
  }
  return true;
}

bool twToolMgrImpl::SetTool(int toolId, bool force, int)
{
  try {
    if (twTaskMgr* tasks = app_->GetTaskMgr())
      tasks->AbortCurrentTask();
  } catch (...) {
  }
  // Polled as the other waits are: in steps of seconds the user waited up
  // to that long after the aborted task had ended, with the window dead.
  WaitWhileBusy(10);
  ResetInputState();
  if (!force && toolId == GetCurrentToolID())
    return false;

  // Enter and Exit learn that the two tools share a group only when both
  // report the same non-zero group.
  const auto group_of = [](twTool* tool) {
    try {
      return tool ? tool->GetToolGroup() : 0;
    } catch (...) {
      PrintFailed(__LINE__);
      return 0;
    }
  };
  const int old_group = group_of(GetCurrentTool());
  const auto found = tools_.find(toolId);
  const int new_group = found == tools_.end() ? 0 : group_of(found->second);

  try {
    while (!tool_stack_.empty())
      PopTool(new_group);
  } catch (...) {
  }
  app_->EndProgress();
  try {
    return PushTool(toolId, old_group);
  } catch (...) {
    return false;
  }
}

void twToolMgrImpl::PushFileLoadingTool()
{
  ResetInputState();
  bool pushed = false;
  try {
    if (twTool* tool = GetCurrentTool())
      tool->OnFileLoading();
    pushed = PushTool(kIdleToolId, 0);
  } catch (...) {
    std::printf("Push tool (File loading) failed %s, line %d\n", kSource, __LINE__);
  }
  loading_pushes_.push_back(pushed);
}

void twToolMgrImpl::PopFileLoadingTool()
{
  // The push is refused when the idle tool is already current (or fails);
  // popping anyway would take the base tool and leave no tool at all.
  bool pushed = false;
  if (!loading_pushes_.empty()) {
    pushed = loading_pushes_.back();
    loading_pushes_.pop_back();
  }
  try {
    // Loaded data belongs to the new backup.
    if (tool_backup_mode_ != -1)
      BeginBackup();
    if (pushed)
      PopTool(0);
    if (twTool* tool = GetCurrentTool())
      tool->OnFileLoaded();
  } catch (...) {
    std::printf("Push tool (File loading) failed %s, line %d\n", kSource, __LINE__);
  }
}

int twToolMgrImpl::SaveState(int stateId)
{
  saved_states_[stateId] = GetCurrentToolID();
  return stateId;
}

void twToolMgrImpl::SetState(int stateId)
{
  const auto it = saved_states_.find(stateId);
  if (it != saved_states_.end())
    SetTool(it->second, false, 1);
}

void twToolMgrImpl::DeleteState(int stateId) { saved_states_.erase(stateId); }

bool twToolMgrImpl::OnTaskRequest(int taskId, twTaskData* data, bool wait)
{
  AppLock lock(app_, true);
  if (!lock.Held())
    return false;
  // Waiting with the lock held keeps every other caller away from the tool
  // until the request has been handed over.
  while (app_->IsBusy())
    Sleep(10);
  // A tree edit changes objects too: it waits like every request, so that
  // it never races a background task.
  bool answer = HandleTreeUpdate(taskId, data);
  if (twTool* tool = GetCurrentTool()) {
    try {
      answer = tool->OnTaskRequest(taskId, data, wait);
    } catch (...) {
      PrintToolFailed(tool, "OnTaskRequest", __LINE__);
    }
  }
  EndInputEvent();
  return answer;
}

bool twToolMgrImpl::HandleTreeUpdate(int taskId, twTaskData* data)
{
  if (taskId != twTaskTreeUpdate::kTaskId)
    return true;
  try {
    return twTaskTreeUpdate::ApplyEdit(app_, data);
  } catch (...) {
    PrintToolFailed(GetCurrentTool(), "OnTaskRequest", __LINE__);
    return true;
  }
}

bool twToolMgrImpl::PostEvent(int taskId, twTaskData* data, int runState)
{
  // The queue is read by Update under the same lock; the timer thread that
  // posts must not give up, or the requester would never get its record back.
  for (;;) {
    AppLock lock(app_, false);
    if (lock.Held()) {
      if (data) {
        data->taskId = taskId;
        data->status = runState;
        finished_tasks_.push_back(data);
      }
      return true;
    }
    Sleep(10);
  }
}

bool twToolMgrImpl::Update()
{
  // A timer tick never waits: the next tick comes soon enough.
  AppLock lock(app_, false);
  if (!lock.Held())
    return false;
  twTool* tool = GetCurrentTool();
  if (!tool)
    return false;
  try {
    // A finished run is handed over only while no worker holds the busy
    // lock: the next run may already have started, and a tool's end-of-run
    // steps (packing meshes, deleting empty ones, dropping textures) would
    // walk the very meshes it is changing.  The notice stays at the head of
    // the queue for a later tick, so the order holds; meanwhile the tool
    // keeps its periodic turn, which is how it follows a running task.
    // Nothing starts a worker between this test and the hand-over: workers
    // are started from the thread that drives the kernel, which is inside
    // this tick, unless the tool starts one from its own handler.
    if (finished_tasks_.empty() || app_->IsBusy()) {
      tool->OnUpdate();
    } else {
      // Taken off the queue first: the tool may run tasks whose waits
      // update this manager again.
      twTaskData* done = finished_tasks_.front();
      finished_tasks_.pop_front();
      tool->OnTaskDone(done->taskId, done, done->status);
      app_->EndProgress();
    }
    return true;
  } catch (...) {
    PrintFailed(__LINE__);
    return false;
  }
}

template <class Call>
bool twToolMgrImpl::AskCurrent(int line, Call&& call)
{
  twTool* tool = GetCurrentTool();
  if (!tool)
    return false;
  try {
    return call(*tool);
  } catch (...) {
    PrintFailed(line);
    return false;
  }
}

bool twToolMgrImpl::SyncWidget()
{
  AppLock lock(app_, true);
  return lock.Held() && AskCurrent(__LINE__, [](twTool& tool) { return tool.SyncWidget(); });
}

bool twToolMgrImpl::BeforeFlagChange(int flagKind, int flagId)
{
  AppLock lock(app_, true);
  return lock.Held() && AskCurrent(__LINE__, [=](twTool& tool) { return tool.BeforeFlagChange(flagKind, flagId); });
}

bool twToolMgrImpl::AfterFlagChange(int flagKind, int flagId)
{
  AppLock lock(app_, true);
  return lock.Held() && AskCurrent(__LINE__, [=](twTool& tool) { return tool.AfterFlagChange(flagKind, flagId); });
}

void twToolMgrImpl::OnViewChanged()
{
  AskCurrent(__LINE__, [](twTool& tool) {
    tool.OnViewChanged();
    return true;
  });
}

bool twToolMgrImpl::BeginSave()
{
  return AskCurrent(__LINE__, [](twTool& tool) {
    tool.BeginSave();
    return true;
  });
}

bool twToolMgrImpl::EndSave()
{
  return AskCurrent(__LINE__, [](twTool& tool) {
    tool.EndSave();
    return true;
  });
}

bool twToolMgrImpl::EndInputEvent()
{
  // A CAD host repaints its window only on its own schedule: the
  // screen-message overlay is drawn at once so that the user sees it.
  if (app_->GetAppType() != kCadHost)
    return true;
  twDisplayMgr* display = app_->GetDisplayMgr();
  twShader* overlay = display ? display->GetShader(kOverlayShaderId) : nullptr;
  if (overlay) {
    try {
      overlay->Draw(nullptr, 0);
    } catch (...) {
    }
  }
  return true;
}

// Input.  Every event reaches the current tool under the application lock:
// buttons and 3D buttons wait for it, the frequent events (drag, motion,
// wheel, leave, device) and keys only try it for 1 ms, so that they never
// block the host's thread.  While a background task runs, events are
// dropped, so that no tool acts on data the worker is changing.
namespace {

constexpr int kPress = 0;
constexpr int kRelease = 1;
constexpr int kDoubleClick = 2;
constexpr int kMiddleButton = 1;
constexpr int kRightButton = 2;

// Navigation tools of the camera module, held on the stack while their key
// or button is down: the right button's on the desktop (only while the
// boolean flag asks for it), the CAD host's, and the one Alt holds.
constexpr int kRightButtonCamera = 0x100f;
constexpr int kHostCamera = 0x1003;
constexpr int kAltCamera = 0x1001;
constexpr int kRightButtonNavigationFlag = 0x10003;

// Camera task: its operations that fit the active view or every view.
constexpr int kCameraTaskId = 0;
constexpr int kFitActiveView = 15;
constexpr int kFitAllViews = 16;

// Modifier states: 0 held, 1 released, 2 unknown; index 4 is no modifier.
constexpr int kHeld = 0;
constexpr int kReleased = 1;
constexpr int kUnknown = 2;
constexpr int kNoModifier = 4;

// Input failure reports name the handler family rather than this file, so
// that a log tells pointer, 3D-mouse and key failures apart.
constexpr const char* kMouseSource = "twToolMgrMouseImpl";
constexpr const char* k3DMouseSource = "twToolMgr3DMouseImpl";
constexpr const char* kKeySource = "twToolMgrKeyImpl";

void PrintFailedIn(const char* source, int line) { std::printf("ToolMgr failes %s, line %d\n", source, line); }

int IdOrNone(twTool* tool) { return tool ? IdOf(tool) : -1; }

}  // namespace

template <class Call>
bool twToolMgrImpl::ForwardInput(bool wait, BusyTest busyTest, const InputFailure& failure, Call&& call)
{
  if (busyTest == BusyTest::BeforeLock && app_->IsBusy())
    return false;
  AppLock lock(app_, wait);
  if (!lock.Held())
    return false;
  bool answer = false;
  twTool* tool = GetCurrentTool();
  if (tool && (busyTest == BusyTest::BeforeLock || !app_->IsBusy())) {
    try {
      call(*tool);
      answer = true;
    } catch (...) {
      if (failure.operation && failure.source)
        std::printf("ToolMgr %d %s failes %s, line %d\n", IdOf(tool), failure.operation, failure.source,
                    failure.line);
      else if (failure.operation)
        std::printf("ToolMgr %d %s failed\n", IdOf(tool), failure.operation);
    }
  }
  EndInputEvent();
  return answer;
}

bool twToolMgrImpl::PushNavigationTool(int toolId, const char* source)
{
  bool pushed = false;
  try {
    pushed = PushTool(toolId, 0);
  } catch (...) {
  }
  if (!pushed)
    std::printf("ToolMgr failes (push camera) %s, line %d\n", source, __LINE__);
  return pushed;
}

bool twToolMgrImpl::PopNavigationTool(const char* source)
{
  bool popped = false;
  try {
    popped = PopTool(0);
  } catch (...) {
  }
  if (!popped)
    std::printf("ToolMgr failes (pop camera) %s, line %d\n", source, __LINE__);
  return popped;
}

bool twToolMgrImpl::OnMouseButton(int button, int action, twVec2f pos)
{
  return app_->GetAppType() == kCadHost ? OnMouseButtonHost(button, action, pos)
                                        : OnMouseButtonDesktop(button, action, pos);
}

bool twToolMgrImpl::OnMouseButtonDesktop(int button, int action, twVec2f pos)
{
  return DispatchMouseButton(false, button, action, pos);
}

bool twToolMgrImpl::OnMouseButtonHost(int button, int action, twVec2f pos)
{
  return DispatchMouseButton(true, button, action, pos);
}

// The navigation tool of the right button gets the press and the release
// itself; the tool below stays suspended in between.
bool twToolMgrImpl::DispatchMouseButton(bool cadHost, int button, int action, twVec2f pos)
{
  AppLock lock(app_, true);
  if (!lock.Held())
    return false;
  // A press dropped here leaves its bit clear, so that its release is
  // dropped as well.
  if (app_->IsBusy())
    return false;

  const auto handle = [&] {
    if (!GetCurrentTool() || button < 0 || button > 2)
      return false;
    const int bit = 1 << button;
    if (action == kPress || action == kDoubleClick) {
      // A second press without a release between is a repeat of the host's.
      if (mouse_buttons_ & bit)
        return false;
      mouse_buttons_ |= bit;
    } else if (action == kRelease) {
      if (!(mouse_buttons_ & bit))
        return false;
      mouse_buttons_ &= ~bit;
    } else {
      return false;
    }

    const bool right = button == kRightButton;
    if (right && action == kPress) {
      const int current = GetCurrentToolID();
      if (cadHost ? current != kHostCamera
                  : current != kAltCamera && app_->GetBooleanFlag(kRightButtonNavigationFlag))
        PushNavigationTool(cadHost ? kHostCamera : kRightButtonCamera, kMouseSource);
    }

    bool answer = true;
    last_mouse_pos_ = pos;
    twTool* tool = GetCurrentTool();
    try {
      tool->OnMouseButton(button, action, pos);
    } catch (...) {
      std::printf("ToolMgr %d OnMouseButton failes %s, line %d\n", IdOf(tool), kMouseSource, __LINE__);
      answer = false;
    }

    if (right && action == kRelease && tool_stack_.size() > 1) {
      const int current = GetCurrentToolID();
      if (cadHost ? current == kHostCamera
                  : current == kRightButtonCamera && app_->GetBooleanFlag(kRightButtonNavigationFlag))
        answer = PopNavigationTool(kMouseSource) && answer;
    }
    return answer;
  };
  const bool answer = handle();
  EndInputEvent();
  return answer;
}

bool twToolMgrImpl::OnMouseDrag(twVec2f pos)
{
  // A drag with no button held is stale; it is not worth the lock.
  if (mouse_buttons_ == 0)
    return false;
  return ForwardInput(false, BusyTest::BeforeLock, {"OnMouseDrag", kMouseSource, __LINE__}, [&](twTool& tool) {
    last_mouse_pos_ = pos;
    tool.OnMouseDrag(pos);
  });
}

bool twToolMgrImpl::OnMouseMotion(twVec2f pos)
{
  if (app_->IsBusy())
    return false;
  // Motion without a drag means the host sees every button up: a release
  // was lost (outside the view, say), and the record is put right instead
  // of passing the event on.
  if (mouse_buttons_ != 0) {
    mouse_buttons_ = 0;
    return false;
  }
  return ForwardInput(false, BusyTest::BeforeLock, {"OnMouseMotion", nullptr, __LINE__}, [&](twTool& tool) {
    last_mouse_pos_ = pos;
    tool.OnMouseMotion(pos);
  });
}

bool twToolMgrImpl::OnMouseWheel(int delta)
{
  // A wheel event has no position of its own: the tool zooms about the
  // pointer's last known place.
  return ForwardInput(false, BusyTest::AfterLock, {"OnMouseWheel", kMouseSource, __LINE__},
                      [&](twTool& tool) { tool.OnMouseWheel(delta, last_mouse_pos_); });
}

bool twToolMgrImpl::OnMouseLeave()
{
  return ForwardInput(false, BusyTest::BeforeLock, {"OnMouseLeave", kMouseSource, __LINE__},
                      [](twTool& tool) { tool.OnMouseLeave(); });
}

bool twToolMgrImpl::On3DMouseButton(int button, int action, twVec3f pos)
{
  return ForwardInput(true, BusyTest::AfterLock, {"On3DMouseButton", k3DMouseSource, __LINE__}, [&](twTool& tool) {
    last_3d_pos_ = pos;
    tool.On3DMouseButton(button, action, pos);
  });
}

bool twToolMgrImpl::On3DMouseDrag(twVec3f pos)
{
  return ForwardInput(false, BusyTest::BeforeLock, {"On3DMouseDrag", k3DMouseSource, __LINE__}, [&](twTool& tool) {
    last_3d_pos_ = pos;
    tool.On3DMouseDrag(pos);
  });
}

bool twToolMgrImpl::On3DMouseMotion(twVec3f pos)
{
  return ForwardInput(false, BusyTest::BeforeLock, {"On3DMouseMotion", nullptr, __LINE__}, [&](twTool& tool) {
    last_3d_pos_ = pos;
    tool.On3DMouseMotion(pos);
  });
}

bool twToolMgrImpl::OnDevice(int a, int b, int c)
{
  return ForwardInput(false, BusyTest::AfterLock, {nullptr, nullptr, __LINE__},
                      [=](twTool& tool) { tool.OnDevice(a, b, c); });
}

bool twToolMgrImpl::OnKey(int key, int action)
{
  return app_->GetAppType() == kCadHost ? OnKeyHost(key, action) : OnKeyDesktop(key, action);
}

bool twToolMgrImpl::OnKeyDesktop(int key, int action) { return DispatchKey(false, key, action); }

bool twToolMgrImpl::OnKeyHost(int key, int action) { return DispatchKey(true, key, action); }

// Each modifier is a small state machine (held, released, unknown) that
// acts on a press only when not held and on a release only when held, so
// that key repeat gives one notice per stroke.
bool twToolMgrImpl::DispatchKey(bool cadHost, int key, int action)
{
  AppLock lock(app_, false);
  if (!lock.Held())
    return false;
  const auto modifier_it = modifier_keys_.find(key);
  const int modifier = modifier_it == modifier_keys_.end() ? kNoModifier : modifier_it->second;
  // Esc must reach a running task although a busy kernel drops every other
  // key; the press and the release each ask for the abort.
  if (modifier == twModifierKey::Esc) {
    try {
      if (twTaskMgr* tasks = app_->GetTaskMgr())
        tasks->AbortCurrentTask();
    } catch (...) {
      std::printf("ToolMgr OnKey failes %s, line %d\n", kKeySource, __LINE__);
      return false;
    }
  }
  if (app_->IsBusy()) {
    // The tool hears nothing, but a modifier let go now is not held any
    // more: kept held, it would turn the next Delete into Ctrl+Delete or
    // the next Z into an undo long after the user released it.
    if (modifier != kNoModifier && action == kRelease && modifier_states_[modifier] == kHeld)
      modifier_states_[modifier] = kReleased;
    EndInputEvent();
    return false;
  }

  const auto handle = [&] {
    if (modifier != kNoModifier) {
      int& state = modifier_states_[modifier];
      const bool pressed = action == kPress && state != kHeld;
      const bool released = action == kRelease && state == kHeld;
      if (action != kPress && action != kRelease)
        state = kUnknown;
      if (!pressed && !released)
        return false;
      state = pressed ? kHeld : kReleased;
      if (!cadHost && modifier == twModifierKey::Alt)
        return PushPopCamera(action);
      return SendModifierKey(modifier, action);
    }

    const auto command_it = command_keys_.find(key);
    if (command_it == command_keys_.end())
      return PlainKey(cadHost, key, action);
    switch (command_it->second) {
      case twToolCommand::Enter:
        return EmulateMiddleButton(action);
      case twToolCommand::Space:
      case twToolCommand::PageDown:
        // Reserved: no tool is told of them, and the host learns that they
        // were not served.
        return false;
      case twToolCommand::Home:
        return FitViewCommand(action);
      case twToolCommand::PageUp:
        return FlipViewCommand(action);
      default:
        return SendCommand(command_it->second, action);
    }
  };
  // One end of event per key: the helpers above leave it to this frame.
  const bool answer = handle();
  EndInputEvent();
  return answer;
}

bool twToolMgrImpl::SendModifierKey(int modifier, int action)
{
  twTool* tool = GetCurrentTool();
  if (!tool)
    return true;
  try {
    tool->OnModifierKey(modifier, action);
    return true;
  } catch (...) {
    std::printf("ToolMgr %d OnKey failes %s, line %d\n", IdOf(tool), kKeySource, __LINE__);
    return false;
  }
}

bool twToolMgrImpl::SendCommand(int command, int action)
{
  twTool* tool = GetCurrentTool();
  if (!tool)
    return true;
  try {
    tool->OnCommand(command, action);
    return true;
  } catch (...) {
    PrintFailedIn(kKeySource, __LINE__);
    return false;
  }
}

// Alt holds the navigation tool on the desktop while it is down.
bool twToolMgrImpl::PushPopCamera(int action)
{
  const int current = GetCurrentToolID();
  if (action == kPress)
    return current == kAltCamera || PushNavigationTool(kAltCamera, kKeySource);
  if (tool_stack_.size() > 1 && current == kAltCamera)
    return PopNavigationTool(kKeySource);
  return true;
}

// Home: the camera task fits the active view, with Shift every view.  The
// tool is suspended meanwhile, as it would be under a navigation tool.
bool twToolMgrImpl::FitViewCommand(int action)
{
  if (action != kPress)
    return true;
  twTool* tool = GetCurrentTool();
  try {
    if (tool)
      tool->Suspend();
  } catch (...) {
    PrintFailed(__LINE__);
  }
  twTaskMgr* tasks = app_->GetTaskMgr();
  // Without the camera module there is no camera task and nothing to fit.
  auto* record = tasks ? dynamic_cast<twTaskDataCameraOp*>(tasks->GetDefaultTaskData(kCameraTaskId)) : nullptr;
  if (record) {
    const bool every_view = modifier_states_[twModifierKey::Shift] == kHeld;
    try {
      record->opCode = every_view ? kFitAllViews : kFitActiveView;
      tasks->RunTask(kCameraTaskId, record);
      if (twDisplayMgr* display = app_->GetDisplayMgr())
        display->Redraw(every_view ? twRedrawView::kAllQueued : display->GetActiveView());
    } catch (...) {
      if (every_view)
        std::printf("ToolMgr %d failes %s, line %d\n", IdOrNone(tool), kSource, __LINE__);
      else
        PrintFailed(__LINE__);
    }
  }
  try {
    if (tool)
      tool->Resume();
  } catch (...) {
    PrintFailed(__LINE__);
  }
  return true;
}

// Page Up: the active view turns to the opposite side (perspective and
// orthographic count as opposites) and is fitted again.
bool twToolMgrImpl::FlipViewCommand(int action)
{
  if (action != kPress)
    return true;
  twDisplayMgr* display = app_->GetDisplayMgr();
  twCamera* camera = display ? display->GetActiveCamera() : nullptr;
  // No view is open: there is nothing to turn, and the key is not served.
  if (!camera)
    return false;
  const int view = display->GetActiveView();
  twTool* tool = GetCurrentTool();
  try {
    // Types come in pairs 0-1, 2-3, 4-5, 6-7; any other type stays.
    const int type = camera->GetBaseViewType();
    if (type >= 0 && type <= 7)
      camera->SetViewType(type ^ 1);
    camera->Update();
    if (tool) {
      tool->Suspend();
      if (twCamera* shown = display->GetCamera(view))
        shown->SetFitRequest(true);
      display->Redraw(view);
      tool->Resume();
    }
  } catch (...) {
    std::printf("ToolMgr %d OnKey failes %s, line %d\n", IdOrNone(tool), kSource, __LINE__);
    return false;
  }
  return true;
}

// Enter: the middle button at the pointer's last place, for a pointer that
// has none.
bool twToolMgrImpl::EmulateMiddleButton(int action)
{
  const int bit = 1 << kMiddleButton;
  const bool held = GetMouseButtonState(kMiddleButton) == 0;
  if (action == kPress && !held)
    mouse_buttons_ |= bit;
  else if (action == kRelease && held)
    mouse_buttons_ &= ~bit;
  else
    return true;
  twTool* tool = GetCurrentTool();
  if (!tool)
    return true;
  try {
    tool->OnMouseButton(kMiddleButton, action, last_mouse_pos_);
    return true;
  } catch (...) {
    PrintFailedIn(kKeySource, __LINE__);
    return false;
  }
}

// Keys outside the tables.  Letters reach the tool lower-case unless Shift
// is held, which is how tools bind them; the answer is true whatever the
// tool does with the key.
bool twToolMgrImpl::PlainKey([[maybe_unused]] bool cadHost, int key, int action)
{
#ifndef NDEBUG
  // A trace for debugging sessions; release builds keep standard output for
  // the kernel's own reports.
  if (!cadHost)
    std::printf("%c\n", key);
#endif
  twTool* tool = GetCurrentTool();
  if (!tool)
    return true;
  const bool ctrl = modifier_states_[twModifierKey::Ctrl] == kHeld;
  const bool shift = modifier_states_[twModifierKey::Shift] == kHeld;
  const bool letter = key >= 'A' && key <= 'Z';
  try {
    if (ctrl && (key == 'Z' || key == 'S')) {
      // Once per stroke: acting on the release as well would undo a second
      // step.  Saving needs a path, which a key does not give, so Ctrl+S is
      // left to the host's own save command.
      if (key == 'Z' && action == kPress)
        UndoNow();
    } else {
      tool->OnKey(letter && !shift ? key - 'A' + 'a' : key, action);
    }
  } catch (...) {
    if (letter)
      PrintFailedIn(kKeySource, __LINE__);
    else
      std::printf("ToolMgr %d OnKey failes %s, line %d\n", IdOf(tool), kKeySource, __LINE__);
  }
  return true;
}

// Undo with refresh once the lock is held and the kernel idle: the key
// handler calls it inside its own lock, without waiting.
void twToolMgrImpl::UndoNow()
{
  RestoreBackup();
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  if (tw2DImageMgr* images = database ? database->Get2DImageMgr() : nullptr)
    images->InvalidateMeshTextures(8);
  if (twDisplayMgr* display = app_->GetDisplayMgr())
    display->Redraw(twRedrawView::kAllQueued);
}

int twToolMgrImpl::GetMouseButtonState(int button)
{
  if (button < 0 || button > 2)
    return -1;
  return (mouse_buttons_ & (1 << button)) ? 0 : 1;
}

int twToolMgrImpl::GetModifierKeyState(int modifier)
{
  if (modifier < 0 || modifier > 3)
    return -1;
  return modifier_states_[modifier];
}

void twToolMgrImpl::ResetModifierKeyStates()
{
  for (int& state : modifier_states_)
    state = 2;
}

bool twToolMgrImpl::Commit()
{
  WaitWhileBusy(10);
  AppLock lock(app_, true);
  try {
    CommitBackup();
  } catch (...) {
  }
  return true;
}

bool twToolMgrImpl::Undo(bool refresh)
{
  WaitWhileBusy(10);
  AppLock lock(app_, true);
  try {
    if (refresh)
      UndoNow();
    else
      RestoreBackup();
  } catch (...) {
  }
  return true;
}

// The undo backup: each backup mode has four operations of the field-backup
// task (begin, commit, restore, end) and the scope it runs them with.
namespace {

struct BackupOperations {
  int mode;
  int begin, commit, restore, end;
  int scope;
};

constexpr BackupOperations kBackupTable[] = {
    {0, 27, 28, 29, 30, 0},   // point sets deleted by the tool
    {1, 31, 32, 33, 34, 2},   // meshes deleted by the tool
    {7, 51, 52, 53, 54, 0},   // point sets in backup files
    {8, 59, 60, 61, 62, 2},   // meshes in backup files
    {9, 55, 56, 57, 58, 2},   // mesh fields
    {10, 63, 64, 65, 66, 2},  // mesh colours
};

const BackupOperations* BackupOf(int mode)
{
  for (const BackupOperations& entry : kBackupTable)
    if (entry.mode == mode)
      return &entry;
  return nullptr;
}

bool IsBackupMode(int mode) { return mode >= -1 && mode <= 22; }

}  // namespace

void twToolMgrImpl::RunBackupOperation(int operation, int scope)
{
  auto* record = dynamic_cast<twTaskDataBackupField*>(backup_record_);
  twTaskMgr* tasks = app_->GetTaskMgr();
  // Without the field-backup task there is no record and nothing to run.
  if (!record || !tasks)
    return;
  record->opCode = operation;
  record->objectSelection = scope;
  record->report = 0;
  tasks->RunTask(kBackupTaskId, record);
}

bool twToolMgrImpl::BeginBackup()
{
  if (const BackupOperations* operations = BackupOf(tool_backup_mode_))
    RunBackupOperation(operations->begin, operations->scope);
  return IsBackupMode(tool_backup_mode_);
}

bool twToolMgrImpl::EndBackup(int mode)
{
  if (const BackupOperations* operations = BackupOf(mode))
    RunBackupOperation(operations->end, operations->scope);
  return IsBackupMode(mode);
}

bool twToolMgrImpl::CommitBackup()
{
  if (const BackupOperations* operations = BackupOf(tool_backup_mode_))
    RunBackupOperation(operations->commit, operations->scope);
  twTool* tool = GetCurrentTool();
  return tool && tool->Commit();
}

bool twToolMgrImpl::RestoreBackup()
{
  if (!IsBackupMode(tool_backup_mode_))
    return false;
  if (const BackupOperations* operations = BackupOf(tool_backup_mode_))
    RunBackupOperation(operations->restore, operations->scope);
  twTool* tool = GetCurrentTool();
  return tool && tool->Undo();
}
