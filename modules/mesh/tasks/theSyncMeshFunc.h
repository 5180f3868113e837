#pragma once
// Takes each walked mesh back by its pending placement under a frame key:
// every vertex p becomes B (p - c), c the mesh's centre vector and B the
// rigid inverse of its transform under the key.  End recomputes the
// normals and resets the transforms, box, matrices and vectors.

#include "twMat4.h"
#include "twPointFunc.h"

class theSyncMeshFunc : public twPointFunc {
public:
  explicit theSyncMeshFunc(int key) : key_(key) {}

  void Begin() override;
  bool Apply(int vertex) override;
  void End() override;

private:
  int key_;
  twVec3f centre_;
  twMat4f back_;
  twVec3f* positions_ = nullptr;
  bool moved_ = false;
};
