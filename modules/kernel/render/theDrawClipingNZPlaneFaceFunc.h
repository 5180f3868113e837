#pragma once
// Clipping at the plane with normal -z: the corners above the coordinate are
// kept.

#include "theDrawClipingAxisPlaneFaceFunc.h"

class theDrawClipingNZPlaneFaceFunc : public theDrawClipingAxisPlaneFaceFunc {
public:
  theDrawClipingNZPlaneFaceFunc(int geometrySource, float threshold, GLenum polygonFace, bool mirror);
};
