#pragma once
// Clipping at the plane with normal -x: the corners above the coordinate are
// kept.

#include "theDrawClipingAxisPlaneFaceFunc.h"

class theDrawClipingNXPlaneFaceFunc : public theDrawClipingAxisPlaneFaceFunc {
public:
  theDrawClipingNXPlaneFaceFunc(int geometrySource, float threshold, GLenum polygonFace, bool mirror);
};
