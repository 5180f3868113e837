#pragma once
// Diagonalises each vertex's summed curvature tensor (attributes 52-54, in
// the vertex frame 59/60) by one Jacobi rotation and writes the principal
// curvatures in place of the tensor: k1 (larger magnitude) into 52, k2 into
// 53, k1·k2 into 54, their mean into 55, and the principal directions into
// 59 (of k1) and 60 (normal × first).

#include "twPointFunc.h"
#include "twVec3.h"

class ComputePrincipalDirectionFunc : public twPointFunc {
public:
  void Begin() override;
  bool Apply(int vertex) override;

private:
  // The vertex normal as stored; a mesh without normals bends nowhere.
  twVec3d NormalOf(int vertex) const;

  const twVec3f* normals_ = nullptr;  // null: normals only in their packed form, or none
  bool packedNormals_ = false;
  twVec3f* firstAxes_ = nullptr;
  twVec3f* secondAxes_ = nullptr;
  float* k1_ = nullptr;
  float* k2_ = nullptr;
  float* gaussian_ = nullptr;
  float* mean_ = nullptr;
};
