#pragma once
// Inverts a mesh's face selection: live unselected faces become selected
// (hidden ones stay out), every other face is deselected.

#include "twMeshFunc.h"

class theInverseFaceSelectionFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;
};
