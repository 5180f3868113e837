#pragma once
// Moves each walked vertex that lies outside the band around the control
// surface to the mean of its neighbours.  A vertex without neighbours is
// passed over; the walk ends only when asking for them made the mesh
// renumber its vertices (the repair of a broken fan).

#include "theControlSurfaceFuncBase.h"

class theSmoothOutsidePointFromControlSurfaceFunc : public theControlSurfaceFuncBase {
public:
  theSmoothOutsidePointFromControlSurfaceFunc(int controlMesh, float minimum, float maximum)
    : theControlSurfaceFuncBase(controlMesh, 0.0f, minimum, maximum)
  {
  }
  void Begin() override;
  bool Apply(int vertex) override;

private:
  int count_ = 0;
};
