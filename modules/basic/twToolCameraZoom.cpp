#include "twToolCameraZoom.h"

#include "twTaskDataCameraOp.h"

namespace {

constexpr int kPress = 0;
constexpr int kRelease = 1;
// Squared pixels a rectangle's diagonal must exceed.
constexpr double kMinDiagonalSquared = 100.0;

}  // namespace

int twToolCameraZoom::HandleButton(int, int action, twVec2f pos)
{
  if (action == kPress) {
    last_ = pos;
    SetCursorKind(twCursorKind::ZoomRectangle);
    StartRubberBand(pos);
  } else if (action == kRelease) {
    const twVec2d diagonal = twVec2d(pos) - twVec2d(last_);
    if (diagonal.LengthSquared() > kMinDiagonalSquared) {
      RunCameraOp(pos.x < last_.x ? twCameraOp::kZoomOutToRectangle : twCameraOp::kZoomToRectangle, last_, pos);
      RedrawActiveView(kRedrawMoving);
    } else {
      // No redraw follows to replace the band.
      EraseRubberBand();
    }
  }
  return 1;
}

int twToolCameraZoom::HandleDrag(twVec2f pos)
{
  SetCursorKind(twCursorKind::ZoomRectangle);
  DragRubberBand(pos);
  return 1;
}
