#pragma once
// twToolMeshCylinderProjectionOnOutputLayer (tool 0x6019): the cylinder
// projection on the active vertex layer (projection mode 1), with the
// analytic primitives hidden and the meshes shown in the layer colours
// while it is current.

#include "twToolMeshCylinderProjection.h"

class twToolMeshCylinderProjectionOnOutputLayer : public twToolMeshCylinderProjection {
public:
  explicit twToolMeshCylinderProjectionOnOutputLayer(int objectKind);

  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
};
