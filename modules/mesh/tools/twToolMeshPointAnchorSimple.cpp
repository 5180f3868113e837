/*
 * Keeps the anchor tool to one anchor: a rest click deletes the old one even if it then misses,
 * and a working-view press brings the anchor to the cursor from anywhere.
 */
#include "twToolMeshPointAnchorSimple.h"

#include "twMarkerMgr.h"

#include <vector>

twToolMeshPointAnchorSimple::twToolMeshPointAnchorSimple(int objectKind) : twToolMeshPointAnchor(objectKind) {}

void twToolMeshPointAnchorSimple::OnMoveInMode(float x, float y)
{
  if (SelectedAnchor() < 0)
    twToolMeshPointAnchor::OnMoveInMode(x, y);
}

void twToolMeshPointAnchorSimple::OnRestViewButtonDown(float x, float y)
{
  DeleteAnchors();
  if (PickRestVertex(x, y))
    PlaceAnchor();
  RedrawAnchors();
}

void twToolMeshPointAnchorSimple::OnWorkingViewButtonDown(float x, float y)
{
  const std::vector<int> anchors = GetAnchors();
  if (!anchors.empty()) {
    Markers()->SelectObject(anchors.front(), true);
    MoveAnchor(anchors.front(), x, y, true);
    RedrawAnchors();
  }
  // Without an anchor the press becomes a plain vertex drag.
  if (SelectedAnchor() < 0)
    twToolMeshPointAnchor::OnWorkingViewButtonDown(x, y);
}
