#pragma once
// Pushes each walked vertex into the distance band around the control
// surface in steps along its normal: outwards while it is too close,
// inwards while too far, at most ten steps, and after the first step only
// while the step did not take it the wrong way.

#include "theControlSurfaceFuncBase.h"

class theOffsetFromControlSurfaceFunc : public theControlSurfaceFuncBase {
public:
  theOffsetFromControlSurfaceFunc(int controlMesh, float step, float minimum, float maximum)
    : theControlSurfaceFuncBase(controlMesh, step, minimum, maximum)
  {
  }
  void Begin() override;
  bool Apply(int vertex) override;

private:
  const twVec3f* normals_ = nullptr;
};
