/*
 * Rotates by vertical motion alone.
 */
#include "twToolCameraTumbleY.h"

#include "twTaskDataCameraOp.h"

int twToolCameraTumbleY::HandleDrag(twVec2f pos)
{
  SetCursorKind(twCursorKind::RotateVertical);
  RunCameraOp(twCameraOp::kRotate, last_, {last_.x, pos.y});
  RedrawActiveView(kRedrawMoving);
  return 1;
}

void twToolCameraTumbleY::HandleWheel(int delta, twVec2f)
{
  // The order matters: the fold commits the notch's turn before the clear drops what is pending.
  WheelNotch({twCameraOp::kRotate, twCameraOp::kFoldRotation, twCameraOp::kClearRotation}, {10.0f, 20.0f}, delta > 0);
}
