#pragma once
// Clears a cloud's error history and partner set.

#include "twPointSetFunc.h"

class theClearRegisterInfoPointCloudFunc : public twPointSetFunc {
public:
  void Apply(int objectIndex, int progressFrom, int progressTo) override;
};
