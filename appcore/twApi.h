#pragma once
// The C interface of the kernel (libtwAppCore.so): the only way in which a
// host reaches the kernel.  Every call that reads or changes the model runs
// under one process-wide API lock; the message, progress and cursor calls
// take no lock, so a host can poll them while another thread is inside.
// Failures never escape: a call answers its neutral result instead.

#include "twMsg.h"
#include "twVersion.h"

#include <cstdint>

class twApp;
class twTaskData;
struct twImportExportData;

#define TW_API TW_EXPORT

// Version and start-up.
TW_API const char* twApi_VersionInfo();
TW_API int twApi_SetUnicodePluginPath(const wchar_t* root);
TW_API const wchar_t* twApi_GetUnicodePluginPath();
TW_API int twApi_GetAppType();
TW_API twApp* twApi_GetApp(int app_type);
TW_API int twApi_Initialize(int app_type);
TW_API int twApi_RegistCallBack(void (*callback)(int));
TW_API int twApi_OnTimer(int arg);
TW_API int twApi_ClearAll();
TW_API int twApi_Sleep(int milliseconds);

// Locks and busy state.
TW_API int twApi_LockBlock();
TW_API int twApi_LockNoBlock();
TW_API int twApi_Unlock();
TW_API int twApi_IsTaskComplete();

// Flags.
TW_API int twApi_SetBooleanFlagWithMsg(int id, int value);
TW_API int twApi_SetBooleanFlag(int id, int value);
TW_API int twApi_GetBooleanFlag(int id);
TW_API int twApi_SetLongFlag(int id, int value);
TW_API int twApi_GetLongFlag(int id);
TW_API int twApi_SetFloatFlag(int id, float value);
TW_API float twApi_GetFloatFlag(int id);
TW_API int twApi_SetStringFlag(int id, const wchar_t* text);
TW_API const wchar_t* twApi_GetStringFlag(int id);
TW_API int twApi_SetVec3fFlag(int id, float x, float y, float z);
TW_API float twApi_GetVec3fFlag(int id, int component);
TW_API int twApi_SetVec4fFlag(int id, float a, float b, float c, float d);
TW_API float twApi_GetVec4fFlag(int id, int component);
TW_API int twApi_GetCursor();

// Saved states.
TW_API int twApi_SaveState(int mode);
TW_API int twApi_GetNumStates();
TW_API int twApi_SetState(int id);
TW_API int twApi_DeleteState(int id);
TW_API int twApi_ClearState();

// Display.  The device context is the host's X11 Display*, the window its
// X11 window id.
TW_API int twApi_OpenDisplay(int view_id, void* device_context, uintptr_t window, int mode);
TW_API int twApi_CloseDisplay(int view_id);
TW_API int twApi_PrintDisplay(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d, uintptr_t e);
TW_API int twApi_ActivateContext(int view_id, void* device_context);
TW_API int twApi_SetCamerMode(int view_id, int mode);
TW_API int twApi_OnResize(int view_id, int width, int height);
TW_API int twApi_OnShow(int view_id, int show);
TW_API int twApi_OnlyViewVisible(int view_id);
TW_API int twApi_AllViewsVisible();
TW_API int twApi_OnRedraw(int view_id);
TW_API int twApi_FrameView(int view_id);

// Pointer and keys (window coordinates, y growing downwards).
TW_API int twApi_OnMouseLeave();
TW_API int twApi_OnMouseButton(int button, int action, float x, float y);
TW_API int twApi_OnMouseMove(float x, float y);
TW_API int twApi_OnMouseDrag(float x, float y);
TW_API int twApi_OnMouseWheel(int delta);
TW_API int twApi_OnDevice(int a, int b, int c);
TW_API int twApi_OnKey(int key, int repeat, int flags, int down);
TW_API int twApi_GetModifierKeyState(int virtual_key);
TW_API int twApi_GetMouseButtonState(int button);

// Tools and tasks.
TW_API int twApi_OnTaskRequest(int task_id, twTaskData* data, int wait);
TW_API int twApi_GetCurrentToolID();
TW_API int twApi_SetTool(int tool_id);
TW_API int twApi_Commit();
TW_API int twApi_Undo(int value);
TW_API int twApi_SyncWidget();
TW_API int twApi_AbortCurrentTask();
TW_API twTaskData* twApi_GetDefaultTaskData(int task_id);
TW_API twTaskData* twApi_CreateTaskData(int task_id);

// Messages and progress (no API lock).
TW_API int twApi_GetNumMsg();
TW_API twMsg twApi_GetMsg();
TW_API twMsg twApi_PeekMsg();
TW_API int twApi_SendMsg(twMsg msg);
TW_API int twApi_GetProgressRange();
TW_API int twApi_GetProgress();

// Objects.
TW_API int twApi_SetObjName(int manager_type, int index, const wchar_t* name);
TW_API const wchar_t* twApi_GetObjName(int manager_type, int index);
TW_API int twApi_AppendAnnotation(int manager_type, int index, const wchar_t* text);
TW_API int twApi_ClearAnnotation();

// Files.
TW_API int twApi_LoadUnicodeFile(const wchar_t* path);
TW_API int twApi_SaveUnicodeFile(const wchar_t* path);
TW_API twImportExportData* twApi_GetImportData();
TW_API twImportExportData* twApi_GetExportData();
TW_API int twApi_ImportFile(twImportExportData* data, int flag);
TW_API int twApi_AddImportFile(twImportExportData* data);
TW_API int twApi_ExportFile(twImportExportData* data);
