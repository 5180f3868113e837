// twToolRhinoCamera: the right-button rows of the CAD host's navigation
// scheme; everything else comes from the Maya scheme in mode 0.

#include "twToolRhinoCamera.h"

#include "twCamera.h"
#include "twTaskDataCameraOp.h"
#include "twVirtualKeys.h"

twToolRhinoCamera::twToolRhinoCamera() : twToolMayaCamera(0) {}

// Ends the pan through the shared helper alone, so no redraw is asked for here.
int twToolRhinoCamera::ButtonUpMiddlePlain(twVec2f pos)
{
  EndMiddleDrag(pos);
  return 1;
}

// The modifiers choose only the pointer shape here. DragRight reads them again at every step, so
// changing keys in mid-drag changes what the next step does without a new press.
int twToolRhinoCamera::ButtonDownRight(twVec2f pos)
{
  // Comes before the new start point is kept, so rotation left from an earlier gesture is not
  // mixed with this one.
  FoldAndClear();
  last_ = pos;
  const bool shift = IsModifierHeld(twModifierKey::Shift);
  const bool ctrl = IsModifierHeld(twModifierKey::Ctrl);
  const bool alt = IsModifierHeld(twModifierKey::Alt);
  if (shift)
    SetCursorKind(ctrl || alt ? twCursorKind::Rotate : twCursorKind::Pan);
  else if (alt)
    SetCursorKind(twCursorKind::ScreenRotate);
  else if (ctrl) {
    SetCursorKind(twCursorKind::Dolly);
    StartRubberBand(pos);
  } else
    SetCursorKind(twCursorKind::Rotate);
  return 1;
}

int twToolRhinoCamera::DragRight(twVec2f pos)
{
  const bool shift = IsModifierHeld(twModifierKey::Shift);
  const bool ctrl = IsModifierHeld(twModifierKey::Ctrl);
  const bool alt = IsModifierHeld(twModifierKey::Alt);
  // Shift is tested first and Alt within it, so Shift with Alt goes by the view type even when
  // Ctrl is held too.
  if (shift) {
    if (alt)
      return NavigateByViewType(pos);
    return ctrl ? RotateStep(pos) : PanStep(pos);
  }
  // Alt outranks Ctrl, as in ButtonDownRight: both together roll.
  if (alt) {
    SetCursorKind(twCursorKind::ScreenRotate);
    RunCameraOp(twCameraOp::kRoll, last_, pos);
    RedrawActiveView(kRedrawMoving);
    return 1;
  }
  if (ctrl)
    return VerticalDollyStep(pos);
  return NavigateByViewType(pos);
}

int twToolRhinoCamera::ButtonUpRight(twVec2f)
{
  FoldAndClear();
  SetCursorKind(twCursorKind::Idle);
  return 1;
}

int twToolRhinoCamera::NavigateByViewType(twVec2f pos)
{
  // Without an active camera the view type cannot be asked, and the step goes on as a rotation.
  twCamera* camera = ActiveCamera();
  if (camera && twCamera::IsAxisView(camera->GetViewType()))
    return PanStep(pos);
  return RotateStep(pos);
}
