#pragma once
// Colour-plane drawing at the plane with normal -x: corners above the
// coordinate take colour A.

#include "theDrawClipingAxisPlaneColorBothFaceFunc.h"

class theDrawColorNXPlaneFaceFunc : public theDrawClipingAxisPlaneColorBothFaceFunc {
public:
  theDrawColorNXPlaneFaceFunc(const float* colorA, const float* colorB, float coordinate);
};
