/*
 * Rotates by horizontal motion alone.
 */
#include "twToolCameraTumbleX.h"

#include "twTaskDataCameraOp.h"

int twToolCameraTumbleX::HandleDrag(twVec2f pos)
{
  SetCursorKind(twCursorKind::RotateHorizontal);
  // last_ is not advanced, so each drag gives the whole turn from the same start, not a further
  // step.
  RunCameraOp(twCameraOp::kRotate, last_, {pos.x, last_.y});
  RedrawActiveView(kRedrawMoving);
  return 1;
}

void twToolCameraTumbleX::HandleWheel(int delta, twVec2f)
{
  WheelNotch({twCameraOp::kRotate, twCameraOp::kFoldRotation, twCameraOp::kClearRotation}, {20.0f, 10.0f}, delta > 0);
}
