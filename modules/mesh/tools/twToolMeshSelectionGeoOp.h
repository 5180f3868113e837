#pragma once
// twToolMeshSelectionGeoOp: the mesh selection tool for edits of the
// selected meshes' geometry; the tool manager backs up their vertices.

#include "twToolMeshSelection.h"

class twToolMeshSelectionGeoOp : public twToolMeshSelection {
public:
  explicit twToolMeshSelectionGeoOp(int objectKind);
};
