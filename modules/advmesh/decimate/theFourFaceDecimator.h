#pragma once
// Vertex walk: removes every interior vertex with exactly four faces (none
// a hole) whose neighbours all have closed fans; the mesh fills the ring.

#include "twPointFunc.h"

class theFourFaceDecimator : public twPointFunc {
public:
  bool Apply(int vertex) override;
};
