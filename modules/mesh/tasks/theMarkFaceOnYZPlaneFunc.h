#pragma once
// Registers faces with parallel slices perpendicular to the x axis: a
// corner's key is its x coordinate.

#include "theMarkFaceFunc.h"

class theMarkFaceOnYZPlaneFunc : public theMarkFaceFunc {
protected:
  float KeyOf(const twVec3f& position) const override { return position.x; }
};
