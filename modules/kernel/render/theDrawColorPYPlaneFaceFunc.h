#pragma once
// Colour-plane drawing at the plane with normal +y: corners below the
// coordinate take colour A.

#include "theDrawClipingAxisPlaneColorBothFaceFunc.h"

class theDrawColorPYPlaneFaceFunc : public theDrawClipingAxisPlaneColorBothFaceFunc {
public:
  theDrawColorPYPlaneFaceFunc(const float* colorA, const float* colorB, float coordinate);
};
