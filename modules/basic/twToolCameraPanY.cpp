/*
 * Pans vertically only: last_ (5, 5) and a pointer at (9, 8) give (5, 8).
 */
#include "twToolCameraPanY.h"

#include "twTaskDataCameraOp.h"

int twToolCameraPanY::HandleDrag(twVec2f pos)
{
  SetCursorKind(twCursorKind::PanVertical);
  const twVec2f to(last_.x, pos.y);
  RunCameraOp(twCameraOp::kPan, last_, to);
  last_ = to;
  RedrawActiveView(kRedrawMoving);
  return 1;
}
