#pragma once
// A Laplacian step taken only toward one side of the surface: with side
// outer only vertices whose ring mean lies along their normal (dents) move,
// with side inner only those whose mean lies against it (bumps).  The
// weighted variant derives from it.

#include "thePositionSmoother.h"

class theLaplacianSmoothOnNormalDotFunc : public thePositionSmoother {
public:
  theLaplacianSmoothOnNormalDotFunc(int attribute, float step, bool outer, bool reConstrainMoved);
  bool Apply(int v) override;

  bool outer() const { return outer_; }

protected:
  theLaplacianSmoothOnNormalDotFunc(int attribute, int weightAttribute, float step, bool outer,
                                    bool reConstrainMoved);

private:
  bool outer_;
};
