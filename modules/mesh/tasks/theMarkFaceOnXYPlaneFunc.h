#pragma once
// Registers faces with parallel slices perpendicular to the z axis: a
// corner's key is its z coordinate.

#include "theMarkFaceFunc.h"

class theMarkFaceOnXYPlaneFunc : public theMarkFaceFunc {
protected:
  float KeyOf(const twVec3f& position) const override { return position.z; }
};
