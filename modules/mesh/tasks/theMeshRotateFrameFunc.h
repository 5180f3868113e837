#pragma once
// Turns each walked mesh's frame matrix under a frame key by a rotation, so
// that the frame keeps its attitude towards geometry turned the same way.

#include "twMeshFunc.h"
#include "twQuat4.h"
#include "twXformf.h"

class twComplexObject;

class theMeshRotateFrameFunc : public twMeshFunc {
public:
  theMeshRotateFrameFunc(int key, const twQuat4f& rotation) : key_(key), rotation_(rotation) {}
  void Apply(int objectIndex) override;

  // The frame matrix of `object` under `key` turned by the rotation and
  // stored back.
  static void RotateFrame(twComplexObject& object, int key, const twQuat4f& rotation);

private:
  int key_;
  twQuat4f rotation_;
};
