#pragma once
// Drops the faces an edit removed from the face selection of every mesh
// walked, so that the selection names live faces only.

#include "twMeshFunc.h"

class theValidateFaceSelectionFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;
};
