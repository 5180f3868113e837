// twToolMayaCamera: the handler grid of the button-and-modifier navigation
// scheme.  Presses fold what an earlier gesture left in the camera and
// choose the pointer shape, drags run one camera operation each and redraw,
// releases fold and pick the shape of whatever button is still held.

#include "twToolMayaCamera.h"

#include "twApp.h"
#include "twCamera.h"
#include "twDisplayMgr.h"
#include "twTaskDataCameraOp.h"
#include "twTaskDataTriangleInfo.h"
#include "twTaskMgr.h"
#include "twViewFlags.h"
#include "twVirtualKeys.h"

#include <GL/gl.h>

#include <cmath>

namespace {

// A lock needs the motion to lead along one axis by more than this.
constexpr float kAxisLockLead = 6.0f;

}  // namespace

twToolMayaCamera::twToolMayaCamera(int mode) : mode_(mode) {}

bool twToolMayaCamera::Enter(bool sameGroup)
{
  const bool answer = twToolCameraBase::Enter(sameGroup);
  PickPivot();
  RedrawActiveView(kRedrawMoving);
  SetCursorKind(twCursorKind::Idle);
  return answer;
}

// A rotation in progress is committed, so the tool pushed over this one
// meets a camera without a pending turn.
void twToolMayaCamera::Suspend() { RunCameraOps({twCameraOp::kFoldRotation}, Record::Fresh); }

void twToolMayaCamera::Resume() { RedrawActiveView(kRedrawMoving); }

void twToolMayaCamera::OnModifierKey(int modifier, int action)
{
  if (modifier != twModifierKey::Esc || action != twKeyAction::Down || !HasViewArea())
    return;
  RunCameraOps({twCameraOp::kFoldRotation, twCameraOp::kClearRotation, twCameraOp::kFrameActiveView});
  RedrawActiveView(kRedrawMoving);
}

void twToolMayaCamera::RedrawActiveView(int redrawMode)
{
  glFinish();
  glDrawBuffer(GL_BACK);
  twToolCameraBase::RedrawActiveView(redrawMode);
}

int twToolMayaCamera::HandleButton(int button, int action, twVec2f pos)
{
  return twToolAdaptor::OnMouseButton(button, action, pos);
}

void twToolMayaCamera::HandleWheel(int delta, twVec2f)
{
  FoldAndClear();
  WheelNotch({twCameraOp::kDollyHorizontal}, {WheelReach(), 10.0f}, delta < 0);
}

// --- Left button ------------------------------------------------------------------------------

int twToolMayaCamera::ButtonDownLeftPlain(twVec2f pos)
{
  last_ = pos;
  FoldAndClear();
  SetCursorKind(IsButtonHeld(kMiddleButton) || IsButtonHeld(kRightButton) ? twCursorKind::Dolly
                                                                           : twCursorKind::Rotate);
  return 1;
}

int twToolMayaCamera::ButtonDownLeftShift(twVec2f pos)
{
  last_ = pos;
  FoldAndClear();
  SetCursorKind(IsButtonHeld(kMiddleButton) ? twCursorKind::Dolly : twCursorKind::Rotate);
  return 1;
}

int twToolMayaCamera::ButtonDownLeftCtrl(twVec2f pos)
{
  last_ = pos;
  FoldAndClear();
  SetCursorKind(twCursorKind::ZoomRectangle);
  StartRubberBand(pos);
  return 1;
}

int twToolMayaCamera::DragLeftPlain(twVec2f pos)
{
  if (IsButtonHeld(kMiddleButton))
    return DollyStep(pos);
  if (IsButtonHeld(kRightButton))
    return VerticalDollyStep(pos);
  return RotateStep(pos);
}

int twToolMayaCamera::DragLeftShift(twVec2f pos)
{
  if (IsButtonHeld(kMiddleButton))
    return DollyStep(pos);
  // Measured from the press like every rotation, so the locked axis alone
  // decides the turn.
  if (const auto to = AxisLockStep(pos, twCursorKind::Rotate, twCursorKind::RotateHorizontal,
                                   twCursorKind::RotateVertical))
    RunCameraOp(twCameraOp::kRotate, last_, *to);
  RedrawActiveView(kRedrawMoving);
  return 1;
}

int twToolMayaCamera::DragLeftCtrl(twVec2f pos)
{
  SetCursorKind(twCursorKind::ZoomRectangle);
  DragRubberBand(pos);
  return 1;
}

int twToolMayaCamera::ButtonUpLeftPlain(twVec2f pos)
{
  last_ = pos;
  // Ctrl let go before the button: the band's release never comes.
  EraseRubberBand();
  FoldAndClear();
  if (IsButtonHeld(kMiddleButton)) {
    SetCursorKind(twCursorKind::Pan);
    RunCameraOps({twCameraOp::kClearRotation});
  } else if (IsButtonHeld(kRightButton)) {
    SetCursorKind(twCursorKind::ScreenRotate);
    RunCameraOps({twCameraOp::kClearRotation});
  } else {
    SetCursorKind(twCursorKind::Idle);
  }
  RedrawAfterRelease();
  return 1;
}

int twToolMayaCamera::ButtonUpLeftShift(twVec2f pos)
{
  last_ = pos;
  EraseRubberBand();
  FoldAndClear();
  SetCursorKind(IsButtonHeld(kMiddleButton) ? twCursorKind::Pan : twCursorKind::Idle);
  RedrawAfterRelease();
  return 1;
}

int twToolMayaCamera::ButtonUpLeftCtrl(twVec2f pos)
{
  ZoomToRectangle(pos);
  // Also after a click: the redraw takes the band off the screen.
  RedrawActiveView(kRedrawMoving);
  return 1;
}

// --- Middle button ----------------------------------------------------------------------------

int twToolMayaCamera::StartMiddleDrag(twVec2f pos)
{
  last_ = pos;
  FoldAndClear();
  SetCursorKind(IsButtonHeld(kLeftButton) ? twCursorKind::Dolly : twCursorKind::Pan);
  return 1;
}

int twToolMayaCamera::DragMiddlePlain(twVec2f pos) { return PanStep(pos); }

int twToolMayaCamera::DragMiddleShift(twVec2f pos)
{
  // The pan measures from the last step, which stays on the locked axis.
  if (const auto to =
          AxisLockStep(pos, twCursorKind::Pan, twCursorKind::PanHorizontal, twCursorKind::PanVertical)) {
    RunCameraOp(twCameraOp::kPan, last_, *to);
    last_ = *to;
  }
  RedrawActiveView(kRedrawMoving);
  return 1;
}

void twToolMayaCamera::EndMiddleDrag(twVec2f pos)
{
  last_ = pos;
  FoldAndClear();
  SetCursorKind(IsButtonHeld(kLeftButton) ? twCursorKind::Rotate : twCursorKind::Idle);
}

int twToolMayaCamera::ButtonUpMiddlePlain(twVec2f pos)
{
  EndMiddleDrag(pos);
  RedrawAfterRelease();
  return 1;
}

int twToolMayaCamera::ButtonUpMiddleShift(twVec2f pos) { return ButtonUpMiddlePlain(pos); }

// --- Right button -----------------------------------------------------------------------------

int twToolMayaCamera::ButtonDownRight(twVec2f pos)
{
  last_ = pos;
  if (mode_ == 0) {
    FoldAndClear();
    SetCursorKind(twCursorKind::ScreenRotate);
  } else if (mode_ == 1) {
    if (!IsModifierHeld(twModifierKey::Shift) && !IsModifierHeld(twModifierKey::Ctrl)) {
      FoldAndClear();
      SetCursorKind(twCursorKind::Rotate);
    } else {
      RunCameraOps({twCameraOp::kClearRotation});
    }
  }
  return 1;
}

int twToolMayaCamera::DragRight(twVec2f pos)
{
  const bool shift = IsModifierHeld(twModifierKey::Shift);
  const bool ctrl = IsModifierHeld(twModifierKey::Ctrl);
  if (mode_ == 0) {
    // Shift decides over Ctrl.
    RunCameraOp(shift ? twCameraOp::kPitch : ctrl ? twCameraOp::kYaw : twCameraOp::kRoll, last_, pos);
    RedrawActiveView(kRedrawMoving);
    return 1;
  }
  if (mode_ != 1)
    return 0;
  if (shift && ctrl) {
    SetCursorKind(twCursorKind::ScreenRotate);
    RunCameraOp(twCameraOp::kRoll, last_, pos);
    RedrawActiveView(kRedrawMoving);
    return 1;
  }
  if (shift)
    return PanStep(pos);
  if (ctrl)
    return VerticalDollyStep(pos);
  return RotateStep(pos);
}

int twToolMayaCamera::ButtonUpRight(twVec2f)
{
  FoldAndClear();
  if (mode_ == 1)
    SetCursorKind(twCursorKind::Idle);
  RedrawAfterRelease();
  return 1;
}

// --- Shared steps -----------------------------------------------------------------------------

void twToolMayaCamera::FoldAndClear() { RunCameraOps({twCameraOp::kFoldRotation, twCameraOp::kClearRotation}); }

int twToolMayaCamera::RotateStep(twVec2f pos)
{
  SetCursorKind(twCursorKind::Rotate);
  RunCameraOp(twCameraOp::kRotate, last_, pos);
  RedrawActiveView(kRedrawMoving);
  return 1;
}

int twToolMayaCamera::PanStep(twVec2f pos)
{
  SetCursorKind(twCursorKind::Pan);
  RunCameraOp(twCameraOp::kPan, last_, pos);
  last_ = pos;
  RedrawActiveView(kRedrawMoving);
  return 1;
}

int twToolMayaCamera::DollyStep(twVec2f pos)
{
  SetCursorKind(twCursorKind::Dolly);
  RunCameraOp(DollyOperation(), last_, pos);
  last_ = pos;
  RedrawActiveView(kRedrawMoving);
  return 1;
}

int twToolMayaCamera::VerticalDollyStep(twVec2f pos)
{
  SetCursorKind(twCursorKind::Dolly);
  RunCameraOp(twCameraOp::kDollyVertical, last_, pos);
  last_ = pos;
  RedrawActiveView(kRedrawMoving);
  return 1;
}

void twToolMayaCamera::RedrawAfterRelease()
{
  if (app_->GetBooleanFlag(twViewFlag::kRedrawAfterRotation))
    RedrawActiveView(kRedrawReleased);
}

std::optional<twVec2f> twToolMayaCamera::AxisLockStep(twVec2f pos, int undecided, int horizontal, int vertical)
{
  if (CursorKind() == undecided) {
    switch (LeadingAxis(pos)) {
      case Axis::Horizontal: SetCursorKind(horizontal); break;
      case Axis::Vertical: SetCursorKind(vertical); break;
      case Axis::Undecided: return std::nullopt;
    }
  }
  const int lock = CursorKind();
  if (lock == horizontal)
    return twVec2f(pos.x, last_.y);
  if (lock == vertical)
    return twVec2f(last_.x, pos.y);
  return std::nullopt;
}

twToolMayaCamera::Axis twToolMayaCamera::LeadingAxis(twVec2f pos) const
{
  const float across = std::fabs(pos.x - last_.x);
  const float up = std::fabs(pos.y - last_.y);
  if (across - up > kAxisLockLead)
    return Axis::Horizontal;
  if (up - across > kAxisLockLead)
    return Axis::Vertical;
  return Axis::Undecided;
}

int twToolMayaCamera::DollyOperation()
{
  return app_->GetBooleanFlag(twViewFlag::kHorizontalDollyChosen) ? twCameraOp::kDollyHorizontal
                                                                  : twCameraOp::kDollyVertical;
}

// The surface point under the middle of the view becomes the centre, so
// later rotations orbit about what the user looks at; the eye stays.  The
// pick is a task of another module: without it, or without a face hit
// (the only case in which the task fills the point), the centre stays
// where it is.
void twToolMayaCamera::PickPivot()
{
  if (!app_->GetBooleanFlag(twViewFlag::kPivotPick) || !HasViewArea())
    return;
  twDisplayMgr* display = app_->GetDisplayMgr();
  twTaskDataTriangleInfo pick;
  pick.x = static_cast<float>(display->GetActiveViewWidth() / 2);
  pick.y = static_cast<float>(display->GetActiveViewHeight() / 2);
  if (!app_->GetTaskMgr()->RunTask(twTaskDataTriangleInfo::kTaskId, &pick) || !pick.faceHit)
    return;
  const twVec3d& p = pick.point;
  twCamera* camera = ActiveCamera();
  if (camera && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
    camera->SetCenter(p.x, p.y, p.z);
}
