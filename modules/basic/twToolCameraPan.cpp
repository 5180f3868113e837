/*
 * Pans in steps, each drag starting from where the last one ended.
 */
#include "twToolCameraPan.h"

#include "twTaskDataCameraOp.h"

int twToolCameraPan::HandleDrag(twVec2f pos)
{
  SetCursorKind(twCursorKind::Pan);
  RunCameraOp(twCameraOp::kPan, last_, pos);
  last_ = pos;
  RedrawActiveView(kRedrawMoving);
  return 1;
}
