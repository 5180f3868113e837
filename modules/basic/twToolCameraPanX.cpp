#include "twToolCameraPanX.h"

#include "twTaskDataCameraOp.h"

int twToolCameraPanX::HandleDrag(twVec2f pos)
{
  SetCursorKind(twCursorKind::PanHorizontal);
  // The remembered position keeps the press's height, so vertical motion
  // never builds up.
  const twVec2f to(pos.x, last_.y);
  RunCameraOp(twCameraOp::kPan, last_, to);
  last_ = to;
  RedrawActiveView(kRedrawMoving);
  return 1;
}

void twToolCameraPanX::HandleWheel(int delta, twVec2f)
{
  WheelNotch({twCameraOp::kPan}, {20.0f, 10.0f}, delta > 0);
}
