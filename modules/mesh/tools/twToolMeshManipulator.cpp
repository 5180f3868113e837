// twToolMeshManipulator: the widget's states (hidden, shown, grabbed), the
// drag steps, the drop and the task filter of the widget tools.

#include "twToolMeshManipulator.h"

#include "theAddMeshXformFunc.h"
#include "theApplyMeshXformFunc.h"
#include "theResetMeshCoordFrameFunc.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twMat4.h"
#include "twMeshToolCodes.h"
#include "twSurfaceMgr.h"
#include "twTaskData.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTypeCodes.h"
#include "twViewFlags.h"
#include "twVirtualKeys.h"
#include "twWidget.h"
#include "twWidgetData.h"

#include <list>

// Named: the sources of the module share unity batches.
namespace manipulator_tool {

using twMeshToolCode::kCompositeA;
using twMeshToolCode::kCompositeB;
using twTypeCode::kConstrainedMeshes;
using twTypeCode::kMeshes;

constexpr int kFlagFrameKey = twViewFlag::kMeshBoxKind;
// Dropping the widget also puts every mesh's frame matrices back to the
// identity.
constexpr int kFlagResetFramesOnDrop = 0x18101;

// Tasks the filter refuses while a widget edit may be open: they would
// change or drop the meshes under it.
constexpr int kTaskDelete = 0x200B;
constexpr int kTaskDecimate = 0x2012;
constexpr int kTaskSubdivide = 0x2013;
constexpr int kTaskCopy = 0x2014;
constexpr int kTaskExtend = 0x2015;
constexpr int kTaskReverseOrientation = 0x2021;
// The transform tasks, and the operation of each that needs a selection.
constexpr int kTaskTranslate = 0x2023;
constexpr int kTaskScale = 0x2024;
constexpr int kTaskRotate = 0x2025;
constexpr int kTranslateSelected = 0;
constexpr int kRotateSelected = 1;
constexpr int kScaleSelected = 1;
// What the Left and Right keys request; nothing runs.
constexpr int kTaskKeyLeft = 0xE001;
constexpr int kTaskKeyRight = 0xE002;

constexpr int kWalkAllMeshes = 0;
constexpr int kWalkSelectedMeshes = 1;
constexpr int kRedrawAllAndObjects = -5;

}  // namespace manipulator_tool

twToolMeshManipulator::twToolMeshManipulator(int objectKind) : twToolMeshSelection(objectKind) {}

// --- Life cycle ---------------------------------------------------------------------------------

bool twToolMeshManipulator::Enter(bool sameGroup)
{
  const bool answer = twToolMeshSelection::Enter(sameGroup);
  // With no earlier view on record, the first press after entering cannot count as a change of
  // view.
  lastView = -1;
  twWidgetData* data = GetWidgetData();
  // A widget whose record is already marked shown keeps its place; otherwise it appears only if
  // something is selected, since ShowAtSelection ignores an empty box.
  if (data && !data->shown)
    ShowAtSelection(SelectionBox());
  return answer;
}

void twToolMeshManipulator::Exit(bool sameGroup)
{
  // The edit ends before everything else because it may set update_on_exit_, which
  // FlushPendingRefresh reads and clears below. Exit has no cursor position to pass, so it gives
  // zeros.
  EndWidgetEdit(0.0f, 0.0f);
  InvalidateMeshTextures(kAllTextureLayers);
  HideWidgetObjects();
  FlushPendingRefresh();
  twToolMeshSelection::Exit(sameGroup);
}

void twToolMeshManipulator::EndWidgetEdit(float x, float y)
{
  twWidgetData* data = GetWidgetData();
  if (!data)
    return;
  // The finishing hook runs while the widget is still shown and its drag not yet ended. Its answer
  // can only raise the flag, so a refresh left pending by an earlier change survives an edit that
  // changed nothing.
  if (FinishWidgetEdit(x, y))
    update_on_exit_ = true;
  OnWidgetDragEnding();
  data->shown = false;
  GetWidget()->EndDrag();
  OnWidgetDragEnded();
}

void twToolMeshManipulator::ShowAtSelection(const twBox3f& box)
{
  twWidgetData* data = GetWidgetData();
  // An empty box leaves the widget as it was, so without a selection the mouse keeps working as
  // the selection tool.
  if (!data || box.IsEmpty())
    return;
  data->shown = true;
  OnSelectionBoxShown();
  FitWidgetToBox(box, 0);
}

bool twToolMeshManipulator::SyncWidget()
{
  twWidgetData* data = GetWidgetData();
  if (!data || !data->shown)
    return false;
  // Fitted to whatever box there is, an empty one included.
  const twBox3f box = SelectionBox();
  OnSelectionBoxShown();
  FitWidgetToBox(box, refitOnSync ? 1 : 0);
  Redraw(twRedrawView::kAllQueued);
  return true;
}

// --- Keys ---------------------------------------------------------------------------------------

int twToolMeshManipulator::OnCommand(int command, int action)
{
  switch (command) {
  case twToolCommand::Delete:
    return 0;
  case twToolCommand::Left:
  case twToolCommand::Right:
    if (action != twKeyAction::Down)
      return 0;
    // The key goes through the virtual task filter, so a subclass can act on it by overriding
    // OnTaskRequest; the filter here just answers true. The null request is allowed because the
    // filter checks data before writing to it.
    OnTaskRequest(command == twToolCommand::Left ? manipulator_tool::kTaskKeyLeft : manipulator_tool::kTaskKeyRight,
                  nullptr, false);
    Redraw(twRedrawView::kAllNow);
    return 1;
  default:
    return twToolMeshSelection::OnCommand(command, action);
  }
}

// --- The left and middle buttons ----------------------------------------------------------------

int twToolMeshManipulator::ButtonDownLeft(twVec2f pos)
{
  twWidgetData* data = GetWidgetData();
  if (!data || !data->shown) {
    // The selection tool handles the press whatever the first hook answers. The second hook is
    // skipped when the first returned true, as the redraw is then already due.
    const bool before = OnButtonDownWithoutWidget(pos.x, pos.y);
    twToolMeshSelection::ButtonDownLeft(pos);
    const bool after = !before && OnButtonDownWithoutWidgetAfter(pos.x, pos.y);
    if (before || after)
      Redraw(twRedrawView::kAllQueued);
    return 0;
  }

  // A press in another view than the last one ends the edit of that view
  // first: the meshes are shown there with what the edit did.
  const int view = app_->GetDisplayMgr()->GetActiveView();
  // For example, a press in view 2 followed by one in view 0 finishes the edit here, while a
  // second press in view 2 does not. The value -1 means there was no press yet.
  if (lastView != -1 && lastView != view && FinishWidgetEdit(pos.x, pos.y))
    update_on_exit_ = true;
  // Recorded before AcceptButtonDown, so a press the subclass refuses still counts as the last
  // view.
  lastView = view;
  if (!AcceptButtonDown(pos.x, pos.y))
    return 0;

  twWidget* widget = GetWidget();
  if (!widget->BeginDrag(pos.x, pos.y)) {
    if (OnWidgetMissed(pos.x, pos.y))
      Redraw(twRedrawView::kAllQueued);
    return 0;
  }
  // Position and matrix are kept as they stand once the grab succeeded, for subclasses that need
  // the start of the drag.
  widget->GetPosition(&dragStartPosition);
  widget->GetMatrix(dragStartMatrix.m);
  twXformf atGrab;
  GetWidgetTransform(atGrab);
  // Sets the starting point of the drag steps; it must come before the first DragWidget, whose
  // Next call works out each increment from it.
  dragStep_.Begin(atGrab);
  OnWidgetDragStart();
  // Shift is tested before Ctrl, so holding both gives the Shift mode. These hooks run after
  // OnWidgetDragStart.
  if (IsModifierHeld(twModifierKey::Shift))
    OnWidgetGrabbedShift(pos.x, pos.y);
  else if (IsModifierHeld(twModifierKey::Ctrl))
    OnWidgetGrabbedCtrl(pos.x, pos.y);
  else
    OnWidgetGrabbed(pos.x, pos.y);
  return 1;
}

int twToolMeshManipulator::DragLeft(twVec2f pos)
{
  twWidgetData* data = GetWidgetData();
  if (!data || !data->shown)
    return twToolMeshSelection::DragLeft(pos);
  // AcceptDrag is asked even when no handle is held, so an override must not assume a running
  // drag.
  if (AcceptDrag(pos.x, pos.y) && data->dragging)
    DragWidget(pos.x, pos.y);
  return 0;
}

void twToolMeshManipulator::DragWidget(float x, float y)
{
  // When the widget does not take the move, nothing is applied and nothing is redrawn.
  if (!GetWidget()->Drag(x, y))
    return;
  twXformf after;
  GetWidgetTransform(after);
  twXformf increment;
  // A step without an increment leaves the meshes alone, but the scene is still refreshed because
  // the widget itself took the move.
  if (dragStep_.Next(after, increment))
    ApplyDragIncrement(increment);
  Refresh(false);
}

int twToolMeshManipulator::ButtonUpLeft(twVec2f pos)
{
  twWidgetData* data = GetWidgetData();
  if (!data || !data->shown) {
    twToolMeshSelection::ButtonUpLeft(pos);
    // The gesture may have made a selection: the widget comes to it.
    if (GetWidgetData())
      ShowAtSelection(SelectionBox());
    Redraw(twRedrawView::kAllQueued);
    return 0;
  }
  // The release ends only the drag. The edit stays open, so several drags can follow one another
  // before FinishWidgetEdit is called.
  if (!AcceptButtonUp(pos.x, pos.y) || !data->dragging)
    return 0;
  OnWidgetDragEnding();
  GetWidget()->EndDrag();
  OnWidgetDragEnded();
  RedrawAllViews();
  return 1;
}

int twToolMeshManipulator::ButtonDownMiddle(twVec2f pos)
{
  // The edit is finished before the selection tool sees the press, so the finishing hook works on
  // the selection as the edit left it, whatever that tool then does with it.
  EndWidgetEdit(pos.x, pos.y);
  twToolMeshSelection::ButtonDownMiddle(pos);
  HideWidgetObjects();
  InvalidateTextures();
  FlushPendingRefresh();
  // This walk covers all meshes of the tool's kind, not just the selected ones. It comes after
  // EndWidgetEdit so that the finishing hook still finds the frames as the edit left them.
  if (app_->GetBooleanFlag(manipulator_tool::kFlagResetFramesOnDrop))
    if (twSurfaceMgr* meshes = SurfaceMgr()) {
      theResetMeshCoordFrameFunc reset;
      meshes->ApplyMeshFunc(&reset, manipulator_tool::kWalkAllMeshes, object_kind_, nullptr, 1);
    }
  Redraw(twRedrawView::kAllQueued);
  return 0;
}

// The three default grab hooks map plain, Shift and Ctrl to widget modes 0, 1 and 2; an override
// replaces that mapping for its tool.
void twToolMeshManipulator::OnWidgetGrabbed(float, float)
{
  if (twWidget* widget = GetWidget())
    widget->SetMode(0);
}

void twToolMeshManipulator::OnWidgetGrabbedShift(float, float)
{
  if (twWidget* widget = GetWidget())
    widget->SetMode(1);
}

void twToolMeshManipulator::OnWidgetGrabbedCtrl(float, float)
{
  if (twWidget* widget = GetWidget())
    widget->SetMode(2);
}

// --- Drawing ------------------------------------------------------------------------------------

void twToolMeshManipulator::RedrawSelection(bool) {}

void twToolMeshManipulator::RestoreMainList()
{
  twDisplayMgr* display = app_->GetDisplayMgr();
  // The mode is set only when it differs, but the redraw is queued in both cases.
  if (display->GetRedrawMode() != lists.mainList)
    display->SetRedrawMode(lists.mainList);
  display->Redraw(twRedrawView::kAllQueued);
}

void twToolMeshManipulator::RedrawAllViews() { Redraw(twRedrawView::kAllNow); }

void twToolMeshManipulator::Refresh(bool allViews) { RedrawInMotion(allViews); }

void twToolMeshManipulator::InvalidateTextures()
{
  // Layer 4 goes stale for every kind, and a second call adds the layer of the tool's own kind:
  // plain meshes end with 4 and 1, constrained meshes with 4 and 2. A kind not listed falls back
  // to all layers.
  InvalidateMeshTextures(4);
  if (object_kind_ == manipulator_tool::kMeshes)
    InvalidateMeshTextures(1);
  else if (object_kind_ == manipulator_tool::kCompositeA || object_kind_ == manipulator_tool::kCompositeB)
    InvalidateMeshTextures(3);
  else if (object_kind_ == manipulator_tool::kConstrainedMeshes)
    InvalidateMeshTextures(2);
  else
    InvalidateMeshTextures(kAllTextureLayers);
}

void twToolMeshManipulator::FlushPendingRefresh()
{
  if (update_on_exit_ && object_kind_ == manipulator_tool::kMeshes)
    DataBaseMgr()->UpdateManagers(-1);
  // Cleared for every kind, including those that skip the manager update, so a repeated call does
  // nothing until another change sets the flag.
  update_on_exit_ = false;
}

void twToolMeshManipulator::InvalidateTexturesOfOtherViews()
{
  if (app_->GetDisplayMgr()->GetNumVisibleViews() >= 2)
    InvalidateMeshTextures(kAllTextureLayers);
}

// --- Frames, selection and the meshes' transforms -----------------------------------------------

int twToolMeshManipulator::FrameKey() { return app_->GetLongFlag(manipulator_tool::kFlagFrameKey); }

bool twToolMeshManipulator::HasSelectedMeshes()
{
  twSurfaceMgr* meshes = SurfaceMgr();
  const std::list<int>* selected = meshes ? meshes->GetSelectionList() : nullptr;
  // No mesh manager, no list and an empty list all count as no selection.
  return selected && !selected->empty();
}

twTriMesh* twToolMeshManipulator::ActiveMesh()
{
  twSurfaceMgr* meshes = SurfaceMgr();
  return meshes ? meshes->GetMesh(meshes->GetActiveObjectIndex()) : nullptr;
}

twBox3f twToolMeshManipulator::SelectionBox() { return DataBaseMgr()->GetBoundingBox(1, FrameKey()); }

twBox3f twToolMeshManipulator::SelectedMeshesBox()
{
  twSurfaceMgr* meshes = SurfaceMgr();
  return meshes ? meshes->GetBoundingBox(1, FrameKey()) : twBox3f();
}

void twToolMeshManipulator::PlaceWidget(bool atOrigin, bool keepWorldAxes)
{
  twWidget* widget = GetWidget();
  twSurfaceMgr* meshes = SurfaceMgr();
  if (!widget || !meshes)
    return;
  const int key = FrameKey();
  const twVec3f centre = atOrigin ? twVec3f(0.0f, 0.0f, 0.0f) : meshes->GetActiveVector(key);
  widget->SetPosition(centre.x, centre.y, centre.z);
  // Key 2 and the layouts (5 and up) carry no frame matrix of their own.
  const bool framed = key == 0 || key == 1 || key == 3 || key == 4;
  // With key 3 the widget takes the active mesh's frame matrix; with key 2 or 6, or when world
  // axes are asked for, its matrix is reset instead.
  if (framed && !keepWorldAxes)
    widget->SetMatrix(meshes->GetActiveMatrix(key).m);
  else
    widget->ResetMatrix();
}

void twToolMeshManipulator::ComposeIntoSelection(const twXformf& increment)
{
  twSurfaceMgr* meshes = SurfaceMgr();
  if (!meshes)
    return;
  // The filter is state held by the manager, so it is set right before the walk rather than
  // relying on what an earlier caller left there.
  meshes->SetTraversalFilter(true, true, false);
  theAddMeshXformFunc compose(FrameKey(), increment);
  meshes->ApplyMeshFunc(&compose, manipulator_tool::kWalkSelectedMeshes, object_kind_, nullptr, 1);
}

bool twToolMeshManipulator::ApplySelectionTransforms()
{
  twSurfaceMgr* meshes = SurfaceMgr();
  if (!meshes)
    return false;
  meshes->SetTraversalFilter(true, true, false);
  theApplyMeshXformFunc apply(FrameKey());
  meshes->ApplyMeshFunc(&apply, manipulator_tool::kWalkSelectedMeshes, object_kind_, nullptr, 1);
  // True says that a mesh manager was there and the walk was made, not that any mesh was changed.
  return true;
}

// --- Task requests ------------------------------------------------------------------------------

bool twToolMeshManipulator::OnTaskRequest(int taskId, twTaskData* data, bool wait)
{
  // Stamped before the dispatch, so the handlers here and the selection tool alike receive the
  // request with this tool's kind.
  if (data)
    data->targetKind = object_kind_;
  switch (taskId) {
  case manipulator_tool::kTaskDelete:
  case manipulator_tool::kTaskDecimate:
  case manipulator_tool::kTaskSubdivide:
  case manipulator_tool::kTaskCopy:
  case manipulator_tool::kTaskExtend:
  case manipulator_tool::kTaskReverseOrientation:
    return false;
  case manipulator_tool::kTaskTranslate:
    return RequestTransform(taskId, data, wait, manipulator_tool::kTranslateSelected);
  case manipulator_tool::kTaskRotate:
    return RequestTransform(taskId, data, wait, manipulator_tool::kRotateSelected);
  case manipulator_tool::kTaskScale:
    return RequestScale(data, wait);
  case manipulator_tool::kTaskKeyLeft:
  case manipulator_tool::kTaskKeyRight:
    return true;
  default:
    return twToolMeshSelection::OnTaskRequest(taskId, data, wait);
  }
}

// The task runs here on a copy of the request and answers with its
// result; the copy goes back into the request whether the run succeeded
// or not (a failed run may still have written its outputs).
bool twToolMeshManipulator::RequestTransform(int taskId, twTaskData* request, bool wait, int guardedOperation)
{
  if (!request)
    return false;
  twTaskData* record = NewTaskCopy(taskId, request);
  if (!record)
    return false;
  // Only the guarded operation needs a selection: a translate with opCode 0 and nothing selected
  // is refused, while one with opCode 1 goes on to the task. The copy already exists at this
  // point, so this early return has to release it.
  if (record->opCode == guardedOperation && !HasSelectedMeshes()) {
    record->Release();
    return false;
  }
  twTaskMgr* tasks = app_->GetTaskMgr();
  const bool ok = tasks->RunTask(taskId, record);
  // The outputs must be copied back before the record is released below.
  tasks->CopyTaskData(taskId, record, request);
  InvalidateMeshTextures(kAllTextureLayers);
  // Runs after a failed task too, so the widget is refitted and the managers marked for refresh
  // whatever the result.
  AfterRunHere(wait);
  record->Release();
  return ok;
}

// Scaling the selected meshes goes to the worker (true once started; the
// end comes back through OnTaskDone); any other scale runs here and
// answers its result.
bool twToolMeshManipulator::RequestScale(twTaskData* request, bool wait)
{
  // Comes before the checks, so the overlay state is reset even when the request is null or gets
  // refused.
  ResetOverlayState();
  if (!request)
    return false;
  if (request->opCode == manipulator_tool::kScaleSelected) {
    if (!HasSelectedMeshes())
      return false;
    // The pending flag is not raised here, as the meshes have yet to be scaled; OnTaskDone raises
    // it when the run ends with state 3.
    return RunInBackground(manipulator_tool::kTaskScale, request);
  }
  twTaskData* record = NewTaskCopy(manipulator_tool::kTaskScale, request);
  if (!record)
    return false;
  twTaskMgr* tasks = app_->GetTaskMgr();
  const bool ok = tasks->RunTask(manipulator_tool::kTaskScale, record);
  tasks->CopyTaskData(manipulator_tool::kTaskScale, record, request);
  InvalidateMeshTextures(4);
  InvalidateMeshTextures(1);
  AfterRunHere(wait);
  record->Release();
  return ok;
}

void twToolMeshManipulator::AfterRunHere(bool wait)
{
  update_on_exit_ = true;
  RefitVisibleWidget();
  // Without wait the flag stays set, and the managers are updated at the next flush: when the
  // widget is dropped, when the tool is left, or when a scale task reports its end.
  if (wait) {
    ResetOverlayState();
    FlushPendingRefresh();
    Redraw(manipulator_tool::kRedrawAllAndObjects);
  }
}

void twToolMeshManipulator::RefitVisibleWidget()
{
  twWidget* widget = GetWidget();
  // Goes by the widget's own visibility rather than the shown byte that SyncWidget tests.
  if (!widget || !widget->IsVisible())
    return;
  const twBox3f box = SelectedMeshesBox();
  // Unlike SyncWidget, this leaves the widget where it is when the box is empty.
  if (box.IsEmpty())
    return;
  OnSelectionBoxShown();
  FitWidgetToBox(box, 0);
}

bool twToolMeshManipulator::OnTaskDone(int taskId, twTaskData* data, int state)
{
  // Only the scale task is finished here; the end of any other task, and its record, are left to
  // the selection tool.
  if (taskId != manipulator_tool::kTaskScale)
    return twToolMeshSelection::OnTaskDone(taskId, data, state);
  InvalidateMeshTextures(kAllTextureLayers);
  RefitVisibleWidget();
  // The worker scaled the meshes: the managers follow as after a run here.
  if (state == 3)
    update_on_exit_ = true;
  // Must follow the state check, since it acts on the flag set there. With another state it still
  // carries out a refresh that was pending from before.
  FlushPendingRefresh();
  Redraw(twRedrawView::kAllQueued);
  // The record is released last, and only on this path; the caller must not use it after a scale
  // task was answered here.
  if (data)
    data->Release();
  return true;
}
