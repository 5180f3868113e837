#pragma once
// Clipping at the plane with normal +z: the corners below the coordinate are
// kept.

#include "theDrawClipingAxisPlaneFaceFunc.h"

class theDrawClipingPZPlaneFaceFunc : public theDrawClipingAxisPlaneFaceFunc {
public:
  theDrawClipingPZPlaneFaceFunc(int geometrySource, float threshold, GLenum polygonFace, bool mirror);
};
