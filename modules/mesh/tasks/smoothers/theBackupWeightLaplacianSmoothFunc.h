#pragma once
// Smooths from the backed-up values of an attribute (a brush backs them up
// when its stroke starts): each vertex is set to a Laplacian step computed
// on the backup, but only when that step reaches further from the backup
// than the vertex already is.  Repeated runs over an area therefore never
// pull a vertex back; the largest step so far wins.
//
// T is the element type of the attribute, W the type the mean is summed in.
//
// Only slots the backup holds are read: vertices added since the backup
// keep their values, and neighbours added since do not count.

#include "theSmoother.h"
#include "twVertexRings.h"

#include <span>

template <class T, class W>
class theBackupWeightLaplacianSmoothFunc : public theSmoother {
public:
  theBackupWeightLaplacianSmoothFunc(int attribute, int weightAttribute, float step);

  void Begin() override;
  bool ProcessAll(int) override { return values_ == nullptr || backup_ == nullptr; }
  bool Apply(int v) override;

private:
  int attribute_;
  int weightAttribute_;
  float step_;
  T* values_ = nullptr;
  const T* backup_ = nullptr;
  const float* weights_ = nullptr;
  int limit_ = 0;
  twVertexRings rings_;
};
