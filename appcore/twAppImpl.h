#pragma once
// The one application object of a process.  It owns the four managers, the
// flags, the message queue, the string pool, progress and the colour tables,
// creates the kernel's application locks and ticks the managers from the
// host's timer.  Hosts reach it through the twApi_ functions, modules
// through the twApp pointer every registered object receives.

#include "twApp.h"
#include "twAppFlags.h"
#include "twColorLUTs.h"
#include "twMessageQueue.h"
#include "twNamedMutex.h"
#include "twStringPool.h"

#include <atomic>
#include <memory>
#include <set>
#include <string>

class twDataBaseMgrImpl;
class twDisplayMgrImpl;
class twTaskMgrImpl;
class twToolMgrImpl;

class twAppImpl : public twApp {
public:
  // Application type 999 is the desktop program, 100 the kernel inside a CAD
  // host.  `root` is the folder that holds the kernel library.
  twAppImpl(int app_type, const wchar_t* root);
  ~twAppImpl() override;
  twAppImpl(const twAppImpl&) = delete;
  twAppImpl& operator=(const twAppImpl&) = delete;

  int GetAppType() override { return app_type_; }
  const wchar_t* GetPluginPath() override { return plugin_folder_.c_str(); }
  bool Initialize() override;
  bool NoOp() override { return true; }
  void RegistCallBack(twMsgCallback callback) override { callback_.store(callback); }
  void OnTimer(int arg) override;
  void ClearAll() override;

  // Asks a background task to stop and waits for the kernel's worker
  // threads: the process is about to end and no thread is left running.
  void FinishWorkers();

  twTaskMgr* GetTaskMgr() override;
  twToolMgr* GetToolMgr() override;
  twDataBaseMgr* GetDataBaseMgr() override;
  twDisplayMgr* GetDisplayMgr() override;

  void SetBooleanFlag(int id, bool value, bool with_message) override;
  bool GetBooleanFlag(int id) override { return flags_.GetBool(id); }
  void SetLongFlag(int id, int32_t value, bool with_message) override;
  int32_t GetLongFlag(int id) override { return flags_.GetLong(id); }
  void SetFloatFlag(int id, float value, bool with_message) override;
  float GetFloatFlag(int id) override { return flags_.GetFloat(id); }
  void SetStringFlagA(int id, const char* text, bool unused) override;
  const char* GetStringFlagA(int id) override { return flags_.GetStringA(id); }
  void SetStringFlag(int id, const wchar_t* text, bool unused) override;
  const wchar_t* GetStringFlag(int id) override { return flags_.GetString(id); }
  void SetPointerFlag(int id, uintptr_t value, bool unused) override;
  uintptr_t GetPointerFlag(int id) override { return flags_.GetPointer(id); }
  void SetVec3dFlag(int id, const twVec3d& value, bool unused) override;
  void SetVec3fFlag(int id, const twVec3f& value, bool unused) override;
  twVec3f GetVec3fFlag(int id) override { return flags_.GetVec3f(id); }
  void SetVec4fFlag(int id, const twVec4f& value, bool unused) override;
  twVec4f GetVec4fFlag(int id) override { return flags_.GetVec4f(id); }
  void SetByteTableEntry(int id, int index, uint8_t value) override;
  uint8_t GetByteTableEntry(int id, int index) override { return flags_.GetByteTableEntry(id, index); }
  uint8_t* GetByteTable(int id) override { return flags_.GetByteTable(id); }

  const twVec3f* GetColorLUT(int table_id) override { return luts_->Get(table_id); }

  bool IsBusy() override { return !twMutexIsFree(*busy_lock_); }

  int SaveState(int mode) override;
  int GetNumStates() override;
  bool SetState(int id) override;
  bool DeleteState(int id) override;
  void ClearState() override {}

  bool LockNoBlock() override { return twMutexTryLock(*app_lock_); }
  bool LockBlock() override { return twMutexLock(*app_lock_); }
  void Unlock() override { twMutexUnlock(*app_lock_); }

  int GetNumMsg() override { return queue_.Count(); }
  void SendMsg(const twMsg* msg) override;
  bool GetMsg(twMsg* msg) override { return queue_.Take(msg); }
  bool PeekMsg(twMsg* msg) override { return queue_.Peek(msg); }

  const wchar_t* PoolString(const wchar_t* text) override { return pool_.Pool(text); }

  void SetProgressRange(int range) override;
  int GetProgressRange() override { return progress_range_.load(); }
  void EndProgress() override;
  void SetProgress(int position) override;
  int GetProgress() override { return progress_.load(); }

  const char* GetStatusText(int line) override { return queue_.StatusText(line); }

  bool ImportFile(twImportExportData* data, bool flag) override;
  bool ExportFile(twImportExportData* data, int mode) override;
  bool LoadUnicodeFile(const wchar_t* path) override;
  bool SaveUnicodeFile(const wchar_t* path) override;

  // Held by a worker thread (background task, file load, import, save) for
  // the whole of its work.
  void LockBusy() { twMutexLock(*busy_lock_); }
  void UnlockBusy() { twMutexUnlock(*busy_lock_); }

  // Names of the three application locks (they appear in diagnostics).
  const std::wstring& AppLockName() const { return app_lock_->Name(); }
  const std::wstring& BusyLockName() const { return busy_lock_->Name(); }
  const std::wstring& MessageLockName() const { return msg_lock_->Name(); }

private:
  void ResetSessionFlags();
  void WaitWhileBusy();
  void Post(const twMsg& msg) { SendMsg(&msg); }
  void BeforeFlagChange(int kind, int id);
  void AfterFlagChange(int kind, int id);

  const int app_type_;
  std::wstring plugin_folder_;
  twNamedMutex* app_lock_;
  twNamedMutex* busy_lock_;
  twNamedMutex* msg_lock_;

  std::unique_ptr<twDataBaseMgrImpl> database_;
  std::unique_ptr<twDisplayMgrImpl> display_;
  std::unique_ptr<twTaskMgrImpl> tasks_;
  std::unique_ptr<twToolMgrImpl> tools_;
  bool managers_created_ = false;

  twAppFlags flags_;
  twStringPool pool_;
  twMessageQueue queue_;
  std::unique_ptr<twColorLUTs> luts_;
  std::atomic<int> progress_range_{-1};
  std::atomic<int> progress_{-1};
  std::set<int> states_;
  std::atomic<twMsgCallback> callback_{nullptr};
};
