#pragma once
// Gives every used vertex of the walked mesh an unattached tentacle whose
// end sits at the vertex, and forgets which vertices the closest-point
// refinement had settled.

#include "twMeshFunc.h"

class theCreateTentaclCPEXFunc : public twMeshFunc {
public:
  theCreateTentaclCPEXFunc() = default;
  void Apply(int objectIndex) override;
};
