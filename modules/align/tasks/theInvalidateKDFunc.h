#pragma once
// Releases each walked cloud's kd-tree; the next closest-point query
// builds it again.

#include "twPointSetFunc.h"

class theInvalidateKDFunc : public twPointSetFunc {
public:
  void Apply(int objectIndex, int progressFrom, int progressTo) override;
};
