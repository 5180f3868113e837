#pragma once
// Clipping at the plane with normal +x: the corners below the coordinate are
// kept.

#include "theDrawClipingAxisPlaneFaceFunc.h"

class theDrawClipingPXPlaneFaceFunc : public theDrawClipingAxisPlaneFaceFunc {
public:
  theDrawClipingPXPlaneFaceFunc(int geometrySource, float threshold, GLenum polygonFace, bool mirror);
};
