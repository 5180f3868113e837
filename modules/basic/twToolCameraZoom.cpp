/*
 * Stretches a rubber band from press to release, then zooms to it if the rectangle counts as one.
 */
#include "twToolCameraZoom.h"

namespace {

using twMouseAction::kPress;
using twMouseAction::kRelease;

}  // namespace

int twToolCameraZoom::HandleButton(int, int action, twVec2f pos)
{
  if (action == kPress) {
    // HandleDrag leaves last_ alone, so it still holds the press point at the release.
    last_ = pos;
    SetCursorKind(twCursorKind::ZoomRectangle);
    StartRubberBand(pos);
  } else if (action == kRelease) {
    if (ZoomToRectangle(pos))
      RedrawActiveView(kRedrawMoving);
    else
      // No redraw follows to replace the band.
      EraseRubberBand();
  }
  return 1;
}

int twToolCameraZoom::HandleDrag(twVec2f pos)
{
  SetCursorKind(twCursorKind::ZoomRectangle);
  DragRubberBand(pos);
  return 1;
}
