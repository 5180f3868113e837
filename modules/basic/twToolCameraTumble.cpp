#include "twToolCameraTumble.h"

#include "twTaskDataCameraOp.h"

int twToolCameraTumble::HandleDrag(twVec2f pos)
{
  // The first held button in the order left, middle, right decides, so
  // left and right together rotate.
  if (IsButtonHeld(kLeftButton)) {
    SetCursorKind(twCursorKind::Rotate);
    RunCameraOp(twCameraOp::kRotate, last_, pos);
  } else if (IsButtonHeld(kMiddleButton)) {
    SetCursorKind(twCursorKind::Pan);
    RunCameraOp(twCameraOp::kPan, last_, pos);
    last_ = pos;
  } else if (IsButtonHeld(kRightButton)) {
    SetCursorKind(twCursorKind::ScreenRotate);
    RunCameraOp(twCameraOp::kRoll, last_, pos);
  } else {
    return 0;
  }
  RedrawActiveView(kRedrawMoving);
  return 1;
}

void twToolCameraTumble::HandleWheel(int delta, twVec2f) { DollyWheel(delta); }
