/*
 * Selects whole meshes and runs the keyboard operations on them. The constructor sets the base's
 * box gesture to object operations; keys and the Delete command fill a task record or walk the
 * mesh manager with a function object. What changes the picture then invalidates textures or
 * redraws, and results go out as messages. The cached records are shared with the base's gestures,
 * so each user sets the operation code before running one.
 */
#include "twToolMeshSelection.h"

#include "theCountMeshFaceVertFunc.h"
#include "theHideMeshFunc.h"
#include "twApp.h"
#include "twBasicObject.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twMeshToolCodes.h"
#include "twMsg.h"
#include "twNewTaskRecord.h"
#include "twSurfaceMgr.h"
#include "twTaskDataDeleteMesh.h"
#include "twTaskDataMeshQuadEditor.h"
#include "twTaskDataMeshSelection.h"
#include "twTaskDataReverseOrientation.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTypeCodes.h"
#include "twVirtualKeys.h"

#include <list>

namespace {

using twTypeCode::kConstrainedMeshes;
using twTypeCode::kMeshes;

// Operation codes of the selection task on whole objects.
constexpr int kOpDeselectObjects = 1;
constexpr int kOpReplaceObjects = 2;
constexpr int kOpAddObjects = 3;
constexpr int kOpSelectAllObjects = 13;
constexpr int kOpInvertObjects = 17;
constexpr int kOpClearObjects = 21;

// Operation codes of the delete task.
constexpr int kOpDeleteSelectedMeshes = 0;
constexpr int kOpDeleteSelectedConstrained = 6;

// Mesh walk modes.
constexpr int kWalkAllMeshes = 0;
constexpr int kWalkSelectedMeshes = 1;
constexpr int kWalkUnselectedMeshes = 2;

constexpr int kRedrawPrint = -100;

constexpr uint16_t kMsgNothingSelected = 0;
constexpr uint16_t kMsgTwoValues = 36;
constexpr uint16_t kMsgCounts = 34;
constexpr uint16_t kMsgActiveObject = 54;

}  // namespace

twToolMeshSelection::twToolMeshSelection(int objectKind) : twToolMeshSelectionBase(objectKind)
{
  // Mode 1 is the base's screen box.
  mode = 1;
  backup_mode_ = 1;
  overlay.kind = 0;
  // AreaOperation picks among these three: the first with Ctrl, the second with Shift, the third
  // with neither. Their codes, 1 to 3, are the range the base takes for object operations, so a
  // box that leaves the set of selected objects unchanged reports nothing.
  selectOp1 = kOpDeselectObjects;
  selectOp2 = kOpAddObjects;
  selectOp3 = kOpReplaceObjects;
  // The code 21 lies outside 1 to 3, so the base's ClearSelection runs the task at once, without
  // first checking whether anything is selected.
  clearOp = kOpClearObjects;
}

bool twToolMeshSelection::Enter(bool sameGroup)
{
  const bool result = twToolMeshSelectionBase::Enter(sameGroup);
  // Has to follow the base's Enter, which builds the main list that is restored here.
  if (object_kind_ == kConstrainedMeshes)
    lists.RestoreMain(app_);
  return result;
}

void twToolMeshSelection::Exit(bool sameGroup)
{
  // Cleared before the base's Exit, which runs the delete task to drop meshes without faces.
  ClearSelection();
  twToolMeshSelectionBase::Exit(sameGroup);
}

int twToolMeshSelection::OnCommand(int command, int action)
{
  if (command != twToolCommand::Delete)
    return twToolMeshSelectionBase::OnCommand(command, action);
  if (action != twKeyAction::Down || !deleteData)
    return 0;
  // Set at every press, because the base's Exit leaves its own code for empty meshes in this same
  // record. For other object kinds the base refuses the request and the command returns 0.
  if (object_kind_ == kMeshes)
    deleteData->opCode = kOpDeleteSelectedMeshes;
  else if (object_kind_ == kConstrainedMeshes)
    deleteData->opCode = kOpDeleteSelectedConstrained;
  // Through the tool's own filter: plain meshes go in the background, so
  // the view stays live while a large mesh is deleted.
  return OnTaskRequest(twTaskDataDeleteMesh::kTaskId, deleteData, true) ? 1 : 0;
}

void twToolMeshSelection::OnKey(int key, int action)
{
  if (action != twKeyAction::Down) {
    twToolMeshSelectionBase::OnKey(key, action);
    return;
  }
  const bool ctrl = IsModifierHeld(twModifierKey::Ctrl);
  switch (key) {
  case 'a':
  case 'i':
    if (!ctrl) {
      twToolMeshSelectionBase::OnKey(key, action);
      return;
    }
    SelectObjects(key == 'a' ? kOpSelectAllObjects : kOpInvertObjects);
    return;
  case 'h':
    // Ctrl shows every mesh, also those that cannot be selected.
    if (ctrl)
      HideMeshes(false, kWalkAllMeshes, false, false);
    else
      HideMeshes(true, kWalkSelectedMeshes, true, true);
    return;
  case 'H':
    // Leaves the selection alone in view, together with meshes that cannot be selected, which the
    // filter skips.
    HideMeshes(true, kWalkUnselectedMeshes, true, true);
    return;
  case 'p':
    Redraw(kRedrawPrint);
    return;
  case 'q':
    RequestQuadMesh(ctrl);
    return;
  case 'r':
    ReverseOrientation();
    return;
  case 'x':
    ReportVolumeAndArea();
    return;
  default:
    twToolMeshSelectionBase::OnKey(key, action);
    return;
  }
}

void twToolMeshSelection::SelectObjects(int operation)
{
  if (selectionData) {
    twTaskData* record = selectionData;
    // Both fields are written each time, since box gestures and ClearSelection use the same record
    // with other codes.
    record->targetKind = object_kind_;
    record->opCode = operation;
    app_->GetTaskMgr()->RunTask(twTaskDataMeshSelection::kTaskId, record);
  }
  ReportCounts();
  Redraw(twRedrawView::kAllNow);
}

void twToolMeshSelection::HideMeshes(bool hide, int meshMode, bool visibleOnly, bool selectableOnly)
{
  if (twSurfaceMgr* meshes = DataBaseMgr()->GetSurfaceMgr()) {
    // The filter is state of the manager, so it must be set before the walk; ReportCounts sets a
    // different one for its own.
    meshes->SetTraversalFilter(true, visibleOnly, selectableOnly);
    theHideMeshFunc func(hide);
    meshes->ApplyMeshFunc(&func, meshMode, object_kind_, nullptr, 1);
  }
  InvalidateMeshTextures(kAllTextureLayers);
  Redraw(twRedrawView::kAllNow);
}

void twToolMeshSelection::RequestQuadMesh(bool dissolve)
{
  // A fresh record, not a cached one, so this method owns a reference and must release it on the
  // way out.
  twTaskData* record = twNewTaskRecord<twTaskData>(app_->GetTaskMgr(), twTaskDataMeshQuadEditor::kTaskId);
  if (!record)
    return;
  record->targetKind = object_kind_;
  if (auto* quad = dynamic_cast<twTaskDataMeshQuadEditor*>(record))
    quad->scope = 0;
  record->opCode = dissolve ? 1 : 0;
  // The base runs a copy of the record here and writes the results back into it, so the record
  // must live until this call returns. It then clears the face selection, whose indices no longer
  // fit.
  OnTaskRequest(twTaskDataMeshQuadEditor::kTaskId, record, true);
  record->Release();
}

void twToolMeshSelection::ReverseOrientation()
{
  twTaskMgr* tasks = app_->GetTaskMgr();
  if (twTaskData* record = twNewTaskRecord<twTaskData>(tasks, twTaskDataReverseOrientation::kTaskId)) {
    record->targetKind = object_kind_;
    record->opCode = 0;
    // Run directly, because OnTaskRequest would send this task to the background. OnTaskDone is
    // therefore not relied on, and the textures are invalidated below.
    tasks->RunTask(twTaskDataReverseOrientation::kTaskId, record);
    record->Release();
  }
  InvalidateMeshTextures(kAllTextureLayers);
  Redraw(twRedrawView::kAllNow);
}

void twToolMeshSelection::ReportVolumeAndArea()
{
  twSurfaceMgr* meshes = DataBaseMgr()->GetSurfaceMgr();
  if (!meshes)
    return;
  // Volume and area are given for exactly one selected mesh; with none or several the key does
  // nothing.
  const std::list<int>* selected = meshes->GetSelectionList();
  if (!selected || selected->size() != 1)
    return;
  twTriMesh* mesh = meshes->GetMesh(selected->front());
  if (!mesh)
    return;
  twMsg msg(twMsg::kNotice, kMsgTwoValues);
  msg.SetFloat(0, static_cast<float>(mesh->GetVolume()));
  msg.SetFloat(1, static_cast<float>(mesh->GetSurfaceArea()));
  app_->SendMsg(&msg);
}

void twToolMeshSelection::ReportSelection(float, float)
{
  twSurfaceMgr* meshes = DataBaseMgr()->GetSurfaceMgr();
  if (!meshes)
    return;
  const std::list<int>* selected = meshes->GetSelectionList();
  if (!selected || selected->empty()) {
    const twMsg msg = twMsg::Ints(twMsg::kNotice, kMsgNothingSelected);
    app_->SendMsg(&msg);
    return;
  }
  // The last entry of the selection list counts as the active object. If its id finds no object, 0
  // is sent in place of its user value.
  twBasicObject* active = meshes->GetObject(selected->back());
  const twMsg msg = twMsg::Ints(twMsg::kNotice, kMsgActiveObject, active ? active->GetUserValue() : 0);
  app_->SendMsg(&msg);
}

void twToolMeshSelection::ReportCounts()
{
  twSurfaceMgr* meshes = DataBaseMgr()->GetSurfaceMgr();
  if (!meshes)
    return;
  // Visibility is not asked for, so selected meshes that are hidden still count; those that cannot
  // be selected do not.
  meshes->SetTraversalFilter(true, false, true);
  theCountMeshFaceVertFunc count;
  meshes->ApplyMeshFunc(&count, kWalkSelectedMeshes, object_kind_, nullptr, 1);
  twMsg msg(twMsg::kStatus, kMsgCounts);
  msg.SetInt(0, count.meshes);
  msg.SetInt(1, count.faces);
  msg.SetInt(2, count.vertices);
  app_->SendMsg(&msg);
}

void twToolMeshSelection::RedrawSelection(bool) { Redraw(twRedrawView::kAllNow); }
