#pragma once
// Mesh walk: selects every hole of each mesh it is handed and counts them,
// so that a caller knows whether anything is left to fill.

#include "twMeshFunc.h"

class twSelectAllHoleFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;

  int GetCount() const { return count_; }

private:
  int count_ = 0;
};
