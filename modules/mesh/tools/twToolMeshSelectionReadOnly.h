#pragma once
// twToolMeshSelectionReadOnly: the mesh selection tool for work that edits
// nothing, so the tool manager keeps no backup for undo.

#include "twToolMeshSelection.h"

class twToolMeshSelectionReadOnly : public twToolMeshSelection {
public:
  explicit twToolMeshSelectionReadOnly(int objectKind);
};
