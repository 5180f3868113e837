#pragma once
// Forgets a mesh's alignment: its partners lose it (and their error
// histories, which were measured against it), it loses its partners and
// its own history.

#include "twMeshFunc.h"

class theUnregisterMeshFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;
};
