#pragma once
// Selects the one or two faces on each edge it is given.

#include "twEdgeFunc.h"

class theSelectFaceOnEdge : public twEdgeFunc {
public:
  void Apply(int first, int second, float value) override;
  bool UseQuadInfo() override { return false; }
};
