#pragma once
// Turns each walked mesh by a matrix: the matrix becomes the mesh's
// transform under a frame key, which is then applied to the geometry with
// its normals.

#include "twMat4.h"
#include "twMeshFunc.h"

class theMeshRotateFunc : public twMeshFunc {
public:
  theMeshRotateFunc(int key, const twMat4f& matrix) : key_(key), matrix_(ToXformf(matrix)) {}
  void Apply(int objectIndex) override;

private:
  int key_;
  twXformf matrix_;
};
