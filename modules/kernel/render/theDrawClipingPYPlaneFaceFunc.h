#pragma once
// Clipping at the plane with normal +y: the corners below the coordinate are
// kept.

#include "theDrawClipingAxisPlaneFaceFunc.h"

class theDrawClipingPYPlaneFaceFunc : public theDrawClipingAxisPlaneFaceFunc {
public:
  theDrawClipingPYPlaneFaceFunc(int geometrySource, float threshold, GLenum polygonFace, bool mirror);
};
