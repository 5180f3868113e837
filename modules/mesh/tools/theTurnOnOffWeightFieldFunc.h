#pragma once
// Switches the weight field of the face tools (float vertex attribute 31,
// one weight per vertex, 0 untouched) on, off or back to zero on every
// walked mesh.

#include "twMeshFunc.h"

class theTurnOnOffWeightFieldFunc : public twMeshFunc {
public:
  // Create: a mesh without the field gets it, all zero; one with it keeps
  // its weights.  Remove: the field goes.  Reset: every weight 0, the
  // field created first where it is missing.
  static constexpr int kCreate = 1;
  static constexpr int kRemove = 2;
  static constexpr int kReset = 3;
  static constexpr int kWeightAttribute = 31;

  explicit theTurnOnOffWeightFieldFunc(int action) : action(action) {}
  void Apply(int objectIndex) override;

  int action;
};
