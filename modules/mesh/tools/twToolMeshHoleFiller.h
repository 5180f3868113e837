#pragma once
// twToolMeshHoleFiller: selects holes with a rubber-band rectangle (plain
// replaces, Shift adds, Ctrl removes) and, in its bridging mode, bridges
// them by dragging from one boundary vertex to another: inside the grabbed
// hole, or with Shift to another hole of the same mesh.  In its simple mode
// (the desktop program's toolbar tool) every press starts a rectangle.

#include "twToolMeshHoleFillBase.h"

#include <cstdint>

class twToolMeshHoleFiller : public twToolMeshHoleFillBase {
public:
  // fillerMode: 0 the simple filler, 1 with drag bridges.
  twToolMeshHoleFiller(int objectKind, int fillerMode);

  int ButtonDownLeft(twVec2f pos) override;
  int DragLeft(twVec2f pos) override;
  int ButtonUpLeft(twVec2f pos) override;

private:
  bool rubberBand = false;
  uint8_t fillerMode = 0;
};
