#include "twErrorQuadric.h"

#include <cmath>

twErrorQuadric::twErrorQuadric(double a, double b, double c, double d, double w)
    : a2(a * a), ab(a * b), ac(a * c), ad(a * d), b2(b * b), bc(b * c), bd(b * d), c2(c * c), cd(c * d),
      d2(d * d), weight_(w) {}

twErrorQuadric& twErrorQuadric::operator+=(const twErrorQuadric& q) {
  weight_ += q.weight_;
  a2 += q.a2; ab += q.ab; ac += q.ac; ad += q.ad;
  b2 += q.b2; bc += q.bc; bd += q.bd;
  c2 += q.c2; cd += q.cd;
  d2 += q.d2;
  return *this;
}

twErrorQuadric& twErrorQuadric::operator*=(double s) {
  a2 *= s; ab *= s; ac *= s; ad *= s;
  b2 *= s; bc *= s; bd *= s;
  c2 *= s; cd *= s;
  d2 *= s;
  return *this;
}

double twErrorQuadric::Evaluate(double x, double y, double z) const {
  return a2 * x * x + b2 * y * y + c2 * z * z + 2.0 * (ab * x * y + ac * x * z + bc * y * z + ad * x + bd * y + cd * z) +
         d2;
}

twMatrix3 twErrorQuadric::Tensor() const { return twMatrix3(a2, ab, ac, ab, b2, bc, ac, bc, c2); }

void twErrorQuadric::Vector(double out[3]) const {
  out[0] = ad;
  out[1] = bd;
  out[2] = cd;
}

bool twErrorQuadric::Optimize(double out[3]) const {
  twMatrix3 inverse;
  const double det = Tensor().Invert(inverse);
  if (std::fabs(det) < 1e-12)
    return false;
  for (int i = 0; i < 3; ++i)
    out[i] = -(inverse(i, 0) * ad + inverse(i, 1) * bd + inverse(i, 2) * cd);
  return true;
}
