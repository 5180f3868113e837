#pragma once
// Marks each walked vertex with user flag bit 0 when it lies strictly on the
// plane's positive side and clears the bit otherwise, so that later face
// walks can sort faces by their corners' marks without measuring again.
// Vertices are measured where their mesh's placement puts them.

#include "twPlane3f.h"
#include "twPointFunc.h"

class theMarkPointsOnPlaneSide : public twPointFunc {
public:
  theMarkPointsOnPlaneSide() = default;
  explicit theMarkPointsOnPlaneSide(const twPlane3f& cutPlane) : plane(cutPlane) {}

  // Positive vertices seen; kept for inspection only.
  int counter = 0;
  twPlane3f plane;

  // Carries the plane into the walked mesh's own coordinates.
  void Begin() override;
  bool Apply(int vertex) override;

private:
  twPlane3f meshPlane;
};
