/*
 * Drives the kernel through one object: it builds four managers, stores flags, delivers messages
 * and runs file work to its end. Until Initialize has run, flags and messages work, but timer
 * ticks and file calls do nothing. A flag set through the setters reaches the tool manager before
 * and after the store; notices go through SendMsg to the queue and on to the host's callback.
 * Workers hold the busy lock while they run, so ClearAll and the file calls wait by taking that
 * lock.
 */
#include "twAppImpl.h"

#include "twDataBaseMgrImpl.h"
#include "twDisplayMgrImpl.h"
#include "twPluginLoader.h"
#include "twStringConv.h"
#include "twTaskMgrImpl.h"
#include "twTool.h"
#include "twToolMgrImpl.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kRhinoHost = 100;

// The application locks belong to the process: they are made once, named
// with the time of the first construction, and never closed.
struct AppLocks {
  twNamedMutex app;
  twNamedMutex busy;
  twNamedMutex message;
};

AppLocks& ProcessAppLocks(int app_type)
{
  static AppLocks locks = [app_type] {
    if (app_type == kRhinoHost)
      return AppLocks{twNamedMutex(L"twAppRhinoPlugin"), twNamedMutex(L"twAppRhinoPluginBG"),
                      twNamedMutex(L"twAppRhinoPluginMsg")};
    const std::wstring t = std::to_wstring(static_cast<long long>(std::time(nullptr)));
    return AppLocks{twNamedMutex(L"twApp" + t), twNamedMutex(L"twAppBG" + t), twNamedMutex(L"twAppMsg" + t)};
  }();
  return locks;
}

// Runs one call into a manager; a failure there must not stop the caller's
// remaining steps.
template <class Fn>
void Guarded(Fn&& fn)
{
  try {
    fn();
  } catch (...) {
  }
}

// The same for one manager that may not exist yet.
template <class Manager, class Fn>
void Each(const std::unique_ptr<Manager>& manager, Fn&& fn)
{
  if (manager)
    Guarded([&] { fn(*manager); });
}

}  // namespace

// queue_ is built from the message lock and the pool, so msg_lock_ and pool_ must stay declared
// before it in the class: members are initialised in declaration order, not in the order of this
// list.
twAppImpl::twAppImpl(int app_type, const wchar_t* root)
    : app_type_(app_type),
      app_lock_(&ProcessAppLocks(app_type).app),
      busy_lock_(&ProcessAppLocks(app_type).busy),
      msg_lock_(&ProcessAppLocks(app_type).message),
      queue_(*msg_lock_, pool_)
{
  std::printf("Start TWI on %s\n", root ? twWideToUtf8(root).c_str() : "(null)");
  flags_.ResetDefaults();

  // Modules load only from the folder that holds the kernel itself; with no
  // such folder nothing loads (never the current folder).
  plugin_folder_ = twFindPluginRoot(root);
  if (plugin_folder_.empty())
    std::printf("search path failed!\n");
  luts_ = std::make_unique<twColorLUTs>(plugin_folder_);

  queue_.Clear();
  std::printf("twi kernel %d started\n", 4060401);
  std::fflush(stdout);
}

twAppImpl::~twAppImpl()
{
  // The managers go while queue_ and flags_ still live, because import and load workers post
  // messages and set flags until they are joined. Left to member destruction, both would go before
  // the managers.
  tasks_.reset();
  tools_.reset();
  display_.reset();
  database_.reset();
}

bool twAppImpl::Initialize()
{
  if (managers_created_)
    return true;
  // Set before the managers are built, so a call back into Initialize meanwhile returns at once.
  // All four exist before the first is started.
  managers_created_ = true;
  database_ = std::make_unique<twDataBaseMgrImpl>(this, plugin_folder_);
  display_ = std::make_unique<twDisplayMgrImpl>(this, plugin_folder_);
  tasks_ = std::make_unique<twTaskMgrImpl>(this, plugin_folder_);
  tools_ = std::make_unique<twToolMgrImpl>(this, plugin_folder_);
  database_->Start(0);
  display_->BuildPipeline(0);
  tasks_->Start(0);
  tools_->Start(0);
  return true;
}

void twAppImpl::FinishWorkers()
{
  if (tasks_)
    tasks_->JoinRun(true);
  if (database_)
    database_->JoinImport();
}

twTaskMgr* twAppImpl::GetTaskMgr() { return tasks_.get(); }
twToolMgr* twAppImpl::GetToolMgr() { return tools_.get(); }
twDataBaseMgr* twAppImpl::GetDataBaseMgr() { return database_.get(); }
twDisplayMgr* twAppImpl::GetDisplayMgr() { return display_.get(); }

void twAppImpl::OnTimer(int arg)
{
  if (!database_ || !display_ || !tasks_ || !tools_)
    return;
  if (database_->HasPendingWork())
    database_->Update();
  if (tasks_->HasPendingWork())
    tasks_->Update();
  // The tool manager ticks the kernel with -1951 while it waits for a worker:
  // the other managers are serviced then, the tool manager is not re-entered.
  if (arg != -1951 && tools_->HasPendingWork())
    tools_->Update();
}

void twAppImpl::ResetSessionFlags()
{
  // Written straight to the store, so the tool manager hears of none of these resets; only 0x1014A
  // is reported, even when it was already false.
  flags_.SetBool(0x1014A, false);
  Post(twMsg::Ints(1, 2, 0x1014A, 0));
  flags_.SetBool(0x10D00, true);
  for (int id : {0x10D04, 0x10A00, 0x11009, 0x1100A, 0x10159, 0x10158})
    flags_.SetBool(id, false);
}

void twAppImpl::WaitWhileBusy()
{
  LockBusy();
  UnlockBusy();
}

void twAppImpl::ClearAll()
{
  ResetSessionFlags();

  // Objects must not be cleared under a worker that still uses them: ask
  // the running task to stop and wait until every worker has ended.
  if (tasks_) {
    Guarded([&] { tasks_->AbortCurrentTask(); });
    // After ten seconds the delay is reported and the wait goes on without limit. Either way the
    // busy lock is held afterwards, so the one UnlockBusy below matches both paths.
    if (!busy_lock_->Handle()->try_lock_for(std::chrono::seconds(10))) {
      std::printf("Wait task to finish failed\n");
      LockBusy();
    }
    UnlockBusy();
    Guarded([&] { tasks_->Clear(); });
  }
  if (tools_) {
    Guarded([&] { tools_->Clear(); });
    WaitWhileBusy();
  }
  Each(database_, [](auto& m) { m.Clear(); });
  Each(display_, [](auto& m) { m.Clear(); });
  // ResetSessionFlags has already cleared this flag silently, so a notice goes out only if
  // something set it again during the clearing.
  SetBooleanFlag(0x10A00, false, true);
}

// Kinds are 0 bool, 1 long, 2 float, 3 text of either width, 4 pointer, 5 and 6 vectors, 7 byte
// table. Without a tool manager the call is skipped, and an exception from it cannot stop the
// store that follows.
void twAppImpl::BeforeFlagChange(int kind, int id)
{
  Each(tools_, [=](auto& m) { m.BeforeFlagChange(kind, id); });
}

void twAppImpl::AfterFlagChange(int kind, int id)
{
  Each(tools_, [=](auto& m) { m.AfterFlagChange(kind, id); });
}

// An unchanged value ends the call with no hooks and no message. Otherwise the tool manager is
// called while the old value is still stored, and again after the new one is stored and posted.
void twAppImpl::SetBooleanFlag(int id, bool value, bool with_message)
{
  if (flags_.GetBool(id) == value)
    return;
  BeforeFlagChange(0, id);
  flags_.SetBool(id, value);
  if (id == 0x10A00)
    Post(twMsg::Ints(1, 0xA003, value ? 1 : 0));  // the model-modified notice always goes out
  else if (with_message)
    Post(twMsg::Ints(1, 2, id, value ? 1 : 0));
  AfterFlagChange(0, id);
}

void twAppImpl::SetLongFlag(int id, int32_t value, bool with_message)
{
  if (flags_.GetLong(id) == value)
    return;
  BeforeFlagChange(1, id);
  flags_.SetLong(id, value);
  if (with_message && id != 0x22002)  // cursor changes are too frequent to report
    Post(twMsg::Ints(1, 3, id, value));
  AfterFlagChange(1, id);
}

void twAppImpl::SetFloatFlag(int id, float value, bool with_message)
{
  // NaN differs even from itself, so setting it again runs the hooks again; 0.0f over a stored
  // -0.0f counts as unchanged.
  if (flags_.GetFloat(id) == value)
    return;
  BeforeFlagChange(2, id);
  flags_.SetFloat(id, value);
  if (with_message) {
    twMsg msg = twMsg::Ints(1, 4, id);
    msg.SetFloat(1, value);
    Post(msg);
  }
  AfterFlagChange(2, id);
}

// Unlike the number setters above, this one and those below have no change test and post nothing:
// the hooks run even for an equal value.
void twAppImpl::SetStringFlagA(int id, const char* text, bool)
{
  BeforeFlagChange(3, id);
  flags_.SetStringA(id, text);
  AfterFlagChange(3, id);
}

void twAppImpl::SetStringFlag(int id, const wchar_t* text, bool)
{
  BeforeFlagChange(3, id);
  flags_.SetString(id, text);
  AfterFlagChange(3, id);
}

void twAppImpl::SetPointerFlag(int id, uintptr_t value, bool)
{
  BeforeFlagChange(4, id);
  flags_.SetPointer(id, value);
  AfterFlagChange(4, id);
}

void twAppImpl::SetVec3dFlag(int id, const twVec3d& value, bool unused)
{
  SetVec3fFlag(id, twVec3f(value), unused);
}

void twAppImpl::SetVec3fFlag(int id, const twVec3f& value, bool)
{
  BeforeFlagChange(5, id);
  flags_.SetVec3f(id, value);
  AfterFlagChange(5, id);
}

void twAppImpl::SetVec4fFlag(int id, const twVec4f& value, bool)
{
  BeforeFlagChange(6, id);
  flags_.SetVec4f(id, value);
  AfterFlagChange(6, id);
}

// The hooks run even for an index outside 0..255, which the store then ignores. Writes through the
// pointer from GetByteTable bypass them.
void twAppImpl::SetByteTableEntry(int id, int index, uint8_t value)
{
  BeforeFlagChange(7, id);
  flags_.SetByteTableEntry(id, index, value);
  AfterFlagChange(7, id);
}

// Takes the lowest free id from 1 up: with 1 and 3 in use it returns 2. Mode 0 saves all four
// managers, mode 1 the database alone; another mode only reserves the id.
int twAppImpl::SaveState(int mode)
{
  int id = 1;
  while (states_.count(id))
    ++id;
  if (mode == 0) {
    Each(database_, [id](auto& m) { m.SaveState(id); });
    Each(display_, [id](auto& m) { m.SaveState(id); });
    Each(tasks_, [id](auto& m) { m.SaveState(id); });
    Each(tools_, [id](auto& m) { m.SaveState(id); });
  } else if (mode == 1) {
    Each(database_, [id](auto& m) { m.SaveState(id); });
  }
  states_.insert(id);
  return id;
}

int twAppImpl::GetNumStates() { return static_cast<int>(states_.size()); }

bool twAppImpl::SetState(int id)
{
  if (!states_.count(id))
    return false;
  Each(database_, [id](auto& m) { m.SetState(id); });
  Each(display_, [id](auto& m) { m.SetState(id); });
  Each(tasks_, [id](auto& m) { m.SetState(id); });
  Each(tools_, [id](auto& m) { m.SetState(id); });
  return true;
}

bool twAppImpl::DeleteState(int id)
{
  if (!states_.count(id))
    return false;
  Each(database_, [id](auto& m) { m.DeleteState(id); });
  Each(display_, [id](auto& m) { m.DeleteState(id); });
  Each(tasks_, [id](auto& m) { m.DeleteState(id); });
  Each(tools_, [id](auto& m) { m.DeleteState(id); });
  states_.erase(id);
  return true;
}

// The callback pointer is loaded once, so RegistCallBack on another thread cannot null it between
// the test and the call.
void twAppImpl::SendMsg(const twMsg* msg)
{
  if (!msg)
    return;
  const bool text_mode = app_type_ == kRhinoHost || flags_.GetBool(0x1014C);
  // The host's callback runs after the message lock is released, so it may
  // read the queue or post from any thread without waiting on this one.
  if (queue_.Send(*msg, text_mode))
    if (twMsgCallback callback = callback_.load())
      callback(0);
}

void twAppImpl::SetProgressRange(int range)
{
  progress_range_.store(range);
  progress_.store(-1);
}

// Only forward steps within the range count: after SetProgressRange(100), the calls 0, 10, 5, 101
// store 0 and 10. The CAD host gets no message but can still read the position.
void twAppImpl::SetProgress(int position)
{
  const int range = progress_range_.load();
  if (range < 0 || position <= progress_.load() || position > range)
    return;
  progress_.store(position);
  if (app_type_ != kRhinoHost)
    Post(twMsg::Ints(1, 8, position, range));
}

void twAppImpl::EndProgress()
{
  // Both at -1 means no progress is open, so a repeated call posts nothing.
  if (progress_range_.load() == -1 && progress_.load() == -1)
    return;
  progress_range_.store(-1);
  progress_.store(-1);
  if (app_type_ != kRhinoHost)
    Post(twMsg::Ints(1, 8, 0, 100));
}

// Blocks until the import is over, whether it runs on a worker (flag set) or in this thread. The
// result says that the request was accepted, not that the file was read. Null data runs the batch
// queued by AddImportFile.
bool twAppImpl::ImportFile(twImportExportData* data, bool flag)
{
  if (!database_ || !tools_)
    return false;
  if (app_type_ != kRhinoHost)
    tools_->PushFileLoadingTool();
  // The import worker holds the busy lock from before ImportFile returns
  // until it has finished: waiting for the lock waits for the import.
  const bool started = database_->ImportFile(data, flag ? 1 : 0);
  WaitWhileBusy();
  database_->JoinFinishedWorkers();
  if (app_type_ != kRhinoHost)
    tools_->PopFileLoadingTool();
  return started;
}

bool twAppImpl::LoadUnicodeFile(const wchar_t* path)
{
  if (!database_ || !tools_)
    return false;
  if (app_type_ != kRhinoHost)
    tools_->PushFileLoadingTool();
  // A file that cannot be opened still gives true, as the load worker posts that error itself.
  // False means a null path or a type the loader does not take.
  const bool started = database_->LoadFile(path);
  WaitWhileBusy();
  database_->JoinFinishedWorkers();
  if (app_type_ != kRhinoHost)
    tools_->PopFileLoadingTool();
  return started;
}

bool twAppImpl::ExportFile(twImportExportData* data, int mode)
{
  if (!database_ || !tools_)
    return false;
  twTool* tool = tools_->GetCurrentTool();
  if (tool)
    tool->BeginSave();
  const bool saved = database_->ExportFile(data, mode);
  // Fetched again because the current tool may have changed during the export; the earlier pointer
  // is not used after it.
  if ((tool = tools_->GetCurrentTool()))
    tool->EndSave();
  return saved;
}

bool twAppImpl::SaveUnicodeFile(const wchar_t* path)
{
  if (!database_ || !tools_)
    return false;
  twTool* tool = tools_->GetCurrentTool();
  if (tool)
    tool->BeginSave();
  const bool saved = database_->SaveModelFile(path);
  if ((tool = tools_->GetCurrentTool()))
    tool->EndSave();
  return saved;
}
