#pragma once
// Keeps a copy of each walked mesh's positions (and normals) in an
// auxiliary vertex attribute, so that a pipeline may smooth the mesh and
// put it back afterwards (theRestoreFromAuxPositionFunc).  Aux 28 keeps its
// normals in attribute 36, aux 29 in 37.  A copy that exists already is
// kept: it holds the positions from before the first smoothing.

#include "twMeshFunc.h"

class theCreateAuxPositionFunc : public twMeshFunc {
public:
  explicit theCreateAuxPositionFunc(int auxAttribute) : aux_(auxAttribute) {}
  void Apply(int objectIndex) override;

  // The normal attribute paired with an auxiliary position attribute; -1
  // for an attribute without one.
  static int NormalAttribute(int auxAttribute);

private:
  int aux_;
};
