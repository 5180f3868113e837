#pragma once
// Colour-plane drawing at the plane with normal +x: corners below the
// coordinate take colour A.

#include "theDrawClipingAxisPlaneColorBothFaceFunc.h"

class theDrawColorPXPlaneFaceFunc : public theDrawClipingAxisPlaneColorBothFaceFunc {
public:
  theDrawColorPXPlaneFaceFunc(const float* colorA, const float* colorB, float coordinate);
};
