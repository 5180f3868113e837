#pragma once
// A bilinear patch over four 2-D corners c0, c1, c2, c3: s runs from c0 to
// c1 (and from c3 to c2), t from the edge c0c1 to the edge c3c2.

#include "twVec2.h"

struct twBilinearQuad2f {
  twVec2f c0, c1, c2, c3;
};
static_assert(sizeof(twBilinearQuad2f) == 32);

twVec2f BilinearPoint2f(const twBilinearQuad2f& quad, float s, float t);

// The (s, t) of a point.  Inside the quad the answer is exact; for points
// outside, the root nearest to the parameter square that rebuilds the point.
twVec2f InverseBilinear2f(const twBilinearQuad2f& quad, const twVec2f& p);
