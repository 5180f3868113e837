#pragma once
// Moves each walked mesh's centre vector under a frame key by a matrix, as
// a point.

#include "twMat4.h"
#include "twMeshFunc.h"

class twComplexObject;

class theMeshRotatePivotFunc : public twMeshFunc {
public:
  theMeshRotatePivotFunc(int key, const twMat4f& matrix) : key_(key), matrix_(matrix) {}
  void Apply(int objectIndex) override;

  // The centre vector of `object` under `key` moved by the matrix.
  static void MoveCentre(twComplexObject& object, int key, const twMat4f& matrix);

private:
  int key_;
  twMat4f matrix_;
};
