#include "CKernelCalls.h"

#include "twApi.h"
#include "twTaskApi.h"

CKernelCalls& CKernelCalls::Real()
{
  static CKernelCalls real;
  return real;
}

bool CKernelCalls::OpenDisplay(int view, void* display, uintptr_t window, int mode)
{
  return twApi_OpenDisplay(view, display, window, mode) != 0;
}
bool CKernelCalls::CloseDisplay(int view) { return twApi_CloseDisplay(view) != 0; }
bool CKernelCalls::ActivateContext(int view, void* display) { return twApi_ActivateContext(view, display) != 0; }
bool CKernelCalls::SetCamerMode(int view, int mode) { return twApi_SetCamerMode(view, mode) != 0; }
bool CKernelCalls::OnRedraw(int view) { return twApi_OnRedraw(view) != 0; }
bool CKernelCalls::OnResize(int view, int cx, int cy) { return twApi_OnResize(view, cx, cy) != 0; }
bool CKernelCalls::OnShow(int view, int show) { return twApi_OnShow(view, show) != 0; }
bool CKernelCalls::FrameView(int view) { return twApi_FrameView(view) != 0; }
bool CKernelCalls::OnTimer(int view) { return twApi_OnTimer(view) != 0; }
bool CKernelCalls::OnMouseButton(int button, int action, float x, float y)
{
  return twApi_OnMouseButton(button, action, x, y) != 0;
}
bool CKernelCalls::OnMouseMove(float x, float y) { return twApi_OnMouseMove(x, y) != 0; }
bool CKernelCalls::OnMouseDrag(float x, float y) { return twApi_OnMouseDrag(x, y) != 0; }
bool CKernelCalls::OnMouseLeave() { return twApi_OnMouseLeave() != 0; }
bool CKernelCalls::OnMouseWheel(float delta) { return twApi_OnMouseWheel(static_cast<int>(delta)) != 0; }
bool CKernelCalls::OnKey(int key, int repeat, int flags, int down) { return twApi_OnKey(key, repeat, flags, down) != 0; }
int CKernelCalls::GetCursor() { return twApi_GetCursor(); }
bool CKernelCalls::SetTool(int tool) { return twApi_SetTool(tool) != 0; }
int CKernelCalls::GetCurrentToolID() { return twApi_GetCurrentToolID(); }
bool CKernelCalls::SetBooleanFlag(int id, bool value) { return twApi_SetBooleanFlag(id, value) != 0; }
bool CKernelCalls::GetBooleanFlag(int id) { return twApi_GetBooleanFlag(id) != 0; }
bool CKernelCalls::SetLongFlag(int id, int value) { return twApi_SetLongFlag(id, value) != 0; }
int CKernelCalls::GetLongFlag(int id) { return twApi_GetLongFlag(id); }
bool CKernelCalls::IsTaskComplete() { return twApi_IsTaskComplete() != 0; }
bool CKernelCalls::ClearAll() { return twApi_ClearAll() != 0; }
bool CKernelCalls::SetCameraViewMode(int mode) { return doSetCameraViewMode(mode); }
bool CKernelCalls::FrameAllViews() { return doFrameAllViews(); }
bool CKernelCalls::ResetAllView() { return doResetAllView(); }
bool CKernelCalls::CameraFullRedraw() { return doCameraFullRedraw(); }
bool CKernelCalls::SetPlaneXZ() { return doSetPlaneXZ(); }
bool CKernelCalls::SetPlaneInteractiveTranlateOnNormal() { return doSetPlaneInteractiveTranlateOnNormal(); }
bool CKernelCalls::ZnvPlanarStopScan() { return doZnvPlanarStopScan(); }
int CKernelCalls::GetNumMsg() { return twApi_GetNumMsg(); }
twMsg CKernelCalls::GetMsg() { return twApi_GetMsg(); }
bool CKernelCalls::SetUnicodePluginPath(const wchar_t* root) { return twApi_SetUnicodePluginPath(root) != 0; }
bool CKernelCalls::Initialize(int appType) { return twApi_Initialize(appType) != 0; }
twImportExportData* CKernelCalls::GetImportData() { return twApi_GetImportData(); }
twImportExportData* CKernelCalls::GetExportData() { return twApi_GetExportData(); }
bool CKernelCalls::ImportFile(twImportExportData* record, int flag) { return twApi_ImportFile(record, flag) != 0; }
bool CKernelCalls::ExportFile(twImportExportData* record) { return twApi_ExportFile(record) != 0; }
bool CKernelCalls::KeepScanFile() { return doGetZNVAutoSaveInOriginalFileFormat(); }
const wchar_t* CKernelCalls::ScanFileName() { return doGetZNVDumpFileName(); }
