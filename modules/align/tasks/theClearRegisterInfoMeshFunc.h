#pragma once
// Clears a mesh's error history and partner set.

#include "twMeshFunc.h"

class theClearRegisterInfoMeshFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;
};
