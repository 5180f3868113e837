#pragma once
// twToolGridPointEditorPointDraggerNew: the vertex dragger on the grids of
// composite surfaces (object kind 0x19000000).  A press selects the
// composite surface whose grid it picked; a drag sets (sticky pick) or
// pulls (brush) the grid point and relaxes the grid around it, or moves
// the boundary curve a boundary point lies on.  The work is the dragger's
// grid branch; this class gives it its name in the tool table.

#include "twToolMeshPointDragger.h"

class twToolGridPointEditorPointDraggerNew : public twToolMeshPointDragger {
public:
  twToolGridPointEditorPointDraggerNew(int objectKind, bool stickyPick);
};
