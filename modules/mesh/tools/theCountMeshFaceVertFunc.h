#pragma once
// Counts the meshes a walk visits with their live faces and vertices, for
// the status line's mesh, face and vertex counts.

#include "twMeshFunc.h"

class theCountMeshFaceVertFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;

  int meshes = 0;
  int faces = 0;
  int vertices = 0;
};
