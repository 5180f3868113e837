#pragma once
// Two-plane drawing across the x axis: corners above the first coordinate
// or below the second lie beyond the planes.

#include "theDrawClipingTwoAxisPlaneColorBothFaceFunc.h"

class theDrawColorNXTwoPlaneFaceFunc : public theDrawClipingTwoAxisPlaneColorBothFaceFunc {
public:
  theDrawColorNXTwoPlaneFaceFunc(const float* colorA, const float* colorB, float first, float second);
};
