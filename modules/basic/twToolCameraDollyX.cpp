/*
 * Feeds drags and wheel notches to the horizontal dolly, and marks that dolly as the chosen one
 * once the base tool has entered.
 */
#include "twToolCameraDollyX.h"

#include "twApp.h"
#include "twTaskDataCameraOp.h"
#include "twViewFlags.h"

bool twToolCameraDollyX::Enter(bool sameGroup)
{
  const bool answer = twToolCameraBase::Enter(sameGroup);
  app_->SetBooleanFlag(twViewFlag::kHorizontalDollyChosen, true, true);
  return answer;
}

int twToolCameraDollyX::HandleDrag(twVec2f pos)
{
  SetCursorKind(twCursorKind::Dolly);
  RunCameraOp(twCameraOp::kDollyHorizontal, last_, pos);
  // The next drag measures from here, so each event dollies by its own step only.
  last_ = pos;
  RedrawActiveView(kRedrawMoving);
  return 1;
}

void twToolCameraDollyX::HandleWheel(int delta, twVec2f)
{
  WheelNotch({twCameraOp::kDollyHorizontal}, {WheelReach(), 10.0f}, delta < 0);
}
