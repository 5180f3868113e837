#pragma once
// twToolMeshPlaneProjectionOnOutputLayer (tool 0x600F): the plane
// projection on the active vertex layer (projection mode 1), with the
// analytic primitives hidden while it is current.

#include "twToolMeshPlaneProjection.h"

class twToolMeshPlaneProjectionOnOutputLayer : public twToolMeshPlaneProjection {
public:
  explicit twToolMeshPlaneProjectionOnOutputLayer(int objectKind);

  bool Enter(bool sameGroup) override;
};
