#pragma once
// Smooths the vertex colours (attribute 33) channel by channel toward the
// mean over each vertex's ring, each vertex's step scaled by its weight
// (weight attribute -1 or an absent one: the full step).  Channels stay
// bytes (clamped to 0..255, truncated); the fourth byte is left as it is.

#include "theLaplacianSmoothColorRGBFunc.h"

class theWeightLaplacianSmoothColorRGBFunc : public theLaplacianSmoothColorRGBFunc {
public:
  theWeightLaplacianSmoothColorRGBFunc(int weightAttribute, float step);

  void Begin() override;

  const int weightAttribute;
};
