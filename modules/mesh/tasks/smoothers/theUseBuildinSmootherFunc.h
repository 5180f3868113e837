#pragma once
// Hands each vertex to the mesh's own single-vertex relaxation (its modes:
// 1 average of the neighbours, 2 point average, 8 area average).  The mesh
// itself leaves locked vertices alone and treats boundaries its own way.
// The weighted variant derives from it.

#include "theSmoother.h"

class theUseBuildinSmootherFunc : public theSmoother {
public:
  theUseBuildinSmootherFunc(int attribute, float step, unsigned mode);
  bool Apply(int v) override;

  unsigned mode() const { return mode_; }

protected:
  virtual float StepAt(int) const { return step_; }

  int attribute_;
  float step_;
  unsigned mode_;
};
