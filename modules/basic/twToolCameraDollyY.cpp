/*
 * Runs the vertical dolly for drags; entry clears the flag twToolCameraDollyX sets.
 */
#include "twToolCameraDollyY.h"

#include "twApp.h"
#include "twTaskDataCameraOp.h"
#include "twViewFlags.h"

bool twToolCameraDollyY::Enter(bool sameGroup)
{
  const bool answer = twToolCameraBase::Enter(sameGroup);
  // With false here, twToolMayaCamera::DollyOperation answers kDollyVertical.
  app_->SetBooleanFlag(twViewFlag::kHorizontalDollyChosen, false, true);
  return answer;
}

int twToolCameraDollyY::HandleDrag(twVec2f pos)
{
  SetCursorKind(twCursorKind::Dolly);
  RunCameraOp(twCameraOp::kDollyVertical, last_, pos);
  last_ = pos;
  RedrawActiveView(kRedrawMoving);
  return 1;
}
