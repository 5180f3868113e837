#pragma once
// A 2-D disc with its squared radius kept for the containment test.

#include "twVec2.h"

struct twCircle2f {
  float cx = 0, cy = 0, radius = 0, radius_sq = 0;

  twCircle2f() = default;
  twCircle2f(const twVec2f& centre, float r) : cx(centre.x), cy(centre.y), radius(r), radius_sq(r * r) {}

  // Strictly inside: a point on the rim is outside.
  bool Contains(const twVec2f& p) const
  {
    const float dx = p.x - cx, dy = p.y - cy;
    return dx * dx + dy * dy < radius_sq;
  }
};
static_assert(sizeof(twCircle2f) == 16);
