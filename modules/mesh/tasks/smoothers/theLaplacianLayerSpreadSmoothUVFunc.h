#pragma once
// Smooths one UV layer (first UV attribute of a set + layer number) and
// spreads it over vertices not laid out yet.  Values inside the window
// [0, 1] x [0, 1] count as laid out: they move toward the mean of their
// laid-out neighbours, and a vertex outside takes that mean outright, so a
// layout grows by one ring per pass.

#include "theSmoother.h"
#include "twVec2.h"
#include "twVertexRings.h"

class theLaplacianLayerSpreadSmoothUVFunc : public theSmoother {
public:
  theLaplacianLayerSpreadSmoothUVFunc(int firstUVAttribute, int layer, float step);

  void Begin() override;
  bool ProcessAll(int) override;
  bool Apply(int vertex) override;

  const int firstUVAttribute;
  const int layer;
  const float step;
  // The window of laid-out values: u and v from `windowMin` to `windowMax`.
  const twVec2f windowMin{0.0f, 0.0f};
  const twVec2f windowMax{1.0f, 1.0f};

private:
  bool Inside(const twVec2f& uv) const;

  twVertexRings rings_;
  twVec2f* uv_ = nullptr;
};
