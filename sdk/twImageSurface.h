#pragma once
// A parametric surface that an image's surface-distance map is measured
// against: a point and its unit normal at (u, v) in 0..1.

class twImageSurface {
public:
  // False where the surface has no point.
  virtual bool Evaluate(float u, float v, float point[3], float normal[3]) = 0;

  virtual ~twImageSurface() = default;
};
