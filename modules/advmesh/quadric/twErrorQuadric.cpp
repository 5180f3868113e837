/*
 * Expands a plane into its squared-distance coefficients, scales them, and hands out their
 * quadratic and linear parts.
 */
#include "twErrorQuadric.h"


// The plane (0, 0, 1, -2) gives c2 = 1, cd = -2, d2 = 4 and zeros elsewhere.
twErrorQuadric::twErrorQuadric(double a, double b, double c, double d, double w)
    : a2(a * a), ab(a * b), ac(a * c), ad(a * d), b2(b * b), bc(b * c), bd(b * d), c2(c * c), cd(c * d),
      d2(d * d), weight_(w) {}


twErrorQuadric& twErrorQuadric::operator*=(double s) {
  a2 *= s; ab *= s; ac *= s; ad *= s;
  b2 *= s; bc *= s; bd *= s;
  c2 *= s; cd *= s;
  d2 *= s;
  return *this;
}


twMatrix3 twErrorQuadric::Tensor() const { return twMatrix3(a2, ab, ac, ab, b2, bc, ac, bc, c2); }

void twErrorQuadric::Vector(double out[3]) const {
  out[0] = ad;
  out[1] = bd;
  out[2] = cd;
}

