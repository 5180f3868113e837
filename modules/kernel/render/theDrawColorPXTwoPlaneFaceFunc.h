#pragma once
// Two-plane drawing across the x axis: corners below the first coordinate
// or above the second lie beyond the planes.

#include "theDrawClipingTwoAxisPlaneColorBothFaceFunc.h"

class theDrawColorPXTwoPlaneFaceFunc : public theDrawClipingTwoAxisPlaneColorBothFaceFunc {
public:
  theDrawColorPXTwoPlaneFaceFunc(const float* colorA, const float* colorB, float first, float second);
};
