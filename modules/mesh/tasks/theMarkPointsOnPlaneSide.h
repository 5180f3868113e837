#pragma once
// Marks each walked vertex with user flag bit 0 when it lies strictly on the
// plane's positive side and clears the bit otherwise, so that later face
// walks can sort faces by their corners' marks without measuring again.

#include "twPlane3f.h"
#include "twPointFunc.h"

class theMarkPointsOnPlaneSide : public twPointFunc {
public:
  theMarkPointsOnPlaneSide() = default;
  explicit theMarkPointsOnPlaneSide(const twPlane3f& cutPlane) : plane(cutPlane) {}

  // Positive vertices seen; kept for inspection only.
  int counter = 0;
  twPlane3f plane;

  void Begin() override {}
  bool Apply(int vertex) override;
};
