#pragma once
// Drops the scratch attributes 12 to 23 of a mesh's vertex and face sets,
// which tasks fill for the length of one run.

#include "twMeshFunc.h"

class theClearTempFieldFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;
};
