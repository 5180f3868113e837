#pragma once
// Puts each walked vertex exactly at the band's lower edge: along the line
// to its closest control-surface point, at the minimum distance from it.
// A vertex on the control surface has no such line and stays.

#include "theControlSurfaceFuncBase.h"

class theOffsetFromControlSurfaceHardFunc : public theControlSurfaceFuncBase {
public:
  theOffsetFromControlSurfaceHardFunc(int controlMesh, float step, float minimum, float maximum)
    : theControlSurfaceFuncBase(controlMesh, step, minimum, maximum)
  {
  }
  bool Apply(int vertex) override;
};
