#pragma once
// Puts every keyed frame matrix of each walked mesh back to the identity,
// so that the widgets of the manipulators show world axes again.

#include "twMeshFunc.h"

class theResetMeshCoordFrameFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;
};
