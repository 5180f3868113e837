#pragma once
// Two-plane drawing across the z axis: corners above the first coordinate
// or below the second lie beyond the planes.

#include "theDrawClipingTwoAxisPlaneColorBothFaceFunc.h"

class theDrawColorNZTwoPlaneFaceFunc : public theDrawClipingTwoAxisPlaneColorBothFaceFunc {
public:
  theDrawColorNZTwoPlaneFaceFunc(const float* colorA, const float* colorB, float first, float second);
};
