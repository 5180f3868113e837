/*
 * Turns a left drag into a hole bridge: the press grabs a boundary vertex, the drag moves two
 * preview lines and the release requests the bridge, all through the hole fill base.
 */
#include "twToolMeshHoleBridger.h"

#include "twDisplayMgr.h"
#include "twMeshToolCodes.h"

namespace {

using twMeshToolCode::kFigureLine;

constexpr int kMeshTextures = 1;

}  // namespace

twToolMeshHoleBridger::twToolMeshHoleBridger(int objectKind) : twToolMeshHoleFillBase(objectKind)
{
  overlay.kind = kFigureLine;
}

void twToolMeshHoleBridger::Suspend()
{
  dragFromHole = false;
  twToolMeshHoleFillBase::Suspend();
}

void twToolMeshHoleBridger::ResetHolePick() { ResetIndices(); }

int twToolMeshHoleBridger::ButtonDownLeft(twVec2f pos)
{
  GrabHole(pos.x, pos.y);
  CountHoles();
  return 1;
}

int twToolMeshHoleBridger::DragLeft(twVec2f pos)
{
  BridgeDrag(pos.x, pos.y);
  return 1;
}

int twToolMeshHoleBridger::ButtonUpLeft(twVec2f pos)
{
  // A drop that bridges nothing returns 0 before any texture or view is touched.
  if (BridgeDrop(pos.x, pos.y, false) == Bridge::None)
    return 0;
  InvalidateMeshTextures(kMeshTextures);
  Redraw(twRedrawView::kAllNow);
  CountHoles();
  return 1;
}
