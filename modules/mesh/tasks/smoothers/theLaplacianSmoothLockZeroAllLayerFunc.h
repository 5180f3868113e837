#pragma once
// Smooths every layer-weight attribute (first layer attribute and the 60
// after it) toward its own mean over each vertex's ring, at the vertices
// shared by more than one layer; a zero weight is never raised.  T is the
// element type of the layers, U the type the step is formed in; results are
// truncated back into T.

#include "theSmoother.h"
#include "twVertexRings.h"

#include <vector>

template <class T, class U>
class theLaplacianSmoothLockZeroAllLayerFunc : public theSmoother {
public:
  theLaplacianSmoothLockZeroAllLayerFunc(int firstLayerAttribute, float step);

  void Begin() override;
  bool Apply(int vertex) override;

  const int firstLayerAttribute;
  const float step;

private:
  twVertexRings rings_;
  std::vector<T*> layers_;  // every layer the vertices carry
};
