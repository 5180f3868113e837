#pragma once
// Recomputes the face and vertex normals of every mesh a mesh walk visits,
// dropping vertices left without faces and repairing faces and vertices
// whose normals cannot be formed; run after an edit moved the positions.

#include "twMeshFunc.h"

class theComputeMeshNormalFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;
};
