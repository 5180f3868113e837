#pragma once
// Sets or clears one bit of the vertices' 64-bit layer masks (vertex
// attribute 8).  A vertex set without masks gets them, all clear, before
// the first bit is set: painting a layer is how masks come to exist.  A bit
// number outside 0..63 names no layer and paints nothing.

#include "thePointPainter.h"

#include <cstdint>

class thePaintLayerMaskFunc : public thePointPainter {
public:
  static constexpr int kLayerMasks = 8;

  // set: OR the bit in, else AND it out.
  thePaintLayerMaskFunc(int bit, bool set);

  void Begin() override;
  bool ProcessAll(int) override { return masks_ == nullptr; }
  bool Apply(int vertex) override;

private:
  bool valid_;
  bool set_;
  uint64_t mask_;
  uint64_t* masks_ = nullptr;
};
