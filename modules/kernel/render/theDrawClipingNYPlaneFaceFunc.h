#pragma once
// Clipping at the plane with normal -y: the corners above the coordinate are
// kept.

#include "theDrawClipingAxisPlaneFaceFunc.h"

class theDrawClipingNYPlaneFaceFunc : public theDrawClipingAxisPlaneFaceFunc {
public:
  theDrawClipingNYPlaneFaceFunc(int geometrySource, float threshold, GLenum polygonFace, bool mirror);
};
