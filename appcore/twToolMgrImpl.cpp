// The tool manager.  The stack's top is the current tool; every path that
// changes the stack first waits until no background task runs, because a
// tool's Exit and Enter touch the data a worker may be using.  Finished
// background runs are queued by PostEvent (the task manager's timer work)
// and handed to whichever tool is current, one per Update: the requester
// may have been replaced meanwhile, and the current tool releases the
// record either way.

#include "twToolMgrImpl.h"

#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twPluginLoader.h"
#include "twPluginMaps.h"
#include "twShader.h"
#include "twStringConv.h"
#include "twTaskData.h"
#include "twTaskMgr.h"
#include "twTool.h"
#include "twToolNull.h"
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
    const auto* tools = static_cast<twToolMap*>(twLoadPluginEntry(path, "GetToolMap"));
    if (tools && !tools->empty()) {
      std::printf("Get Tool: %s\n", shown.c_str());
      RegisterTools(*tools);
    }
    const auto* widgets = static_cast<twWidgetMap*>(twLoadPluginEntry(path, "GetWidgetMap"));
    if (widgets && !widgets->empty()) {
      std::printf("Get Widget: %s\n", shown.c_str());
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
  WaitWhileBusy(5000);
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
  bool answer = HandleTreeUpdate(taskId, data);
  AppLock lock(app_, true);
  if (!lock.Held())
    return false;
  // Waiting with the lock held keeps every other caller away from the tool
  // until the request has been handed over.
  while (app_->IsBusy())
    Sleep(10);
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

bool twToolMgrImpl::HandleTreeUpdate(int, twTaskData*)
{
  // The tree update of task 6 is not carried out yet; every request goes on
  // to the current tool.
  return true;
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
    if (finished_tasks_.empty()) {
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

// Input: each event reaches the current tool under the application lock
// (buttons wait for it, the frequent events only try it) and ends with the
// end-of-event step.  The busy rules, the dropping of repeated presses and
// releases, the navigation tools of the right button and Alt and the key
// tables come with the full pointer and key dispatch.
template <class Call>
bool twToolMgrImpl::ForwardInput(bool wait, const char* operation, int line, Call&& call)
{
  AppLock lock(app_, wait);
  if (!lock.Held())
    return false;
  bool answer = false;
  if (twTool* tool = GetCurrentTool()) {
    try {
      call(*tool);
      answer = true;
    } catch (...) {
      PrintToolFailed(tool, operation, line);
    }
  }
  EndInputEvent();
  return answer;
}

bool twToolMgrImpl::OnMouseButton(int button, int action, twVec2f pos)
{
  return ForwardInput(true, "OnMouseButton", __LINE__, [&](twTool& tool) {
    if (button >= 0 && button <= 2) {
      const int bit = 1 << button;
      if (action == 0 || action == 2)
        mouse_buttons_ |= bit;
      else if (action == 1)
        mouse_buttons_ &= ~bit;
    }
    last_mouse_pos_ = pos;
    tool.OnMouseButton(button, action, pos);
  });
}

bool twToolMgrImpl::OnMouseDrag(twVec2f pos)
{
  return ForwardInput(false, "OnMouseDrag", __LINE__, [&](twTool& tool) {
    last_mouse_pos_ = pos;
    tool.OnMouseDrag(pos);
  });
}

bool twToolMgrImpl::OnMouseMotion(twVec2f pos)
{
  return ForwardInput(false, "OnMouseMotion", __LINE__, [&](twTool& tool) {
    last_mouse_pos_ = pos;
    tool.OnMouseMotion(pos);
  });
}

bool twToolMgrImpl::OnMouseWheel(int delta)
{
  return ForwardInput(false, "OnMouseWheel", __LINE__,
                      [&](twTool& tool) { tool.OnMouseWheel(delta, last_mouse_pos_); });
}

bool twToolMgrImpl::OnMouseLeave()
{
  return ForwardInput(false, "OnMouseLeave", __LINE__, [](twTool& tool) { tool.OnMouseLeave(); });
}

bool twToolMgrImpl::On3DMouseButton(int button, int action, twVec3f pos)
{
  return ForwardInput(true, "On3DMouseButton", __LINE__, [&](twTool& tool) {
    last_3d_pos_ = pos;
    tool.On3DMouseButton(button, action, pos);
  });
}

bool twToolMgrImpl::On3DMouseDrag(twVec3f pos)
{
  return ForwardInput(false, "On3DMouseDrag", __LINE__, [&](twTool& tool) {
    last_3d_pos_ = pos;
    tool.On3DMouseDrag(pos);
  });
}

bool twToolMgrImpl::On3DMouseMotion(twVec3f pos)
{
  return ForwardInput(false, "On3DMouseMotion", __LINE__, [&](twTool& tool) {
    last_3d_pos_ = pos;
    tool.On3DMouseMotion(pos);
  });
}

bool twToolMgrImpl::OnDevice(int a, int b, int c)
{
  return ForwardInput(false, "OnDevice", __LINE__, [=](twTool& tool) { tool.OnDevice(a, b, c); });
}

bool twToolMgrImpl::OnKey(int key, int action)
{
  return ForwardInput(false, "OnKey", __LINE__, [=](twTool& tool) { tool.OnKey(key, action); });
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
    RestoreBackup();
    if (refresh) {
      twDataBaseMgr* database = app_->GetDataBaseMgr();
      if (tw2DImageMgr* images = database ? database->Get2DImageMgr() : nullptr)
        images->InvalidateMeshTextures(8);
      if (twDisplayMgr* display = app_->GetDisplayMgr())
        display->Redraw(-2);
    }
  } catch (...) {
  }
  return true;
}

// The undo backup steps keep their places in the push, pop and file-loading
// sequences and make the tool calls that follow them.  The field-backup runs
// themselves (task 1 with backup_record_, one operation per backup mode and
// role) are not wired yet: no step runs a task.
bool twToolMgrImpl::BeginBackup() { return true; }

bool twToolMgrImpl::EndBackup(int) { return true; }

bool twToolMgrImpl::CommitBackup()
{
  twTool* tool = GetCurrentTool();
  return tool && tool->Commit();
}

bool twToolMgrImpl::RestoreBackup()
{
  twTool* tool = GetCurrentTool();
  return tool && tool->Undo();
}
