#pragma once
// twToolMeshSelectionMerge: the selection tool of the merge page.  On
// entering it also sets the merge tolerance from the typical edge length
// of the visible meshes and tells the host; leaving it refreshes the mesh
// textures before the selection is cleared.  It works on plain meshes
// only and edits nothing itself, so the tool manager keeps no backup.

#include "twToolMeshSelection.h"

class twToolMeshSelectionMerge : public twToolMeshSelection {
public:
  twToolMeshSelectionMerge();

  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
};
