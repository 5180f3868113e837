#pragma once
// Hides or shows every mesh a walk visits.

#include "twMeshFunc.h"

class theHideMeshFunc : public twMeshFunc {
public:
  explicit theHideMeshFunc(bool hideMeshes) : hide(hideMeshes) {}

  void Apply(int objectIndex) override;

  bool hide;
  bool notify = true;
};
