#pragma once
// One relaxation pass along a hole's boundary: each boundary vertex moves
// to (1/4, 1/2, 1/4) of its list neighbours and itself, in list order with
// the values already updated, the two ends of the list last.  Every moved
// vertex is put back onto its constraining mesh when the vertex set carries
// constrained points, and the normals around the boundary follow.

#include "twHoleSmoother.h"

class twRelaxHoleFunc : public twHoleSmoother {
public:
  twRelaxHoleFunc() = default;

  void Apply(int hole) override;
};
