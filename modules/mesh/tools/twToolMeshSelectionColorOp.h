#pragma once
// twToolMeshSelectionColorOp: the mesh selection tool for edits of vertex
// colours.  While it is current the meshes show their colours instead of
// their shading; leaving it sets the display back to the kernel's defaults
// (not to what was shown before).

#include "twToolMeshSelection.h"

class twToolMeshSelectionColorOp : public twToolMeshSelection {
public:
  explicit twToolMeshSelectionColorOp(int objectKind);

  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
};
