#pragma once
// The application object as every host and module sees it: the one way to
// the four managers, the typed flags, the message queue, the string pool,
// progress, the application locks and the document files.  Its operation
// order is shared by every module.

#include "twMsg.h"
#include "twVec3.h"
#include "twVec4.h"

#include <cstdint>

class twDataBaseMgr;
class twDisplayMgr;
class twTaskMgr;
class twToolMgr;
struct twImportExportData;

using twMsgCallback = void (*)(int);

class twApp {
public:
  virtual int GetAppType() = 0;
  virtual const wchar_t* GetPluginPath() = 0;
  virtual bool Initialize() = 0;
  virtual bool NoOp() = 0;
  virtual void RegistCallBack(twMsgCallback callback) = 0;
  virtual void OnTimer(int arg) = 0;
  virtual void ClearAll() = 0;

  virtual twTaskMgr* GetTaskMgr() = 0;
  virtual twToolMgr* GetToolMgr() = 0;
  virtual twDataBaseMgr* GetDataBaseMgr() = 0;
  virtual twDisplayMgr* GetDisplayMgr() = 0;

  // Typed flags.  Ids not set read as false, 0, 0.0, null or a zero vector.
  virtual void SetBooleanFlag(int id, bool value, bool with_message) = 0;
  virtual bool GetBooleanFlag(int id) = 0;
  virtual void SetLongFlag(int id, int32_t value, bool with_message) = 0;
  virtual int32_t GetLongFlag(int id) = 0;
  virtual void SetFloatFlag(int id, float value, bool with_message) = 0;
  virtual float GetFloatFlag(int id) = 0;
  virtual void SetStringFlagA(int id, const char* text, bool unused) = 0;
  virtual const char* GetStringFlagA(int id) = 0;
  virtual void SetStringFlag(int id, const wchar_t* text, bool unused) = 0;
  virtual const wchar_t* GetStringFlag(int id) = 0;
  virtual void SetPointerFlag(int id, uintptr_t value, bool unused) = 0;
  virtual uintptr_t GetPointerFlag(int id) = 0;
  virtual void SetVec3dFlag(int id, const twVec3d& value, bool unused) = 0;
  virtual void SetVec3fFlag(int id, const twVec3f& value, bool unused) = 0;
  virtual twVec3f GetVec3fFlag(int id) = 0;
  virtual void SetVec4fFlag(int id, const twVec4f& value, bool unused) = 0;
  virtual twVec4f GetVec4fFlag(int id) = 0;
  virtual void SetByteTableEntry(int id, int index, uint8_t value) = 0;
  virtual uint8_t GetByteTableEntry(int id, int index) = 0;
  virtual uint8_t* GetByteTable(int id) = 0;

  // 4096 RGB entries of a colour lookup table.
  virtual const twVec3f* GetColorLUT(int table_id) = 0;

  // True while a worker thread (background task, file load) runs.
  virtual bool IsBusy() = 0;

  // Undo snapshots kept by the managers under one id.
  virtual int SaveState(int mode) = 0;
  virtual int GetNumStates() = 0;
  virtual bool SetState(int id) = 0;
  virtual bool DeleteState(int id) = 0;
  virtual void ClearState() = 0;

  // The application lock that guards tool events and commits.
  virtual bool LockNoBlock() = 0;
  virtual bool LockBlock() = 0;
  virtual void Unlock() = 0;

  virtual int GetNumMsg() = 0;
  virtual void SendMsg(const twMsg* msg) = 0;
  // The oldest record (removed / left queued); false and a zeroed record
  // when the queue is empty.
  virtual bool GetMsg(twMsg* msg) = 0;
  virtual bool PeekMsg(twMsg* msg) = 0;

  // A copy of the text that stays valid while messages that carry it are
  // queued, and for at least the next 4095 pool calls.
  virtual const wchar_t* PoolString(const wchar_t* text) = 0;

  virtual void SetProgressRange(int range) = 0;
  virtual int GetProgressRange() = 0;
  virtual void EndProgress() = 0;
  virtual void SetProgress(int position) = 0;
  virtual int GetProgress() = 0;

  virtual const char* GetStatusText(int line) = 0;

  virtual bool ImportFile(twImportExportData* data, bool flag) = 0;
  virtual bool ExportFile(twImportExportData* data, int mode) = 0;
  virtual bool LoadUnicodeFile(const wchar_t* path) = 0;
  virtual bool SaveUnicodeFile(const wchar_t* path) = 0;

  virtual ~twApp() = default;
};
