#pragma once
// twToolMeshSelectionTextureOp: the mesh selection tool for edits of
// texture images.  It switches the meshes to show their texture and keeps
// the one display flag (0x10144) that it must hand back at exit; the other
// display settings stay as the entry left them.

#include "twToolMeshSelection.h"

class twToolMeshSelectionTextureOp : public twToolMeshSelection {
public:
  explicit twToolMeshSelectionTextureOp(int objectKind);

  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;

private:
  bool keptFlag_ = false;
};
