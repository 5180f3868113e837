#pragma once
// Registers faces with parallel slices perpendicular to the y axis: a
// corner's key is its y coordinate.

#include "theMarkFaceFunc.h"

class theMarkFaceOnZXPlaneFunc : public theMarkFaceFunc {
protected:
  float KeyOf(const twVec3f& position) const override { return position.y; }
};
