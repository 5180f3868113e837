#pragma once
// Forgets a cloud's alignment: its partners lose it (and their error
// histories), it loses its partners and its own history.

#include "twPointSetFunc.h"

class theUnregisterPointCloudFunc : public twPointSetFunc {
public:
  void Apply(int objectIndex, int progressFrom, int progressTo) override;
};
