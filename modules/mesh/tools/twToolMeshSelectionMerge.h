#pragma once
// twToolMeshSelectionMerge: the selection tool of the merge page.  On
// entering it also sets the merge tolerance from the typical edge length
// of the visible meshes and tells the host; leaving it refreshes the mesh
// textures before the selection is cleared.

#include "twToolMeshSelection.h"

class twToolMeshSelectionMerge : public twToolMeshSelection {
public:
  explicit twToolMeshSelectionMerge(int objectKind) : twToolMeshSelection(objectKind) {}

  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
};
