#pragma once
// Sets or clears the bits of a mask in a 64-bit per-vertex word (the layer
// masks, vertex attributes 6-8) of every vertex the walk visits.  The walk
// chooses the vertices; the attribute must exist on the walked vertex set
// (a set without it is skipped).

#include "twPointFunc.h"

#include <cstdint>

class theSetLayerMaskFunc : public twPointFunc {
public:
  theSetLayerMaskFunc(uint64_t mask, int attributeId, bool set) : mask_(mask), id_(attributeId), set_(set) {}
  bool Apply(int vertex) override;

private:
  uint64_t mask_;
  int id_;
  bool set_;
};
