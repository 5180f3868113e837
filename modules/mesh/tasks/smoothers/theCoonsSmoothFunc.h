#pragma once
// Steps a vertex toward a blend of its ring mean and the corners that
// complete the parallelograms across its fan's outer edges: on a regular
// triangulation these predict the vertex from the surface's own slope, so
// a curved, evenly meshed area keeps its shape.

#include "thePositionSmoother.h"

class theCoonsSmoothFunc : public thePositionSmoother {
public:
  theCoonsSmoothFunc(int attribute, float step);
  void Begin() override;
  bool Apply(int v) override;
};
