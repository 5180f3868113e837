/*
 * Passes the windows' calls on to the twApi_ functions and the task commands, and holds no state
 * of its own. Where twApi_ answers with a number for success, the forwarder tests it against zero;
 * the results of the task commands are returned without such a test. The counting methods,
 * IsPlaneShown and ConvertSceneUnit do more: they look into the kernel's own objects through
 * ReadKernel, which holds the application lock meanwhile. ReadKernel gives a default when the
 * kernel, its database or the lock is not to be had, so a zero or false from these can also mean
 * that nothing could be read.
 */
#include "CKernelCalls.h"

#include "twAnalyticSurfaceMgr.h"
#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twSceneContents.h"
#include "twSurfaceMgr.h"
#include "twTaskApi.h"
#include "twTaskDataConvertUnit.h"
#include "twTaskRecord.h"
#include "twToolMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twWidget.h"
#include "twWidgetData.h"

#include <list>

namespace {
// The application type the program starts its kernel with.
constexpr int kDesktopAppType = 999;
// The long flag that ConvertSceneUnit compares with the wanted unit.
constexpr int kSceneUnitFlag = 0x26000;
// The long flag holding the id under which IsPlaneShown looks for the plane among the analytic
// surfaces.
constexpr int kPlaneIdFlag = 0x27000;
constexpr int kPlaneWidget = 5;

// Runs `read` on the kernel's objects under the application lock, which a
// task holds while it changes the scene; `otherwise` without a kernel.
template <class Result, class Read>
Result ReadKernel(Result otherwise, Read&& read)
{
  twApp* app = twApi_GetApp(kDesktopAppType);
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  // The database is checked before the lock is asked for, so neither early return leaves the lock
  // held.
  if (!database || !app->LockBlock())
    return otherwise;
  // The result is taken as a value while the lock is held. `read` should return a number or a
  // flag, not a pointer into the scene, since a task may change the scene as soon as the lock is
  // released.
  const Result result = read(*app, *database);
  app->Unlock();
  return result;
}

// The sum of count(face set) over every mesh of the mesh manager.
template <class Count>
int64_t SumOverFaceSets(Count&& count)
{
  // The typed zero makes ReadKernel's result 64 bits wide; a plain 0 would make it an int and cut
  // the sum.
  return ReadKernel(int64_t{0}, [&](twApp&, twDataBaseMgr& database) {
    int64_t sum = 0;
    twSurfaceMgr* meshes = database.GetSurfaceMgr();
    int index = 0;
    // `index` is both the position and the output of the walk: GetNextObjectIndex goes on from the
    // value the last call left there, so the body must not change it. A missing manager ends the
    // loop before it starts, and a mesh without a face set adds nothing: sets of 100 and 50 with
    // one such mesh between them give 150.
    for (bool more = meshes && meshes->GetFirstObjectIndex(&index); more; more = meshes->GetNextObjectIndex(&index))
      if (twTriMesh* mesh = meshes->GetMesh(index))
        if (twTriSet* faces = mesh->GetTriSet())
          sum += count(*faces);
    return sum;
  });
}
}  // namespace

CKernelCalls& CKernelCalls::Real()
{
  // Built at the first call and shared by all callers until the program ends.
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
// From here the task commands appear among the twApi_ calls; the "do" prefix keeps their names
// apart from the members', so the call does not find the member itself.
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
// The command's pointer is handed on as it is, with no copy made here.
const wchar_t* CKernelCalls::ScanFileName() { return doGetZNVDumpFileName(); }
bool CKernelCalls::SetFloatFlag(int id, float value) { return twApi_SetFloatFlag(id, value) != 0; }
bool CKernelCalls::SetVec3fFlag(int id, float x, float y, float z) { return twApi_SetVec3fFlag(id, x, y, z) != 0; }
void CKernelCalls::Sleep(int ms) { twApi_Sleep(ms); }
bool CKernelCalls::SetZnvUnitInch(bool inch) { return doSetZnvUnitInch(inch); }
bool CKernelCalls::SetZnvNumOfPlane(int planes) { return doSetZnvNumOfPlane(planes); }
int CKernelCalls::GetZnvNumOfPlane() { return doGetZnvNumOfPlane(); }
bool CKernelCalls::SetZNVAutoSaveInOriginalFileFormat(bool on) { return doSetZNVAutoSaveInOriginalFileFormat(on); }
bool CKernelCalls::SetZnvDeleteDumppedModel(bool on) { return doSetZnvDeleteDumppedModel(on); }
bool CKernelCalls::SetZnvDeleteFloater(bool on) { return doSetZnvDeleteFloater(on); }
bool CKernelCalls::GetZnvDeleteFloater() { return doGetZnvDeleteFloater(); }
bool CKernelCalls::SetZnvDeleteBadFace(bool on) { return doSetZnvDeleteBadFace(on); }
bool CKernelCalls::GetZnvDeleteBadFace() { return doGetZnvDeleteBadFace(); }
bool CKernelCalls::SetZnvFaceAngle(float degrees) { return doSetZnvFaceAngle(degrees); }
float CKernelCalls::GetZnvFaceAngle() { return doGetZnvFaceAngle(); }
bool CKernelCalls::SetZnvAspectRatio(float ratio) { return doSetZnvAspectRatio(ratio); }
float CKernelCalls::GetZnvAspectRatio() { return doGetZnvAspectRatio(); }
bool CKernelCalls::SetZnvFilePath(const wchar_t* folder) { return doSetZnvFilePath(folder); }
const wchar_t* CKernelCalls::GetZnvFilePath() { return doGetZnvFilePath(); }
bool CKernelCalls::SetZnvFileBaseFileName(const wchar_t* name) { return doSetZnvFileBaseFileName(name); }
const wchar_t* CKernelCalls::GetZnvFileBaseFileName() { return doGetZnvFileBaseFileName(); }
float CKernelCalls::GetZnvHeightMax() { return doGetZnvHeightMax(); }
// The float is whatever the command returned, not a success flag as in the bool setters, so a
// caller must not test it as one. The same holds for the other setters and updates that return
// float.
float CKernelCalls::SetZnvHeightPitch(float length) { return doSetZnvHeightPitch(length); }
float CKernelCalls::GetZnvHeightPitch() { return doGetZnvHeightPitch(); }
float CKernelCalls::SetZnvHeightPitchAdjust(int steps) { return doSetZnvHeightPitchAdjust(steps); }
float CKernelCalls::UpdateZnvHeightMax() { return doUpdateZnvHeightMax(); }
float CKernelCalls::UpdateZnvHeightPitch() { return doUpdateZnvHeightPitch(); }
float CKernelCalls::SetZnvWidthPitch(float length) { return doSetZnvWidthPitch(length); }
float CKernelCalls::GetZnvWidthPitch() { return doGetZnvWidthPitch(); }
int CKernelCalls::ZnvPlanarEstimateTime(bool quiet) { return doZnvPlanarEstimateTime(quiet); }
// `foundPort` goes straight through for the command to use, and the int result is not turned into
// a bool as the success codes are.
int CKernelCalls::SetZnvPortID(int port, int* foundPort) { return doSetZnvPortID(port, foundPort); }
int CKernelCalls::GetZnvPortID() { return doGetZnvPortID(); }
float CKernelCalls::SetZnvHeightMax(float length) { return doSetZnvHeightMax(length); }
float CKernelCalls::SetZnvHeightMin(float length) { return doSetZnvHeightMin(length); }
float CKernelCalls::UpdateZnvHeightMin() { return doUpdateZnvHeightMin(); }
float CKernelCalls::SetZnvWidthMin(float length) { return doSetZnvWidthMin(length); }
float CKernelCalls::SetZnvWidthMax(float length) { return doSetZnvWidthMax(length); }
float CKernelCalls::UpdateZnvWidthMin() { return doUpdateZnvWidthMin(); }
float CKernelCalls::UpdateZnvWidthMax() { return doUpdateZnvWidthMax(); }
float CKernelCalls::UpdateZnvWidthPitch() { return doUpdateZnvWidthPitch(); }
bool CKernelCalls::ZnvPlanarPreview() { return doZnvPlanarPreview(); }
bool CKernelCalls::SetZnvPlanarAutoStop(bool on) { return doSetZnvPlanarAutoStop(on); }
bool CKernelCalls::ZnvPlanarStartScan() { return doZnvPlanarStartScan(); }
// Calls the free function, whose name differs from the member's only in the case of its first
// letter; spelling it with a capital would make the member call itself.
bool CKernelCalls::IsZnvDeleteDumppedModel() { return isZnvDeleteDumppedModel(); }
bool CKernelCalls::AddImportFile(twImportExportData* record) { return twApi_AddImportFile(record) != 0; }
bool CKernelCalls::SetShowAll(bool redraw) { return doSetShowAll(redraw); }
bool CKernelCalls::SelectAllMesh(bool redraw) { return doSelectAllMesh(redraw); }
bool CKernelCalls::SetMergeVolumeFillHole(bool fill) { return doSetMergeVolumeFillHole(fill); }
bool CKernelCalls::OneButtonGlobalAlignMerge2(bool callerSwitch, int callerValue)
{
  return doOneButtonGlobalAlignMerge2(callerSwitch, callerValue);
}
bool CKernelCalls::SetDecimateBoundary(bool boundary) { return doSetDecimateBoundary(boundary); }
bool CKernelCalls::ComputeDecimateFaceFromPercent(int percent) { return doComputeDecimateFaceFromPercent(percent); }
bool CKernelCalls::SetDecimateMethodComboLargeModel() { return doSetDecimateMethodComboLargeModel(); }
bool CKernelCalls::DecimateSelectedMesh() { return doDecimateSelectedMesh(); }
int CKernelCalls::CountSelectedMeshes()
{
  // The size is read under the lock because the list belongs to the mesh manager. No manager or no
  // list counts as nothing selected.
  return ReadKernel(0, [](twApp&, twDataBaseMgr& database) {
    twSurfaceMgr* meshes = database.GetSurfaceMgr();
    const std::list<int>* selected = meshes ? meshes->GetSelectionList() : nullptr;
    return selected ? static_cast<int>(selected->size()) : 0;
  });
}
int CKernelCalls::CountSelectedHoles()
{
  // Summed in 64 bits and narrowed only at the end to the int of the interface.
  return static_cast<int>(SumOverFaceSets([](twTriSet& faces) { return faces.GetNumSelectedHoles(); }));
}
int64_t CKernelCalls::CountFaces()
{
  // Kept at 64 bits, since the faces of many meshes are added together.
  return SumOverFaceSets([](twTriSet& faces) { return faces.GetNumLiveElements(); });
}
bool CKernelCalls::IsPlaneShown()
{
  // Both halves have to hold: the widget's data says it is shown, and the id in the plane flag
  // names a plane among the analytic surfaces. The pointers are tested along the way, so a missing
  // tool manager, widget or surface manager gives false. The flag is read from the application
  // object already in hand, inside the same lock as the rest, so that both answers belong to one
  // state of the scene.
  return ReadKernel(false, [](twApp& app, twDataBaseMgr& database) {
    twToolMgr* tools = app.GetToolMgr();
    twWidget* widget = tools ? tools->GetWidget(kPlaneWidget) : nullptr;
    twWidgetData* data = widget ? widget->GetWidgetData() : nullptr;
    twAnalyticSurfaceMgr* analytics = database.GetAnalyticSurfaceMgr();
    return data && data->shown && analytics && analytics->IsPlane(app.GetLongFlag(kPlaneIdFlag));
  });
}
CKernelCalls::SceneRewrite CKernelCalls::ConvertSceneUnit(int unit)
{
  // Asked before the request, because afterwards the flag and the scene may already have changed.
  // It is true only when the scene has contents and its unit differs from the wanted one.
  // ReadKernel has released the lock by the time the request goes out, which leaves it free for
  // the task that rewrites the scene.
  const bool held = ReadKernel(false, [unit](twApp& app, twDataBaseMgr& database) {
    return app.GetLongFlag(kSceneUnitFlag) != unit && twSceneContents::Of(&database).Any();
  });
  // The record is made for the same task id that the request names below; the two must stay in
  // step. If none can be made, `ran` stays false.
  auto record = twTaskRecord<twTaskDataConvertUnit>::New(twTaskDataConvertUnit::kTaskId);
  bool ran = false;
  if (record) {
    record->opCode = twTaskDataConvertUnit::kConvertScene;
    record->unit = unit;
    // Sent whatever `held` says, so the task also gets the unit when the scene is empty or already
    // in it. The local record outlives the call, so the raw pointer is valid throughout it.
    ran = twApi_OnTaskRequest(twTaskDataConvertUnit::kTaskId, record.get(), 1) != 0;
  }
  // With nothing to rewrite, the request's outcome does not matter. A scene with a mesh in unit 3
  // asked for 9 gives Rewritten if the request succeeds and Refused if not; asked for 3 again, it
  // gives Nothing.
  if (!held)
    return SceneRewrite::Nothing;
  return ran ? SceneRewrite::Rewritten : SceneRewrite::Refused;
}
// The bool is the command's own answer; CountFaces taken before and after shows whether the hole
// edit changed the meshes.
bool CKernelCalls::FillSelectedHole() { return doFillSelectedHole(); }
bool CKernelCalls::CapHole() { return doCapHole(); }
bool CKernelCalls::SetDeletePositive() { return doSetDeletePositive(); }
// Sent without looking at the plane: neither this nor FlipPlane asks IsPlaneShown, so the caller
// has to do that first.
bool CKernelCalls::CutMeshByPlaneWidget() { return doCutMeshByPlaneWidget(); }
bool CKernelCalls::FlipPlane() { return doFlipPlane(); }
