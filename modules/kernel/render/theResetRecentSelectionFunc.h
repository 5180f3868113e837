#pragma once
// Forgets which faces of each mesh were selected or deselected lately,
// once the front-buffer selection updates have shown the change.

#include "twMeshFunc.h"

class theResetRecentSelectionFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;
};
