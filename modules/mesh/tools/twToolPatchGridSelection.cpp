/*
 * Turns key commands and task requests into edits of patch grids. Enter fills a set of held task
 * records that later calls reuse, so StepResolution and DeletePatches do nothing with a record
 * that is still empty. Requests pass through OnTaskRequest to the base, which asks RunsHere and
 * RunsInBackground where a copy should run. Results return through OnTaskDone, which refreshes the
 * display and, for the grid tasks, sends the new counts.
 */
#include "twToolPatchGridSelection.h"

#include "twApp.h"
#include "twCompSurfaceMgr.h"
#include "twMsg.h"
#include "twTaskDataGridEditor.h"
#include "twTaskDataPatchEditor.h"
#include "twTaskMgr.h"
#include "twVirtualKeys.h"

#include <list>

// Named: the sources of the module share unity batches.
namespace patch_grid_selection {

constexpr int kTaskSelection = 0x2002;
constexpr int kTaskGridSelection = 0x6000;
constexpr int kTaskPatchDelete = 0x6001;
constexpr int kTaskPatchSubdivide = 0x6002;
constexpr int kTaskPatchEditor = 0x6003;
constexpr int kTaskPatchMapCreator = 0x6004;
constexpr int kTaskGridTask7 = 0x6007;
constexpr int kTaskGridEditor = 0x6008;
constexpr int kTaskGridMerger = 0x6009;

constexpr int kFlagGridEditing = 0x10D06;  // bool: the grids are edited on entry
constexpr int kEditorFaceSelection = 4098;
constexpr int kEditorGridEditing = 4099;
// Resolution steps of the grid editor: double, half, add, subtract.
constexpr int kGridDouble = 4111;
constexpr int kGridHalve = 4112;
constexpr int kGridAdd = 4113;
constexpr int kGridSubtract = 4114;

constexpr uint16_t kMsgGridCountU = 49;
constexpr uint16_t kMsgGridCountV = 50;

void HoldRecord(twTaskMgr* tasks, twHeldTaskData& slot, int taskId)
{
  // A filled slot is left alone, so entering the tool again keeps the same record and its
  // settings. A slot that stayed empty is tried again on the next Enter.
  if (!slot)
    slot = twHeldTaskData(tasks, taskId);
}

}  // namespace patch_grid_selection

twToolPatchGridSelection::twToolPatchGridSelection(int objectKind) : twToolPatchSelectionBase(objectKind) {}

twToolPatchGridSelection::~twToolPatchGridSelection() = default;

bool twToolPatchGridSelection::Enter(bool sameGroup)
{
  const bool answer = twToolPatchSelectionBase::Enter(sameGroup);
  twTaskMgr* tasks = app_->GetTaskMgr();
  patch_grid_selection::HoldRecord(tasks, patchEditor_, patch_grid_selection::kTaskPatchEditor);
  patch_grid_selection::HoldRecord(tasks, patchSubdivide_, patch_grid_selection::kTaskPatchSubdivide);
  patch_grid_selection::HoldRecord(tasks, patchDelete_, patch_grid_selection::kTaskPatchDelete);
  patch_grid_selection::HoldRecord(tasks, patchMapCreator_, patch_grid_selection::kTaskPatchMapCreator);
  patch_grid_selection::HoldRecord(tasks, gridEditor_, patch_grid_selection::kTaskGridEditor);
  patch_grid_selection::HoldRecord(tasks, gridMerger_, patch_grid_selection::kTaskGridMerger);
  if (app_->GetBooleanFlag(patch_grid_selection::kFlagGridEditing) && gridEditor_) {
    if (auto* editor = gridEditor_.As<twTaskDataGridEditor>())
      editor->gridCommand = patch_grid_selection::kEditorGridEditing;
    gridEditor_.get()->opCode = 0;
    // The record can stay in gridEditor_ while the editor works, because the base passes the
    // background run a copy of it.
    OnTaskRequest(patch_grid_selection::kTaskGridEditor, gridEditor_.get(), true);
  }
  UpdateAppearances();
  return answer;
}

void twToolPatchGridSelection::Exit(bool sameGroup)
{
  ClearSelection();
  twToolPatchSelectionBase::Exit(sameGroup);
}

int twToolPatchGridSelection::OnMouseMotion(twVec2f)
{
  EraseOverlay();
  return 0;
}

// --- Keys ---------------------------------------------------------------------------------------

int twToolPatchGridSelection::OnCommand(int command, int action)
{
  if (command != twToolCommand::NumpadAdd && command != twToolCommand::NumpadSubtract)
    return twToolPatchSelectionBase::OnCommand(command, action);
  // Only the press changes the grid, but the release also returns 1, so neither half of the
  // keystroke reaches the base class.
  if (action == twKeyAction::Down)
    StepResolution(command);
  return 1;
}

void twToolPatchGridSelection::StepResolution(int command)
{
  twTaskMgr* tasks = app_->GetTaskMgr();
  twTaskData* defaults = tasks->GetDefaultTaskData(patch_grid_selection::kTaskGridEditor);
  twTaskData* record = gridEditor_.get();
  // Both records are needed: the defaults as the source of the settings and the held record as the
  // one to send.
  if (!defaults || !record)
    return;
  // Copying comes first because it refreshes the held record from the current defaults; done
  // later, it would overwrite the operation and command chosen below.
  tasks->CopyTaskData(patch_grid_selection::kTaskGridEditor, defaults, record);
  record->opCode = 1;
  const bool shift = IsModifierHeld(twModifierKey::Shift);
  const bool grow = command == twToolCommand::NumpadAdd;
  // Shift picks fixed steps instead of factors of two. Numpad minus with Shift gives 4114
  // (subtract), without it 4112 (halve); numpad plus gives 4113 and 4111 in the same way.
  if (auto* editor = gridEditor_.As<twTaskDataGridEditor>()) {
    if (shift)
      editor->gridCommand = grow ? patch_grid_selection::kGridAdd : patch_grid_selection::kGridSubtract;
    else
      editor->gridCommand = grow ? patch_grid_selection::kGridDouble : patch_grid_selection::kGridHalve;
  }
  OnTaskRequest(patch_grid_selection::kTaskGridEditor, record, true);
}

void twToolPatchGridSelection::DeletePatches()
{
  // Runs on the tool's own held record, directly and without a copy, where the base version
  // borrows the default record. The redraw is left to the base's OnCommand, which calls this for
  // the Delete key.
  if (twTaskData* record = patchDelete_.get())
    app_->GetTaskMgr()->RunTask(patch_grid_selection::kTaskPatchDelete, record);
  InvalidateMeshTextures(1);
  InvalidateMeshTextures(3);
}

// --- Task requests ------------------------------------------------------------------------------

bool twToolPatchGridSelection::RunsHere(int taskId)
{
  // Adds patch deletion to the two tasks the base already runs here. Since this override replaces
  // the base list, those two must be repeated.
  return taskId == patch_grid_selection::kTaskSelection || taskId == patch_grid_selection::kTaskGridSelection ||
         taskId == patch_grid_selection::kTaskPatchDelete;
}

bool twToolPatchGridSelection::RunsInBackground(int taskId)
{
  // Task 0x6002 is in neither list, so its requests go on to the common tool framework. An id
  // added to both lists would run here, because RunsHere is asked first.
  switch (taskId) {
    case patch_grid_selection::kTaskPatchEditor:
    case patch_grid_selection::kTaskPatchMapCreator:
    case patch_grid_selection::kTaskGridTask7:
    case patch_grid_selection::kTaskGridEditor:
    case patch_grid_selection::kTaskGridMerger: return true;
    default: return false;
  }
}

bool twToolPatchGridSelection::OnTaskRequest(int taskId, twTaskData* data, bool wait)
{
  // A texture map is made from the patches as the face selection's editor
  // mode leaves them.
  if (taskId == patch_grid_selection::kTaskPatchMapCreator && data && patchEditor_) {
    twTaskMgr* tasks = app_->GetTaskMgr();
    twTaskData* editor = patchEditor_.get();
    editor->opCode = 0;
    if (auto* patchEditor = patchEditor_.As<twTaskDataPatchEditor>()) {
      patchEditor->patchCommand = patch_grid_selection::kEditorFaceSelection;
      twTaskData* defaults = tasks->GetDefaultTaskData(patch_grid_selection::kTaskPatchEditor);
      patchEditor->stitch = defaults ? defaults->opCode : 0;
    }
    // Goes through RunTask on the held record rather than through the background path, so the
    // editor's run comes before the map creator's request is passed on. Moving it after the return
    // path below would make the map from patches in another mode.
    tasks->RunTask(patch_grid_selection::kTaskPatchEditor, editor);
  }
  return twToolPatchSelectionBase::OnTaskRequest(taskId, data, wait);
}

bool twToolPatchGridSelection::OnTaskDone(int taskId, twTaskData* data, int)
{
  switch (taskId) {
    case patch_grid_selection::kTaskGridTask7:
    case patch_grid_selection::kTaskGridEditor:
      // The cast also yields null for null data, so without a grid editor record the refresh is
      // skipped, while the counts are still reported.
      if (dynamic_cast<twTaskDataGridEditor*>(data)) {
        InvalidateMeshTextures(3);
        // The main list is restored before the redraw is queued, so that the views draw the edited
        // grid with it.
        lists.RestoreMain(app_);
        Redraw(twRedrawView::kAllQueued);
      }
      ReportCounts();
      break;
    case patch_grid_selection::kTaskGridMerger:
      Redraw(twRedrawView::kAllQueued);
      ReportCounts();
      break;
    default:
      InvalidateMeshTextures(kAllTextureLayers);
      Redraw(twRedrawView::kAllQueued);
      break;
  }
  // Ends the life of the reference that the base left with a background copy, whichever case ran
  // above.
  if (data)
    data->Release();
  return true;
}

void twToolPatchGridSelection::ReportCounts()
{
  twCompSurfaceMgr* surfaces = CompSurfaces();
  const std::list<int>* selected = surfaces ? surfaces->GetSelectionList() : nullptr;
  if (!selected)
    return;
  for (const int surface : *selected) {
    int countU = 0, countV = 0;
    // A surface without grid counts is skipped, and the first one that has them is reported. With
    // three selected surfaces of which the first has none, the second is sent and the third is not
    // looked at.
    if (!surfaces->GetPatchGridCounts(surface, &countU, &countV))
      continue;
    const twMsg u = twMsg::Ints(twMsg::kNotice, patch_grid_selection::kMsgGridCountU, countU);
    const twMsg v = twMsg::Ints(twMsg::kNotice, patch_grid_selection::kMsgGridCountV, countV);
    app_->SendMsg(&u);
    app_->SendMsg(&v);
    return;
  }
}
