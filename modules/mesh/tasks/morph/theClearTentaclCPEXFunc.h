#pragma once
// Removes the tentacles of the walked mesh.

#include "twMeshFunc.h"

class theClearTentaclCPEXFunc : public twMeshFunc {
public:
  theClearTentaclCPEXFunc() = default;
  void Apply(int objectIndex) override;
};
