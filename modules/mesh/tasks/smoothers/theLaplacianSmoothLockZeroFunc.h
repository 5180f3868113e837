#pragma once
// Smooths one layer-weight attribute (first layer attribute + layer number)
// toward its mean over each vertex's ring, where a weight is shared between
// layers: a zero weight is never raised (the vertex is not in the layer),
// and a vertex that belongs to one layer only keeps its weight.  T is the
// element type of the layers, U the type the step is formed in; the result
// is truncated back into T.

#include "theSmoother.h"
#include "twVertexRings.h"

#include <vector>

template <class T, class U>
class theLaplacianSmoothLockZeroFunc : public theSmoother {
public:
  theLaplacianSmoothLockZeroFunc(int firstLayerAttribute, int layer, float step);

  void Begin() override;
  bool ProcessAll(int) override;
  bool Apply(int vertex) override;

  const int firstLayerAttribute;
  const int layer;
  const float step;

private:
  twVertexRings rings_;
  std::vector<const T*> layers_;  // every layer the vertices carry
  T* chosen_ = nullptr;
};
