#pragma once
// twToolMeshPointAnchorSimple (tool 0xC0003): the anchor tool with one
// anchor.  A click in the rest view replaces the anchor; a press anywhere
// in the working view takes the anchor to the cursor and the drag goes on
// moving it.  The mouse's hover rests while the anchor is selected (from a
// press in the working view to the next press).

#include "twToolMeshPointAnchor.h"

class twToolMeshPointAnchorSimple : public twToolMeshPointAnchor {
public:
  explicit twToolMeshPointAnchorSimple(int objectKind);

  void OnMoveInMode(float x, float y) override;

protected:
  void OnRestViewButtonDown(float x, float y) override;
  void OnWorkingViewButtonDown(float x, float y) override;
};
