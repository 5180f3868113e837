#pragma once
// Two-plane drawing across the z axis: corners below the first coordinate
// or above the second lie beyond the planes.

#include "theDrawClipingTwoAxisPlaneColorBothFaceFunc.h"

class theDrawColorPZTwoPlaneFaceFunc : public theDrawClipingTwoAxisPlaneColorBothFaceFunc {
public:
  theDrawColorPZTwoPlaneFaceFunc(const float* colorA, const float* colorB, float first, float second);
};
