#pragma once
// Applies each walked mesh's transform under a frame key to its geometry
// (key 0 the positions, with the normals; 5 and 6 the texture-coordinate
// sets) and resets that transform to the identity.

#include "twMeshFunc.h"

class theApplyMeshXformFunc : public twMeshFunc {
public:
  explicit theApplyMeshXformFunc(int key) : key_(key) {}
  void Apply(int objectIndex) override;

private:
  int key_;
};
