#pragma once
// Colour-plane drawing at the plane with normal -y: corners above the
// coordinate take colour A.

#include "theDrawClipingAxisPlaneColorBothFaceFunc.h"

class theDrawColorNYPlaneFaceFunc : public theDrawClipingAxisPlaneColorBothFaceFunc {
public:
  theDrawColorNYPlaneFaceFunc(const float* colorA, const float* colorB, float coordinate);
};
