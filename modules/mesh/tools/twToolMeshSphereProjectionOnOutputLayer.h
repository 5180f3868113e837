#pragma once
// twToolMeshSphereProjectionOnOutputLayer (tool 0x601F): the sphere
// projection on the active vertex layer (projection mode 1), with the
// analytic primitives hidden while it is current.

#include "twToolMeshSphereProjection.h"

class twToolMeshSphereProjectionOnOutputLayer : public twToolMeshSphereProjection {
public:
  explicit twToolMeshSphereProjectionOnOutputLayer(int objectKind);

  bool Enter(bool sameGroup) override;
};
