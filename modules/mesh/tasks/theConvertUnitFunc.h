#pragma once
// Rescales each walked mesh from its own length unit (its user value) into
// a target unit about the centre of its bounding box, and records the new
// unit.  A mesh without a unit, one already in the target unit, or any
// mesh when the target is 0, keeps its geometry; a mesh without a unit
// just takes the target code.

#include "twMat4.h"
#include "twPointFunc.h"
#include "twVec3.h"

class theConvertUnitFunc : public twPointFunc {
public:
  explicit theConvertUnitFunc(int targetUnit) : target_(targetUnit) {}

  void Begin() override;
  bool Apply(int vertex) override;
  void End() override;

  // The map of the mesh walked last (identity when it was not converted).
  const twMat4f& Matrix() const { return matrix_; }

private:
  int target_;
  bool converting_ = false;
  twMat4f matrix_;
  twVec3f* positions_ = nullptr;
};
