#pragma once
// Gives each walked mesh a length unit code as its user value; the
// geometry stays as it is.

#include "twMeshFunc.h"

class theSetUnitFunc : public twMeshFunc {
public:
  explicit theSetUnitFunc(int unit) : unit_(unit) {}
  void Apply(int objectIndex) override;

private:
  int unit_;
};
