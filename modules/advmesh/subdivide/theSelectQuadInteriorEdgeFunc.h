#pragma once
// Adds the diagonal of every quad among the faces it is given to the
// mesh's selected edges, so that a quad beside a selected edge splits into
// quads.

#include "twFaceFunc.h"

class theSelectQuadInteriorEdgeFunc : public twFaceFunc {
public:
  void Apply(int face) override;
};
