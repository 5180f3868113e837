#include "twBilinearQuad2f.h"

#include <cmath>

// A point of the patch is P = c0 + s e1 + t e3 + s t A with e1 = c1 - c0,
// e3 = c3 - c0 and A = c0 - c1 + c2 - c3.  Crossing P - c0 with (e3 + s A)
// removes t and leaves the quadratic k2 s² + k1 s + k0 = 0; t then follows
// from either coordinate.

namespace {

struct Terms {
  twVec2f A, e1, e3, d;
};

// t for a known s, from the coordinate whose denominator is larger: the
// other one (or their sum) can vanish for a rotated quad.
bool SolveT(const Terms& k, float s, float& t)
{
  const float den_x = k.e3.x + s * k.A.x;
  const float den_y = k.e3.y + s * k.A.y;
  const bool use_x = std::fabs(den_x) >= std::fabs(den_y);
  const float den = use_x ? den_x : den_y;
  if (!(std::fabs(den) > 1e-7f)) {
    t = 0;
    return false;
  }
  t = use_x ? (k.d.x - k.e1.x * s) / den : (k.d.y - k.e1.y * s) / den;
  return true;
}

bool Rebuilds(const twBilinearQuad2f& quad, const Terms& k, const twVec2f& p, float s)
{
  float t;
  if (!SolveT(k, s, t))
    return false;
  const twVec2f q = BilinearPoint2f(quad, s, t);
  return std::fabs(q.x - p.x) + std::fabs(q.y - p.y) < 0.00001f;
}

float DistanceToUnitRange(float s) { return s < 0 ? -s : (s > 1 ? s - 1 : 0); }

}  // namespace

twVec2f BilinearPoint2f(const twBilinearQuad2f& q, float s, float t)
{
  return (q.c0 * (1 - s) + q.c1 * s) * (1 - t) + (q.c2 * s + q.c3 * (1 - s)) * t;
}

twVec2f InverseBilinear2f(const twBilinearQuad2f& quad, const twVec2f& p)
{
  Terms k;
  k.A = quad.c0 - quad.c1 + quad.c2 - quad.c3;
  k.e1 = quad.c1 - quad.c0;
  k.e3 = quad.c3 - quad.c0;
  k.d = p - quad.c0;

  const float k0 = k.e3.y * k.d.x - k.e3.x * k.d.y;
  const float k2 = k.e1.y * k.A.x - k.A.y * k.e1.x;
  const float k1 = k.e3.x * k.e1.y - k.e3.y * k.e1.x + k.d.x * k.A.y - k.d.y * k.A.x;

  float s;
  if (std::fabs(k2) > 1e-8f) {
    const float h = k1 / (2 * k2);
    float r = h * h - k0 / k2;
    float s1, s2;
    if (r > 0) {
      // -h ± √r cancels when k2 is small beside k1, as it is for any quad
      // that is a parallelogram up to rounding (a turned square): the root
      // inside the quad would lose all its digits.  Take the larger root
      // from the formula and the other one from the product of the roots.
      const double disc = static_cast<double>(k1) * k1 - 4.0 * static_cast<double>(k2) * k0;
      const double root = std::sqrt(disc > 0 ? disc : 0.0);
      const double q = -0.5 * (k1 + (k1 < 0 ? -root : root));
      const float large = static_cast<float>(q / k2);
      const float small = q != 0 ? static_cast<float>(k0 / q) : 0.0f;
      // s1 = √r - h and s2 = -h - √r, whichever of them is the large one.
      const bool large_is_s2 = (k1 < 0) == (k2 < 0);
      s1 = large_is_s2 ? small : large;
      s2 = large_is_s2 ? large : small;
    } else {
      s1 = r - h;
      s2 = -h - r;
    }
    if (s1 >= 0 && s1 <= 1)
      s = s1;
    else if (s2 >= 0 && s2 <= 1)
      s = s2;
    else if (Rebuilds(quad, k, p, s2))
      s = s2;
    else if (Rebuilds(quad, k, p, s1))
      s = s1;
    else
      s = DistanceToUnitRange(s2) < DistanceToUnitRange(s1) ? s2 : s1;
  } else {
    // Opposite edges parallel: the equation is linear in s.
    s = k1 != 0 ? -k0 / k1 : 0.0f;
  }

  float t;
  SolveT(k, s, t);
  return {s, t};
}
