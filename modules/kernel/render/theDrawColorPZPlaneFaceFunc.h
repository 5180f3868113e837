#pragma once
// Colour-plane drawing at the plane with normal +z: corners below the
// coordinate take colour A.

#include "theDrawClipingAxisPlaneColorBothFaceFunc.h"

class theDrawColorPZPlaneFaceFunc : public theDrawClipingAxisPlaneColorBothFaceFunc {
public:
  theDrawColorPZPlaneFaceFunc(const float* colorA, const float* colorB, float coordinate);
};
