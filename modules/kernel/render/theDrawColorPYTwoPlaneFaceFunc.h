#pragma once
// Two-plane drawing across the y axis: corners below the first coordinate
// or above the second lie beyond the planes.

#include "theDrawClipingTwoAxisPlaneColorBothFaceFunc.h"

class theDrawColorPYTwoPlaneFaceFunc : public theDrawClipingTwoAxisPlaneColorBothFaceFunc {
public:
  theDrawColorPYTwoPlaneFaceFunc(const float* colorA, const float* colorB, float first, float second);
};
