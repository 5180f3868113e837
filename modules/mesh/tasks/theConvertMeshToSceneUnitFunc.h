#pragma once
// Rewrites each walked mesh (plain or constrained) for a new scene unit:
// its vertex positions and the translation of its placement change their
// numbers so that the mesh keeps its size and place.  A mesh that carries a
// unit code takes the new one; one without keeps none.

#include "twMeshFunc.h"
#include "twSceneUnitChange.h"

class theConvertMeshToSceneUnitFunc : public twMeshFunc {
public:
  theConvertMeshToSceneUnitFunc(const twSceneUnitChange& change, int newUnit) : change_(change), unit_(newUnit) {}
  void Apply(int objectIndex) override;

private:
  twSceneUnitChange change_;
  int unit_;
};
