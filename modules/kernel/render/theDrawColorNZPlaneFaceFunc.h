#pragma once
// Colour-plane drawing at the plane with normal -z: corners above the
// coordinate take colour A.

#include "theDrawClipingAxisPlaneColorBothFaceFunc.h"

class theDrawColorNZPlaneFaceFunc : public theDrawClipingAxisPlaneColorBothFaceFunc {
public:
  theDrawColorNZPlaneFaceFunc(const float* colorA, const float* colorB, float coordinate);
};
