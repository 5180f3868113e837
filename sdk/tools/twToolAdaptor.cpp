// twToolAdaptor: event grid, task requests, display switches and the
// wheel / arrow-key editors shared by every tool.
//
// Task records are reference counted and may come from any module.  A
// record the tool hands to another thread or task is always a fresh copy
// made by the task manager, so the requester's record is never shared with
// a run it does not wait for; the copy's one reference goes with it and is
// given back in OnTaskDone.

#include "twToolAdaptor.h"

#include "tw2DImageMgr.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twMarkerMgr.h"
#include "twMsg.h"
#include "twMultiWidget.h"
#include "twPlane3d.h"
#include "twTaskData.h"
#include "twTaskMgr.h"
#include "twToolMgr.h"
#include "twVirtualKeys.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int kSizeFlag = 0x44002;        // float: radius of the selection sphere
constexpr int kSecondSizeFlag = 0x44003;  // float: radius of the selection circle
constexpr int kCurrentAnalyticFlag = 0x27000;  // long: the analytic object being edited

// Display switches of the function keys.
constexpr int kFlagMeshesShown = 0x10105;
constexpr int kFlagTextureSwitch = 0x10113;
constexpr int kFlagSmoothShading = 0x10107;
constexpr int kFlagBackFaces = 0x10110;
constexpr int kFlagColourMode = 0x20071;  // long
constexpr int kFlagHoleOutlines = 0x1010D;
constexpr int kFlagMeshSurface = 0x10106;
constexpr int kFlagWireFrame = 0x10108;
constexpr int kFlagF6 = 0x15001;
constexpr int kFlagShiftF6 = 0x15002;
constexpr int kFlagPickCheck = 0x1220F;

constexpr int kTaskBackupField = 1;
// Operation codes of the field backup whose aftermath the tool handles.
constexpr int kCommitMeshGeometry = 56;
constexpr int kRestoreMeshGeometry = 57;
constexpr int kRestoreMeshesFromFile = 61;

constexpr uint16_t kMsgKeyBinding = 71;

bool IsGrowKey(int command) { return command == twToolCommand::Up || command == twToolCommand::NumpadAdd; }
bool IsShrinkKey(int command)
{
  return command == twToolCommand::Down || command == twToolCommand::NumpadSubtract;
}

// ASCII only: bindings are made with plain characters, and a virtual-key
// code of a letter is its upper-case character.
int LowerAscii(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// The analytic editors: per part type, the edit step (1-8) and the amount
// it takes for the wheel, for Up / Down and for Left / Right.
enum AmountKind { kAmountU, kAmountV, kAmountMin, kAmountOne };
struct AnalyticEdit {
  int step;
  AmountKind amount;
};
struct AnalyticPartEdits {
  AnalyticEdit wheel, upDown, leftRight;
};
// The row index is the part type, so rows must stay in order and a new type goes at the end. In
// row 0, for instance, Up and Down make step 2 with 1 % of the v extent, while the wheel and Left
// and Right make step 1 with 1 % of the u extent.
constexpr AnalyticPartEdits kAnalyticEdits[] = {
    {{1, kAmountU}, {2, kAmountV}, {1, kAmountU}},        // 0
    {{1, kAmountU}, {1, kAmountU}, {1, kAmountU}},        // 1
    {{2, kAmountV}, {2, kAmountV}, {2, kAmountV}},        // 2
    {{3, kAmountMin}, {3, kAmountMin}, {3, kAmountMin}},  // 3
    {{4, kAmountOne}, {4, kAmountOne}, {5, kAmountOne}},  // 4
    {{4, kAmountOne}, {4, kAmountOne}, {4, kAmountOne}},  // 5
    {{5, kAmountOne}, {5, kAmountOne}, {5, kAmountOne}},  // 6
    {{6, kAmountOne}, {6, kAmountOne}, {6, kAmountOne}},  // 7
    {{7, kAmountU}, {8, kAmountV}, {7, kAmountU}},        // 8
    {{7, kAmountU}, {7, kAmountU}, {7, kAmountU}},        // 9
    {{8, kAmountV}, {8, kAmountV}, {8, kAmountV}},        // 10
};

const AnalyticPartEdits* FindAnalyticEdits(const twAnalyticPick& pick)
{
  // Part types outside 0 to 10 have no row; the null tells both editors to leave the input
  // unhandled.
  if (pick.partType < 0 || pick.partType >= static_cast<int>(std::size(kAnalyticEdits)))
    return nullptr;
  return &kAnalyticEdits[pick.partType];
}

}  // namespace

twToolAdaptor::twToolAdaptor(int objectKind, Variant variant) : object_kind_(objectKind), variant_(variant) {}

// The other methods reach the managers through app_ without a check, so this has to be called
// before events or task requests come in.
twApp* twToolAdaptor::SetApp(twApp* app) { return app_ = app; }

int twToolAdaptor::SetID(int toolId) { return tool_id_ = toolId; }

// Drops work still marked from an earlier visit, since Exit acts on the two marks but does not
// clear them.
bool twToolAdaptor::Enter(bool)
{
  update_on_exit_ = false;
  pack_on_exit_ = false;
  return false;
}

// Carries out the work put off during the visit. The managers are updated before the meshes are
// packed; a mesh geometry commit or restore that already updated them in RunBackupTask has cleared
// its mark, so the update is not done twice.
void twToolAdaptor::Exit(bool)
{
  if (update_on_exit_)
    DataBaseMgr()->UpdateManagers(-1);
  if (pack_on_exit_)
    DataBaseMgr()->PackMeshes(-1);
}

int twToolAdaptor::OnMouseButton(int button, int action, twVec2f pos)
{
  // Runs before the range check, so it also sees buttons and actions that have no handler.
  PreMouseButton(pos);
  // Rows: action (down, up, double click); columns: button.
  static constexpr Handler kDispatchers[3][3] = {
      {&twToolAdaptor::ButtonDownLeft, &twToolAdaptor::ButtonDownMiddle, &twToolAdaptor::ButtonDownRight},
      {&twToolAdaptor::ButtonUpLeft, &twToolAdaptor::ButtonUpMiddle, &twToolAdaptor::ButtonUpRight},
      {&twToolAdaptor::DoubleClickLeft, &twToolAdaptor::DoubleClickMiddle, &twToolAdaptor::DoubleClickRight},
  };
  if (button < 0 || button > 2 || action < 0 || action > 2)
    return 0;
  // Action is the row and button the column: a release of the middle button is action 1, button 1
  // and lands in ButtonUpMiddle, which then picks a variant by modifier.
  return (this->*kDispatchers[action][button])(pos);
}

int twToolAdaptor::OnMouseDrag(twVec2f pos)
{
  PreMouseDrag(pos);
  static constexpr Handler kDrags[3] = {&twToolAdaptor::DragLeft, &twToolAdaptor::DragMiddle,
                                        &twToolAdaptor::DragRight};
  // A state of 0 counts as pressed here. The buttons are tried left, middle, right and the first
  // match ends the search, so with left and right both down the drag is a left drag.
  twToolMgr* tools = app_->GetToolMgr();
  for (int button = 0; button < 3; ++button)
    if (tools->GetMouseButtonState(button) == 0)
      return (this->*kDrags[button])(pos);
  return 0;
}

int twToolAdaptor::OnMouseMotion(twVec2f pos)
{
  PreMouseMotion(pos);
  return MouseMotion(pos);
}

// Handles the function keys that switch display flags. The result is 0 for input not taken;
// otherwise it is the outcome of the redraw, or 1 for F9, which needs none.
int twToolAdaptor::OnCommand(int command, int action)
{
  if (action != twKeyAction::Down)
    return 0;
  const bool shift = IsModifierHeld(twModifierKey::Shift);
  // Shift wins over Ctrl, as in ByModifier: with both held, F3 changes the colour mode and F2 is
  // left unhandled.
  const bool ctrl = !shift && IsModifierHeld(twModifierKey::Ctrl);
  switch (command) {
  case twToolCommand::F2:
    if (shift)
      return 0;
    if (ctrl) {
      ToggleBooleanFlag(kFlagMeshesShown);
      return Redraw(twRedrawView::kAllNow);
    }
    ToggleBooleanFlag(kFlagTextureSwitch);
    if (variant_ == Variant::Common)
      InvalidateMeshTextures(1);
    return Redraw(twRedrawView::kAllNow);
  case twToolCommand::F3:
    if (shift)
      app_->SetLongFlag(kFlagColourMode, app_->GetLongFlag(kFlagColourMode) == 0 ? 1 : 0, true);
    else
      ToggleBooleanFlag(ctrl ? kFlagBackFaces : kFlagSmoothShading);
    return Redraw(twRedrawView::kAllNow);
  case twToolCommand::F4:
    ToggleBooleanFlag(shift ? kFlagHoleOutlines : ctrl ? kFlagMeshSurface : kFlagWireFrame);
    return Redraw(twRedrawView::kAllNow);
  case twToolCommand::F6:
    if (shift)
      ToggleBooleanFlag(kFlagShiftF6);
    else if (!ctrl)
      ToggleBooleanFlag(kFlagF6);
    return Redraw(twRedrawView::kAllNow);
  case twToolCommand::F9:
    // A pick option: nothing on screen changes until the next pick.
    ToggleBooleanFlag(kFlagPickCheck);
    return 1;
  default:
    return 0;
  }
}

void twToolAdaptor::OnKey(int key, int)
{
  // SetKeyBinding folds case the same way, so the virtual-key code 65 and a binding made for 'A'
  // both become 97 and meet.
  key = LowerAscii(key);
  // Only a key that fits a char can have been bound.
  if (key < 0 || key > 0xFF)
    return;
  // The cast to char matches the one made when binding, so codes above 127 find their entry
  // whether or not char is signed.
  const auto it = key_bindings_.find(static_cast<char>(key));
  if (it == key_bindings_.end())
    return;
  const twMsg msg = twMsg::Ints(twMsg::kNotice, kMsgKeyBinding, it->second);
  app_->SendMsg(&msg);
}

void twToolAdaptor::SetKeyBinding(int value, char key)
{
  key_bindings_[static_cast<char>(LowerAscii(static_cast<unsigned char>(key)))] = value;
}

// Chooses how a task runs. The backup task has its own path, run mode 1 goes to a background copy,
// modes 0 and 2 and a null record go straight to RunTask, and any other mode is refused.
bool twToolAdaptor::OnTaskRequest(int taskId, twTaskData* data, bool redraw)
{
  if (data)
    data->targetKind = object_kind_;
  if (taskId == kTaskBackupField)
    return RunBackupTask(data, redraw);

  // The redraw argument is not passed on: a background run gets its redraw from OnTaskDone once it
  // has finished.
  if (data && data->runMode == 1)
    return RunInBackground(taskId, data);
  if (data && data->runMode != 0 && data->runMode != 2)
    return false;
  const bool ok = app_->GetTaskMgr()->RunTask(taskId, data);
  if (ok && redraw)
    Redraw(twRedrawView::kAllQueued);
  return ok;
}

// The backup runs on a copy so that the task cannot keep or change the
// requester's record; its answer does not matter to the caller, who only
// asked for the step to be taken.
bool twToolAdaptor::RunBackupTask(twTaskData* request, bool redraw)
{
  if (!request)
    return true;
  twTaskMgr* tasks = app_->GetTaskMgr();
  // Null when no module registered the backup task: there is nothing to
  // run, but the aftermath below still belongs to the request.
  if (twTaskData* copy = NewTaskCopy(kTaskBackupField, request)) {
    tasks->RunTask(kTaskBackupField, copy);
    copy->Release();
  }
  switch (request->opCode) {
  case kCommitMeshGeometry:
    // A commit brings forward an update put off until Exit and clears the mark; with nothing put
    // off there is no work to do.
    if (update_on_exit_) {
      update_on_exit_ = false;
      DataBaseMgr()->UpdateManagers(-1);
    }
    break;
  case kRestoreMeshGeometry:
    // The restore updates the managers at once whether or not an update was pending, and that
    // covers the pending one, so Exit must not repeat it.
    update_on_exit_ = false;
    DataBaseMgr()->UpdateManagers(-1);
    InvalidateMeshTextures(1);
    break;
  case kRestoreMeshesFromFile:
    // Unlike the restore above, this leaves the mark alone, so an update put off earlier still
    // runs in Exit.
    InvalidateMeshTextures(1);
    break;
  default:
    break;
  }
  if (redraw)
    Redraw(twRedrawView::kAllQueued);
  return true;
}

// Returns a record holding one reference that belongs to the caller, who must release it or leave
// it to a background run. Null means there is nothing to release.
twTaskData* twToolAdaptor::NewTaskCopy(int taskId, const twTaskData* request)
{
  twTaskMgr* tasks = app_->GetTaskMgr();
  // Null for a task no module registered.
  twTaskData* copy = tasks->CreateTaskData(taskId);
  if (!copy)
    return nullptr;
  copy->AddRef();
  tasks->CopyTaskData(taskId, request, copy);
  return copy;
}

bool twToolAdaptor::RunInBackground(int taskId, const twTaskData* request)
{
  // Without a request the run would start from a default record nobody
  // asked for.
  if (!request || app_->IsBusy())
    return false;
  twTaskData* copy = NewTaskCopy(taskId, request);
  if (!copy)
    return false;
  // A refused start will never be reported through OnTaskDone, so the
  // reference meant for that report is given up here.
  if (app_->GetTaskMgr()->RunTaskInBackground(tool_id_, taskId, copy) < 0) {
    copy->Release();
    return false;
  }
  // The reference now belongs to the run, so the copy is not released here; OnTaskDone does that.
  return true;
}

// Runs the task on a copy while the caller waits, so the task is never given the requester's own
// record. False means no request, no such task, or a task that failed.
bool twToolAdaptor::RunOnCopy(int taskId, const twTaskData* request, bool redraw)
{
  twTaskData* copy = request ? NewTaskCopy(taskId, request) : nullptr;
  if (!copy)
    return false;
  const bool ran = app_->GetTaskMgr()->RunTask(taskId, copy);
  // Asked for whether or not the run succeeded, unlike in OnTaskRequest, which redraws only after
  // success.
  if (redraw)
    Redraw(twRedrawView::kAllQueued);
  copy->Release();
  return ran;
}

// Takes the end of a background run. The record must not be null, and the tool must not use it
// after this call, because the reference RunInBackground left with the run is given back here.
bool twToolAdaptor::OnTaskDone(int, twTaskData* data, int)
{
  InvalidateMeshTextures(kAllTextureLayers);
  Redraw(twRedrawView::kAllQueued);
  data->Release();
  return true;
}

// A negative delta grows the flag; a delta of 0 falls on the shrinking side.
bool twToolAdaptor::WheelScaleFlag(float delta, twVec2f)
{
  ScaleFloatFlag(kSizeFlag, delta < 0);
  return true;
}

// Goes through ScaleFlagUp and ScaleFlagDown rather than scaling directly, and reports the key as
// taken whatever they return.
bool twToolAdaptor::KeyScaleFlag(int command, int action)
{
  if (action != twKeyAction::Down)
    return false;
  if (IsGrowKey(command)) {
    ScaleFlagUp(command);
    return true;
  }
  if (IsShrinkKey(command)) {
    ScaleFlagDown(command);
    return true;
  }
  return false;
}

bool twToolAdaptor::WheelScaleSecondFlag(float delta, twVec2f)
{
  ScaleFloatFlag(kSecondSizeFlag, delta < 0);
  return true;
}

bool twToolAdaptor::KeyScaleSecondFlag(int command, int action)
{
  if (action != twKeyAction::Down)
    return false;
  if (IsGrowKey(command)) {
    ScaleSecondFlagUp(command);
    return true;
  }
  if (IsShrinkKey(command)) {
    ScaleSecondFlagDown(command);
    return true;
  }
  return false;
}

void twToolAdaptor::WheelStepMarker(float delta, twVec2f)
{
  twMarkerMgr* markers = DataBaseMgr()->GetMarkerMgr();
  if (!markers)
    return;
  if (delta < 0)
    markers->StepPrevious(1);
  else
    markers->StepNext(1);
}

bool twToolAdaptor::KeyStepMarker(int command, int action)
{
  twMarkerMgr* markers = DataBaseMgr()->GetMarkerMgr();
  if (!markers || action != twKeyAction::Down)
    return false;
  if (IsGrowKey(command)) {
    markers->StepPrevious(1);
    return true;
  }
  if (IsShrinkKey(command)) {
    markers->StepNext(1);
    return true;
  }
  return false;
}

int twToolAdaptor::WheelEditAnalytic(float delta, twVec2f, const twAnalyticPick& pick)
{
  const AnalyticPartEdits* edits = FindAnalyticEdits(pick);
  if (!edits)
    return 0;
  // The sign runs against the delta: a positive delta on part type 0 with a u extent of 10 calls
  // EditStep1 with -0.1.
  return EditAnalytic(edits->wheel.step, edits->wheel.amount, delta > 0 ? -1.0f : 1.0f) ? 1 : 0;
}

// Up and Right add, Down and Left subtract; the numpad keys that scale the size flags are not
// taken here.
bool twToolAdaptor::KeyEditAnalytic(int command, int action, const twAnalyticPick& pick)
{
  const AnalyticPartEdits* edits = FindAnalyticEdits(pick);
  if (!edits || action != twKeyAction::Down)
    return false;
  switch (command) {
  case twToolCommand::Up:
    return EditAnalytic(edits->upDown.step, edits->upDown.amount, 1.0f);
  case twToolCommand::Down:
    return EditAnalytic(edits->upDown.step, edits->upDown.amount, -1.0f);
  case twToolCommand::Right:
    return EditAnalytic(edits->leftRight.step, edits->leftRight.amount, 1.0f);
  case twToolCommand::Left:
    return EditAnalytic(edits->leftRight.step, edits->leftRight.amount, -1.0f);
  default:
    return false;
  }
}

// The input has been matched to an edit before the primitive is read, so
// that input the editors do not take never touches the manager.
bool twToolAdaptor::EditAnalytic(int step, int amountKind, float sign)
{
  twAnalyticSurfaceMgr* analytics = DataBaseMgr()->GetAnalyticSurfaceMgr();
  if (!analytics)
    return false;
  const int id = app_->GetLongFlag(kCurrentAnalyticFlag);
  twPlane3d frame;
  analytics->GetPlane(id)->GetPlane(frame);
  // 1 % of the extent per step, so a primitive of any size changes at the
  // same visible rate.
  const double su = (frame.umax - frame.umin) * 0.01;
  const double sv = (frame.vmax - frame.vmin) * 0.01;
  double amount = 1.0;
  // kAmountMin takes the smaller step: extents of 10 by 4 give 0.04. kAmountOne falls to the
  // default and keeps the plain 1.0 set above, whatever the size of the primitive.
  switch (amountKind) {
  case kAmountU: amount = su; break;
  case kAmountV: amount = sv; break;
  case kAmountMin: amount = std::min(su, sv); break;
  default: break;
  }
  const float signedAmount = sign * static_cast<float>(amount);
  // Cases 1 to 8 cover the step numbers in kAnalyticEdits. A new number in the table needs a case
  // here, or the edit would be reported as done without a call.
  switch (step) {
  case 1: analytics->EditStep1(id, signedAmount); break;
  case 2: analytics->EditStep2(id, signedAmount); break;
  case 3: analytics->EditStep3(id, signedAmount); break;
  case 4: analytics->EditStep4(id, signedAmount); break;
  case 5: analytics->EditStep5(id, signedAmount); break;
  case 6: analytics->EditStep6(id, signedAmount); break;
  case 7: analytics->EditStep7(id, signedAmount); break;
  case 8: analytics->EditStep8(id, signedAmount); break;
  default: break;
  }
  return true;
}

// This and the eleven handlers after it add only the modifier choice to the button and action
// already settled by the caller; ByModifier ends in the Shift, Ctrl or plain variant.
int twToolAdaptor::ButtonDownLeft(twVec2f pos)
{
  return ByModifier(pos, &twToolAdaptor::ButtonDownLeftShift, &twToolAdaptor::ButtonDownLeftCtrl,
                    &twToolAdaptor::ButtonDownLeftPlain);
}
int twToolAdaptor::ButtonDownMiddle(twVec2f pos)
{
  return ByModifier(pos, &twToolAdaptor::ButtonDownMiddleShift, &twToolAdaptor::ButtonDownMiddleCtrl,
                    &twToolAdaptor::ButtonDownMiddlePlain);
}
int twToolAdaptor::ButtonDownRight(twVec2f pos)
{
  return ByModifier(pos, &twToolAdaptor::ButtonDownRightShift, &twToolAdaptor::ButtonDownRightCtrl,
                    &twToolAdaptor::ButtonDownRightPlain);
}
int twToolAdaptor::ButtonUpLeft(twVec2f pos)
{
  return ByModifier(pos, &twToolAdaptor::ButtonUpLeftShift, &twToolAdaptor::ButtonUpLeftCtrl,
                    &twToolAdaptor::ButtonUpLeftPlain);
}
int twToolAdaptor::ButtonUpMiddle(twVec2f pos)
{
  return ByModifier(pos, &twToolAdaptor::ButtonUpMiddleShift, &twToolAdaptor::ButtonUpMiddleCtrl,
                    &twToolAdaptor::ButtonUpMiddlePlain);
}
int twToolAdaptor::ButtonUpRight(twVec2f pos)
{
  return ByModifier(pos, &twToolAdaptor::ButtonUpRightShift, &twToolAdaptor::ButtonUpRightCtrl,
                    &twToolAdaptor::ButtonUpRightPlain);
}
int twToolAdaptor::DoubleClickLeft(twVec2f pos)
{
  return ByModifier(pos, &twToolAdaptor::DoubleClickLeftShift, &twToolAdaptor::DoubleClickLeftCtrl,
                    &twToolAdaptor::DoubleClickLeftPlain);
}
int twToolAdaptor::DoubleClickMiddle(twVec2f pos)
{
  return ByModifier(pos, &twToolAdaptor::DoubleClickMiddleShift, &twToolAdaptor::DoubleClickMiddleCtrl,
                    &twToolAdaptor::DoubleClickMiddlePlain);
}
int twToolAdaptor::DoubleClickRight(twVec2f pos)
{
  return ByModifier(pos, &twToolAdaptor::DoubleClickRightShift, &twToolAdaptor::DoubleClickRightCtrl,
                    &twToolAdaptor::DoubleClickRightPlain);
}
int twToolAdaptor::DragLeft(twVec2f pos)
{
  return ByModifier(pos, &twToolAdaptor::DragLeftShift, &twToolAdaptor::DragLeftCtrl, &twToolAdaptor::DragLeftPlain);
}
int twToolAdaptor::DragMiddle(twVec2f pos)
{
  return ByModifier(pos, &twToolAdaptor::DragMiddleShift, &twToolAdaptor::DragMiddleCtrl,
                    &twToolAdaptor::DragMiddlePlain);
}
int twToolAdaptor::DragRight(twVec2f pos)
{
  return ByModifier(pos, &twToolAdaptor::DragRightShift, &twToolAdaptor::DragRightCtrl,
                    &twToolAdaptor::DragRightPlain);
}

bool twToolAdaptor::ScaleFlagUp(int)
{
  ScaleFloatFlag(kSizeFlag, true);
  return true;
}
bool twToolAdaptor::ScaleFlagDown(int)
{
  ScaleFloatFlag(kSizeFlag, false);
  return true;
}
bool twToolAdaptor::ScaleSecondFlagUp(int)
{
  ScaleFloatFlag(kSecondSizeFlag, true);
  return true;
}
bool twToolAdaptor::ScaleSecondFlagDown(int)
{
  ScaleFloatFlag(kSecondSizeFlag, false);
  return true;
}

// An id of -1 stands for no widget; otherwise the widget is looked up afresh on each call, so no
// pointer is kept here.
twWidget* twToolAdaptor::GetWidget()
{
  if (widget_id_ == -1)
    return nullptr;
  return app_->GetToolMgr()->GetWidget(widget_id_);
}

twMultiWidget* twToolAdaptor::GetMultiWidget() { return dynamic_cast<twMultiWidget*>(GetWidget()); }

twWidgetData* twToolAdaptor::GetWidgetData()
{
  twWidget* widget = GetWidget();
  return widget ? widget->GetWidgetData() : nullptr;
}

// The modifiers are read when the event arrives, so pressing Shift in the middle of a drag moves
// the following drag events to the Shift variant. Shift is tested first and wins over Ctrl.
int twToolAdaptor::ByModifier(twVec2f pos, Handler shift, Handler ctrl, Handler plain)
{
  if (IsModifierHeld(twModifierKey::Shift))
    return (this->*shift)(pos);
  if (IsModifierHeld(twModifierKey::Ctrl))
    return (this->*ctrl)(pos);
  return (this->*plain)(pos);
}

bool twToolAdaptor::IsModifierHeld(int modifier)
{
  return app_->GetToolMgr()->GetModifierKeyState(modifier) == twModifierKey::Held;
}

void twToolAdaptor::ToggleBooleanFlag(int flagId) { app_->SetBooleanFlag(flagId, !app_->GetBooleanFlag(flagId), true); }

// Holding Shift makes the steps coarse. Fine steps do not cancel exactly: 10 grows to 10.5 and
// shrinks back to 9.975, while 2.0 and 0.5 undo each other.
void twToolAdaptor::ScaleFloatFlag(int flagId, bool grow)
{
  const bool coarse = IsModifierHeld(twModifierKey::Shift);
  const double factor = grow ? (coarse ? 2.0 : 1.05) : (coarse ? 0.5 : 0.95);
  app_->SetFloatFlag(flagId, static_cast<float>(app_->GetFloatFlag(flagId) * factor), true);
}

bool twToolAdaptor::Redraw(int viewId) { return app_->GetDisplayMgr()->Redraw(viewId); }

// True means the display was already in this mode and nothing was set; false means the mode was
// changed, not that the call failed.
bool twToolAdaptor::SetRedrawMode(int mode)
{
  twDisplayMgr* display = app_->GetDisplayMgr();
  if (display->GetRedrawMode() == mode)
    return true;
  display->SetRedrawMode(mode);
  return false;
}

void twToolAdaptor::InvalidateMeshTextures(int layer)
{
  if (tw2DImageMgr* images = DataBaseMgr()->Get2DImageMgr())
    images->InvalidateMeshTextures(layer);
}

void twToolAdaptor::InvalidateViewTextures()
{
  if (tw2DImageMgr* images = DataBaseMgr()->Get2DImageMgr())
    images->InvalidateViewTextures(kAllTextureLayers);
}

// Both sides must be positive, so a view collapsed to 0 width or height counts as no area, as does
// a missing display manager.
bool twToolAdaptor::HasViewArea()
{
  twDisplayMgr* display = app_->GetDisplayMgr();
  return display && display->GetActiveViewWidth() > 0 && display->GetActiveViewHeight() > 0;
}

twDataBaseMgr* twToolAdaptor::DataBaseMgr() { return app_->GetDataBaseMgr(); }
