/*
 * Gives the patch tools their shared keys, their access to composite surfaces and their handling
 * of task requests. Keys act on the surface manager directly and then redraw, whereas Delete goes
 * through the virtual DeletePatches. OnTaskRequest sorts a request by task id into a run here, a
 * run in the background or the common framework's treatment. The first two work on a private copy,
 * so the caller keeps its own record and may change or release it afterwards. Derived tools steer
 * this through small virtual methods instead of repeating it.
 */
#include "twToolPatchSelectionBase.h"

#include "theHidePatchFunc.h"
#include "theUpdateAppearanceFunc.h"
#include "twApp.h"
#include "twCompSurfaceMgr.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twTaskData.h"
#include "twTaskMgr.h"
#include "twVirtualKeys.h"

#include <typeinfo>

// Named: the sources of the module share unity batches.
namespace patch_selection_base {

// Operations of the selection task on whole objects.
constexpr int kOpDeselectObjects = 1;
constexpr int kOpReplaceObjects = 2;
constexpr int kOpAddObjects = 3;
constexpr int kOpClearObjects = 21;

constexpr int kTaskSelection = 0x2002;
constexpr int kTaskGridSelection = 0x6000;
constexpr int kTaskPatchDelete = 0x6001;
constexpr int kTaskPatchEditor = 0x6003;

// Walks of the composite surfaces.
constexpr int kWalkAll = 0;
constexpr int kWalkSelected = 1;
constexpr int kWalkUnselected = 2;
constexpr int kBothKinds = 0;

constexpr int kPatchTextureLayer = 3;

}  // namespace patch_selection_base

twToolPatchSelectionBase::twToolPatchSelectionBase(int objectKind) : twToolMeshSelectionBase(objectKind)
{
  mode = 1;
  overlay.kind = 0;
  // The selection base's operations are replaced by those for whole objects. The slots do not
  // follow the numeric order: the second adds (3) and the third replaces (2).
  selectOp1 = patch_selection_base::kOpDeselectObjects;
  selectOp2 = patch_selection_base::kOpAddObjects;
  selectOp3 = patch_selection_base::kOpReplaceObjects;
  clearOp = patch_selection_base::kOpClearObjects;
}

twCompSurfaceMgr* twToolPatchSelectionBase::CompSurfaces() { return DataBaseMgr()->GetCompSurfaceMgr(); }

void twToolPatchSelectionBase::UpdateAppearances()
{
  if (twCompSurfaceMgr* surfaces = CompSurfaces()) {
    theUpdateAppearanceFunc update;
    surfaces->ApplyCompSurfaceFunc(&update, patch_selection_base::kWalkAll, patch_selection_base::kBothKinds, true);
  }
}

twTaskData* twToolPatchSelectionBase::HoldDefaultRecord(int taskId)
{
  twTaskData* record = app_->GetTaskMgr()->GetDefaultTaskData(taskId);
  // The added reference belongs to the caller, who must Release it once; a null result needs no
  // Release.
  if (record)
    record->AddRef();
  return record;
}

void twToolPatchSelectionBase::RedrawSelection(bool allViews)
{
  twDisplayMgr* display = app_->GetDisplayMgr();
  display->Redraw(allViews ? twRedrawView::kAllNow : display->GetActiveView());
}

// --- Keys ---------------------------------------------------------------------------------------

void twToolPatchSelectionBase::OnKey(int key, int action)
{
  const bool ctrl = IsModifierHeld(twModifierKey::Ctrl);
  switch (key) {
    case 'a':
    case 'A':
    case 'i':
    case 'I': {
      // The letters are consumed here even without Ctrl or on release, so the mesh selection base
      // does not see them.
      if (action != twKeyAction::Down || !ctrl)
        return;
      twCompSurfaceMgr* surfaces = CompSurfaces();
      if (!surfaces)
        return;
      if (key == 'a' || key == 'A')
        surfaces->SelectAllObjects(SelectAllKind(), false);
      else
        surfaces->InvertSelection(SelectAllKind(), false);
      Redraw(twRedrawView::kAllNow);
      return;
    }
    case 'h':
    case 'H':
      // A tool that does not hide patches leaves the switch, and the key goes on to the mesh
      // selection base; the returns below keep it from getting there.
      if (!HidesPatches())
        break;
      if (action != twKeyAction::Down)
        return;
      // Ctrl is tested before Shift and wins when both are held. Ctrl+H shows all surfaces,
      // Shift+H hides the unselected ones, and H alone hides the selected ones and then clears the
      // selection.
      if (ctrl)
        HidePatches(false, patch_selection_base::kWalkAll, false);
      else if (IsModifierHeld(twModifierKey::Shift))
        HidePatches(true, patch_selection_base::kWalkUnselected, false);
      else
        HidePatches(true, patch_selection_base::kWalkSelected, true);
      return;
    default: break;
  }
  twToolMeshSelectionBase::OnKey(key, action);
}

void twToolPatchSelectionBase::HidePatches(bool hide, int walkMode, bool clearSelection)
{
  twCompSurfaceMgr* surfaces = CompSurfaces();
  if (!surfaces)
    return;
  theHidePatchFunc func(hide);
  surfaces->ApplyCompSurfaceFunc(&func, walkMode, patch_selection_base::kBothKinds, true);
  // Clearing has to follow the walk, since a walk over the selected surfaces would find none once
  // the selection is empty.
  if (clearSelection)
    surfaces->ClearSelection();
  Redraw(twRedrawView::kAllNow);
}

int twToolPatchSelectionBase::OnCommand(int command, int action)
{
  if (command != twToolCommand::Delete)
    return twToolMeshSelectionBase::OnCommand(command, action);
  // The release of Delete returns 0 and does not reach the mesh selection base, so one keystroke
  // deletes once.
  if (action != twKeyAction::Down)
    return 0;
  DeletePatches();
  Redraw(twRedrawView::kAllNow);
  return 1;
}

void twToolPatchSelectionBase::DeletePatches()
{
  if (twTaskData* record = HoldDefaultRecord(patch_selection_base::kTaskPatchDelete)) {
    app_->GetTaskMgr()->RunTask(patch_selection_base::kTaskPatchDelete, record);
    record->Release();
  }
  // Done even when there was no record to run.
  InvalidateMeshTextures(patch_selection_base::kPatchTextureLayer);
}

// --- Task requests ------------------------------------------------------------------------------

bool twToolPatchSelectionBase::RunsHere(int taskId)
{
  return taskId == patch_selection_base::kTaskSelection || taskId == patch_selection_base::kTaskGridSelection;
}

bool twToolPatchSelectionBase::RunsInBackground(int taskId) { return taskId == patch_selection_base::kTaskPatchEditor; }

bool twToolPatchSelectionBase::OnTaskRequest(int taskId, twTaskData* data, bool wait)
{
  // Both questions are virtual, so a derived tool changes the routing by overriding them.
  // RunCopyInBackground takes no wait argument, so wait has no effect on those requests.
  if (RunsHere(taskId))
    return RunCopyHere(taskId, data, wait);
  if (RunsInBackground(taskId))
    return RunCopyInBackground(taskId, data);
  // The tool framework's handling, not the mesh filter's: the patch tools
  // hand no mesh task a treatment of its own.
  return twToolCommonControlBase::OnTaskRequest(taskId, data, wait);
}

namespace patch_selection_base {

// A copy of the request in a fresh record of the task; null when no module
// registers the task or the request is not of the task's record class (a
// copy would read fields the request does not have).
twTaskData* CopyOf(twTaskMgr* tasks, int taskId, const twTaskData* request)
{
  twTaskData* copy = tasks->CreateTaskData(taskId);
  if (!copy)
    return nullptr;
  copy->AddRef();
  // typeid on the dereferenced records compares their actual classes, so even a class derived from
  // the expected one is refused. The fresh record is released on that path because the caller gets
  // null and could not do it.
  if (typeid(*copy) != typeid(*request)) {
    copy->Release();
    return nullptr;
  }
  tasks->CopyTaskData(taskId, request, copy);
  return copy;
}

}  // namespace patch_selection_base

bool twToolPatchSelectionBase::RunCopyHere(int taskId, twTaskData* data, bool wait)
{
  // A missing record counts as handled here, while the background variant answers false for it.
  if (!data)
    return true;
  twTaskMgr* tasks = app_->GetTaskMgr();
  twTaskData* copy = patch_selection_base::CopyOf(tasks, taskId, data);
  if (!copy)
    return false;
  tasks->RunTask(taskId, copy);
  // The task runs the same way for either value of wait; the flag just decides whether the overlay
  // is reset and a redraw queued afterwards.
  if (wait) {
    ResetOverlayState();
    Redraw(twRedrawView::kAllQueued);
  }
  copy->Release();
  return true;
}

bool twToolPatchSelectionBase::RunCopyInBackground(int taskId, twTaskData* data)
{
  if (!data)
    return false;
  twTaskMgr* tasks = app_->GetTaskMgr();
  twTaskData* copy = patch_selection_base::CopyOf(tasks, taskId, data);
  if (!copy)
    return false;
  // The busy test comes first, so a busy application is not asked to start anything. A negative
  // result means the start was refused, and the copy is released in both cases.
  if (app_->IsBusy() || tasks->RunTaskInBackground(tool_id_, taskId, copy) < 0) {
    copy->Release();
    return false;
  }
  // The copy is deliberately not released here: the background task still uses it, and the
  // reference is given back in the tool's OnTaskDone. An override that forgets that Release would
  // leak one record per run.
  return true;
}
