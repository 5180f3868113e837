#pragma once
// Two-plane drawing across the y axis: corners above the first coordinate
// or below the second lie beyond the planes.

#include "theDrawClipingTwoAxisPlaneColorBothFaceFunc.h"

class theDrawColorNYTwoPlaneFaceFunc : public theDrawClipingTwoAxisPlaneColorBothFaceFunc {
public:
  theDrawColorNYTwoPlaneFaceFunc(const float* colorA, const float* colorB, float first, float second);
};
