#pragma once
// Steps each vertex mostly along the unit directions to its neighbours,
// scaled by the shortest edge, so that a vertex never overshoots its
// nearest neighbour; reads the positions saved when the pass began
// (attribute 21, made in Begin and dropped in End).

#include "thePositionSmoother.h"

class theLaplacianSmoothVec3fMinDistFunc : public thePositionSmoother {
public:
  static constexpr int kPassStart = 21;

  theLaplacianSmoothVec3fMinDistFunc(int attribute, float step, bool reConstrainMoved);
  void Begin() override;
  bool Apply(int v) override;
  void End() override;

private:
  const twVec3f* start_ = nullptr;
};
