/*
 * Turns left-button gestures into hole bridges or hole selections. The press decides between the
 * two: when a hole is grabbed in the bridging mode the gesture is a bridge drag, otherwise a
 * rectangle starts. The drag and the release follow that choice through dragFromHole and
 * rubberBand, which each press clears first. For a rectangle, holeSelectionData collects one
 * corner at the press and the other at the release, and then goes to the selection task.
 */
#include "twToolMeshHoleFiller.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twMeshToolCodes.h"
#include "twSurfaceMgr.h"
#include "twTaskDataMeshHoleSelection.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twVirtualKeys.h"

namespace {

constexpr int kByRectangle = 2;
// Hole selection by rectangle: replace, add, remove.
constexpr int kReplaceHoles = 1;
constexpr int kAddHoles = 2;
constexpr int kRemoveHoles = 3;

constexpr int kDragBridges = 1;
using twMeshToolCode::kFigureLine;
using twMeshToolCode::kFigureRectangle;

}  // namespace

twToolMeshHoleFiller::twToolMeshHoleFiller(int objectKind, int mode)
    : twToolMeshHoleFillBase(objectKind), fillerMode(static_cast<uint8_t>(mode))
{
}

int twToolMeshHoleFiller::ButtonDownLeft(twVec2f pos)
{
  rubberBand = false;
  dragFromHole = false;
  EraseLines();
  ResetIndices();
  const bool grabbed = fillerMode == kDragBridges && GrabHole(pos.x, pos.y);
  if (grabbed) {
    overlay.kind = kFigureLine;
  } else {
    ResetIndices();
    rubberBand = true;
    overlay.kind = kFigureRectangle;
    // All three points start at the press, so the first drag event at that same point compares
    // equal in DragLeft and draws nothing.
    overlay.a = overlay.b = overlay.c = twVec2d(pos);
    if (holeSelectionData) {
      holeSelectionData->pickLeft = pos.x;
      holeSelectionData->pickTop = pos.y;
    }
  }
  CountHoles();
  return 1;
}

int twToolMeshHoleFiller::DragLeft(twVec2f pos)
{
  if (dragFromHole) {
    BridgeDrag(pos.x, pos.y);
    return 1;
  }
  const twVec2d cursor(pos);
  if (!rubberBand || cursor == overlay.c)
    return 0;
  MoveXor(First(), cursor);
  return 1;
}

int twToolMeshHoleFiller::ButtonUpLeft(twVec2f pos)
{
  if (dragFromHole) {
    // Read before the drop, so the lookup below does not depend on what BridgeDrop leaves in
    // grabMesh.
    const int mesh = grabMesh;
    const Bridge bridge = BridgeDrop(pos.x, pos.y, true);
    if (bridge == Bridge::None)
      return 0;
    if (bridge == Bridge::SameHole) {
      twSurfaceMgr* surfaces = DataBaseMgr()->GetSurfaceMgr();
      twTriMesh* bridged = surfaces ? surfaces->GetMesh(mesh) : nullptr;
      if (twTriSet* faces = bridged ? bridged->GetTriSet() : nullptr)
        faces->ClearHoleSelection();
    }
    InvalidateMeshTextures(kAllTextureLayers);
    SetRedrawMode(lists.mainList);
    Redraw(twRedrawView::kAllQueued);
    CountHoles();
    return 1;
  }
  if (!rubberBand)
    return 0;
  rubberBand = false;
  EraseXor(First());
  if (!holeSelectionData)
    return 0;
  // The corners keep the order of the gesture: a drag from (200, 150) to (80, 40) stores left 200
  // and right 80.
  holeSelectionData->pickRight = pos.x;
  holeSelectionData->pickBottom = pos.y;
  holeSelectionData->selectBy = kByRectangle;
  // Shift is tested first, so Shift and Ctrl together add holes.
  if (IsModifierHeld(twModifierKey::Shift))
    holeSelectionData->opCode = kAddHoles;
  else if (IsModifierHeld(twModifierKey::Ctrl))
    holeSelectionData->opCode = kRemoveHoles;
  else
    holeSelectionData->opCode = kReplaceHoles;
  app_->GetTaskMgr()->RunTask(twTaskDataMeshHoleSelection::kTaskId, holeSelectionData);
  CountHoles();
  SetRedrawMode(lists.selectionList);
  // Drawn at once while the selection list is the mode; going back to the main list before this
  // would draw the wrong list.
  Redraw(twRedrawView::kAllNow);
  SetRedrawMode(lists.mainList);
  return 1;
}
