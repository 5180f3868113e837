#pragma once
// Deletes one kind of texture coordinates of a mesh, chosen as the
// display kind flag names them: 2 corner set A, 3 corner set B, 5 the
// vertex UV layers; then the mesh's texture slot 0 is cleared.  Other
// values delete nothing.

#include "twMeshFunc.h"

class theDeleteTextureCoordinateFunc : public twMeshFunc {
public:
  explicit theDeleteTextureCoordinateFunc(int which) : which(which) {}

  void Apply(int objectIndex) override;

  int which;
};
