// twToolMeshFaceSelectionBase: the face tools' gestures, keys, weight field
// and the requests they run on private copies.

#include "twToolMeshFaceSelectionBase.h"

#include "theTurnOnOffWeightFieldFunc.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twMeshToolCodes.h"
#include "twNewTaskRecord.h"
#include "twShaderDataTriMeshVisible.h"
#include "twSurfaceMgr.h"
#include "twTaskDataDeleteMesh.h"
#include "twTaskDataMeshFaceFeatureSelect.h"
#include "twTaskDataMeshQuadEditor.h"
#include "twTaskDataMeshSelection.h"
#include "twTaskMgr.h"
#include "twTypeCodes.h"
#include "twVirtualKeys.h"

namespace face_selection_base {

using twMeshToolCode::kClearFaceSelection;
using twTypeCode::kConstrainedMeshes;
using twTypeCode::kMeshes;

// Operations of the selection task.
constexpr int kOpRemoveFaces = 4;
constexpr int kOpReplaceFaces = 5;
constexpr int kOpAddFaces = 6;
constexpr int kOpSelectAllFaces = 14;

// Selection modes of the face feature selection.
constexpr int kFeatureInvert = 2;
constexpr int kFeatureGrowSharp = 7;
constexpr int kFeatureQuadTriangles = 51;
constexpr float kSharpAngle = 10.0f;

// Deletions: quick, repairing (plain and constrained meshes).
constexpr int kDeleteQuick = 5;
constexpr int kDeleteRepairing = 2;
constexpr int kDeleteRepairingConstrained = 8;

// Quad task: pairing (0) or dissolving (1) the selected faces.
constexpr int kQuadScopeSelectedFaces = 1;

// Bool flag: how the selection task collects the faces of a box or lasso.
constexpr int kFlagCollectMode = 0x10D02;

constexpr int kTaskAnalyticSculpt = 0x200F;
constexpr int kTaskMeshCut = 0x2016;

// Render style of the selection layer while faces are worked on.
constexpr int32_t kStyleFaceWork = 3;

constexpr uint16_t kMsgSelectedFaces = 32;
constexpr uint16_t kMsgNothingSelected = 0;

bool IsBrushMode(int mode) { return mode == 2 || mode == 3; }

}  // namespace face_selection_base

twToolMeshFaceSelectionBase::twToolMeshFaceSelectionBase(int objectKind, bool weightField)
    : twToolMeshSelectionBase(objectKind), weightFieldOn(weightField)
{
  using namespace face_selection_base;
  mode = 1;
  overlay.kind = twMeshToolCode::kFigureRectangle;
  selectOp1 = kOpRemoveFaces;
  selectOp2 = kOpAddFaces;
  selectOp3 = kOpReplaceFaces;
  clearOp = kClearFaceSelection;
  brushMode1 = 0;
  brushMode2 = 0;
  backup_mode_ = 8;
}

// --- Life cycle ---------------------------------------------------------------------------------

bool twToolMeshFaceSelectionBase::Enter(bool sameGroup)
{
  using namespace face_selection_base;
  strokeOpen_ = false;
  const bool answer = twToolMeshSelectionBase::Enter(sameGroup);
  if (weightFieldOn)
    ApplyWeightField(theTurnOnOffWeightFieldFunc::kCreate);
  for (twShaderDataTriMeshVisible* r : {lists.selMeshVisible, lists.selMeshVisibleConstrained})
    if (r)
      r->renderStyle = kStyleFaceWork;
  // A face tool starts from an empty face selection, unless it comes from
  // another face tool, whose selection it carries on.
  if (!sameGroup)
    RunSelection(kClearFaceSelection);
  return answer;
}

bool twToolMeshFaceSelectionBase::EnterWithCollectMode(bool sameGroup, bool collectMode)
{
  app_->SetBooleanFlag(face_selection_base::kFlagCollectMode, collectMode, true);
  const bool answer = twToolMeshFaceSelectionBase::Enter(sameGroup);
  if (lists.mainList != twMeshToolRenderLists::kNoList)
    SetRedrawMode(lists.mainList);
  Redraw(twRedrawView::kAllQueued);
  return answer;
}

void twToolMeshFaceSelectionBase::Exit(bool sameGroup)
{
  EndOpenStroke();
  if (!sameGroup)
    RunSelection(twMeshToolCode::kClearFaceSelection);
  if (weightFieldOn)
    ApplyWeightField(theTurnOnOffWeightFieldFunc::kRemove);
  twToolMeshSelectionBase::Exit(sameGroup);
}

void twToolMeshFaceSelectionBase::Suspend()
{
  EndOpenStroke();
  twToolMeshSelectionBase::Suspend();
}

// Every mesh of the kind, hidden ones too: a mesh hidden while the tool was
// current would otherwise keep weights that later tasks read.
void twToolMeshFaceSelectionBase::ApplyWeightField(int action)
{
  twSurfaceMgr* surfaces = SurfaceMgr();
  if (!surfaces)
    return;
  surfaces->SetTraversalFilter(true, false, false);
  theTurnOnOffWeightFieldFunc f(action);
  surfaces->ApplyMeshFunc(&f, 0, object_kind_, nullptr, 1);
}

bool twToolMeshFaceSelectionBase::RunSelection(int operation)
{
  if (!selectionData)
    return false;
  selectionData->opCode = operation;
  selectionData->targetKind = object_kind_;
  return app_->GetTaskMgr()->RunTask(twTaskDataMeshSelection::kTaskId, selectionData);
}

// --- Strokes ------------------------------------------------------------------------------------

void twToolMeshFaceSelectionBase::OnLeftDownInMode(float x, float y)
{
  if (face_selection_base::IsBrushMode(mode)) {
    strokeOpen_ = true;
    strokeLast_ = {x, y};
  }
  twToolMeshSelectionBase::OnLeftDownInMode(x, y);
}

void twToolMeshFaceSelectionBase::OnLeftDragInMode(float x, float y)
{
  if (face_selection_base::IsBrushMode(mode)) {
    // A press the tool did not see (it became current mid-press) opens no
    // stroke: its steps are not painted.
    if (!strokeOpen_)
      return;
    strokeLast_ = {x, y};
  }
  twToolMeshSelectionBase::OnLeftDragInMode(x, y);
}

void twToolMeshFaceSelectionBase::OnLeftUpInMode(float x, float y)
{
  if (face_selection_base::IsBrushMode(mode)) {
    // The stroke was already ended when the tool was suspended.
    if (!strokeOpen_)
      return;
    strokeOpen_ = false;
  }
  twToolMeshSelectionBase::OnLeftUpInMode(x, y);
}

void twToolMeshFaceSelectionBase::EndOpenStroke()
{
  if (!strokeOpen_)
    return;
  strokeOpen_ = false;
  OnStrokeFinished(strokeLast_.x, strokeLast_.y);
}

void twToolMeshFaceSelectionBase::OnStrokeFinished(float, float)
{
  if (!keepWeights)
    ApplyWeightField(theTurnOnOffWeightFieldFunc::kReset);
}

// --- Reports ------------------------------------------------------------------------------------

void twToolMeshFaceSelectionBase::ReportSelection(float, float)
{
  using namespace face_selection_base;
  twSurfaceMgr* surfaces = SurfaceMgr();
  const int count = surfaces ? surfaces->CountSelectedFaces() : 0;
  const twMsg msg = count > 0 ? twMsg::Ints(twMsg::kStatus, kMsgSelectedFaces, count)
                              : twMsg(twMsg::kNotice, kMsgNothingSelected);
  app_->SendMsg(&msg);
}

// --- Buttons and keys ---------------------------------------------------------------------------

int twToolMeshFaceSelectionBase::ButtonDownMiddle(twVec2f pos)
{
  if (weightFieldOn)
    ApplyWeightField(theTurnOnOffWeightFieldFunc::kReset);
  return twToolMeshSelectionBase::ButtonDownMiddle(pos);
}

// Esc zeroes the weights of a tool that keeps a weight field.  A tool
// without one creates none: the field would outlive the tool.
void twToolMeshFaceSelectionBase::OnModifierKey(int modifier, int action)
{
  if (modifier != twModifierKey::Esc || action != twKeyAction::Down)
    return;
  update_on_exit_ = true;
  if (weightFieldOn)
    ApplyWeightField(theTurnOnOffWeightFieldFunc::kReset);
}

int twToolMeshFaceSelectionBase::OnCommand(int command, int action)
{
  using namespace face_selection_base;
  if (command != twToolCommand::Delete)
    return twToolMeshSelectionBase::OnCommand(command, action);
  if (action != twKeyAction::Down || !deleteData)
    return 1;
  int operation = kDeleteQuick;
  if (IsModifierHeld(twModifierKey::Ctrl)) {
    if (object_kind_ == kMeshes)
      operation = kDeleteRepairing;
    else if (object_kind_ == kConstrainedMeshes)
      operation = kDeleteRepairingConstrained;
    else
      return 1;
  }
  deleteData->opCode = operation;
  OnTaskRequest(twTaskDataDeleteMesh::kTaskId, deleteData, true);
  return 1;
}

void twToolMeshFaceSelectionBase::OnKey(int key, int action)
{
  using namespace face_selection_base;
  if (action != twKeyAction::Down) {
    twToolMeshSelectionBase::OnKey(key, action);
    return;
  }
  const bool ctrl = IsModifierHeld(twModifierKey::Ctrl);
  switch (key) {
    case 'A':
    case 'a':
      if (ctrl)
        return;
      RunSelection(kOpSelectAllFaces);
      ReportSelection(-1.0f, -1.0f);
      RedrawAfterKey();
      return;
    case 'I':
    case 'i':
      if (ctrl)
        return;
      RunFeatureSelection(kFeatureInvert, 0.0f);
      ReportSelection(-1.0f, -1.0f);
      RedrawAfterKey();
      return;
    case 'q': {
      auto* quad = twNewTaskRecord<twTaskDataMeshQuadEditor>(app_->GetTaskMgr(), twTaskDataMeshQuadEditor::kTaskId);
      if (!quad)
        return;
      quad->targetKind = object_kind_;
      quad->scope = kQuadScopeSelectedFaces;
      quad->opCode = ctrl ? 1 : 0;
      OnTaskRequest(twTaskDataMeshQuadEditor::kTaskId, quad, true);
      quad->Release();
      return;
    }
    case 's':
      RunFeatureSelection(kFeatureQuadTriangles, 0.0f);
      ReportSelection(-1.0f, -1.0f);
      return;
    case 't':
      RunFeatureSelection(kFeatureGrowSharp, kSharpAngle);
      ReportSelection(-1.0f, -1.0f);
      return;
    default: twToolMeshSelectionBase::OnKey(key, action); return;
  }
}

bool twToolMeshFaceSelectionBase::RunFeatureSelection(int selectionMode, float angle)
{
  auto* feature =
      twNewTaskRecord<twTaskDataMeshFaceFeatureSelect>(app_->GetTaskMgr(), twTaskDataMeshFaceFeatureSelect::kTaskId);
  if (!feature)
    return false;
  feature->targetKind = object_kind_;
  feature->selectionMode = selectionMode;
  feature->threshold = angle;
  const bool ok = app_->GetTaskMgr()->RunTask(twTaskDataMeshFaceFeatureSelect::kTaskId, feature);
  feature->Release();
  return ok;
}

// The selection layer of every visible view, then back to the main list.
void twToolMeshFaceSelectionBase::RedrawAfterKey()
{
  if (lists.selectionList == twMeshToolRenderLists::kNoList)
    return;
  twDisplayMgr* display = app_->GetDisplayMgr();
  if (lists.selMeshVisible)
    lists.selMeshVisible->param = display->GetNumVisibleViews();
  SetRedrawMode(lists.selectionList);
  Redraw(twRedrawView::kAllNow);
  SetRedrawMode(lists.mainList);
}

// --- Task requests ------------------------------------------------------------------------------

bool twToolMeshFaceSelectionBase::OnTaskRequest(int taskId, twTaskData* data, bool wait)
{
  using namespace face_selection_base;
  switch (taskId) {
    case twTaskDataMeshFaceFeatureSelect::kTaskId:
    case kTaskAnalyticSculpt:
    case kTaskMeshCut: return RunOnPrivateCopy(taskId, data, wait);
    default: return twToolMeshSelectionBase::OnTaskRequest(taskId, data, wait);
  }
}

// The requester's record never runs itself: a copy runs here and its
// results are copied back.  The answer is the run's.
bool twToolMeshFaceSelectionBase::RunOnPrivateCopy(int taskId, twTaskData* data, bool wait)
{
  using namespace face_selection_base;
  if (!data)
    return false;
  data->targetKind = object_kind_;
  twTaskData* copy = NewTaskCopy(taskId, data);
  if (!copy)
    return false;
  twTaskMgr* tasks = app_->GetTaskMgr();
  if (taskId == kTaskMeshCut)
    DataBaseMgr()->PrepareTopologyChange(-1);
  const bool ok = tasks->RunTask(taskId, copy);
  tasks->CopyTaskData(taskId, copy, data);
  copy->Release();
  switch (taskId) {
    case twTaskDataMeshFaceFeatureSelect::kTaskId: ReportSelection(-1.0f, -1.0f); break;
    case kTaskAnalyticSculpt: update_on_exit_ = true; break;
    case kTaskMeshCut:
      DataBaseMgr()->PackMeshes(-1);
      InvalidateMeshTextures(kAllTextureLayers);
      break;
    default: break;
  }
  if (wait)
    Redraw(twRedrawView::kAllQueued);
  return ok;
}
