#pragma once
// Hole outlines while the view moves: the loops of the hole functor, as an
// overlay of the calling shader (lighting and depth writes off, depth test
// on), without vertex dots and without saving the current colour.

#include "theDrawHoleFaceFunc.h"

class twShaderAdaptor;

class theDrawMotionHoleFaceFunc : public theDrawHoleFaceFunc {
public:
  // shader: the calling shader, whose overlay brackets the outlines.
  theDrawMotionHoleFaceFunc(int geometrySource, twShaderAdaptor* shader);

  void Begin() override;
  void End() override;

private:
  twShaderAdaptor* shader_;
};
