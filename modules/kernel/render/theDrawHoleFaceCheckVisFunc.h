#pragma once
// Hole outlines of constrained meshes, seen from the camera: a boundary
// vertex counts as visible when its normal points against the viewing
// direction, and only segments with both ends visible are drawn (as line
// pairs), with the dots on the visible vertices alone.
//
// The visibility marks of one hole go to a byte buffer that the functor
// owns from Begin to End; it starts at 10 000 bytes and a longer hole
// replaces it by one of twice the hole's length.

#include "theDrawHoleFaceFunc.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class theDrawHoleFaceCheckVisFunc : public theDrawHoleFaceFunc {
public:
  theDrawHoleFaceCheckVisFunc(bool markVertices, int geometrySource);

  void Begin() override;
  void Apply(int element) override;
  void End() override;

  // Bytes of the visibility buffer; 0 outside Begin ... End.
  size_t GetVisibilityCapacity() const { return visible_.size(); }

private:
  double viewDirection_[3] = {0, 0, 0};
  std::vector<uint8_t> visible_;
};
