#pragma once
// The sum of squared distances to a set of planes, kept as the symmetric
// coefficients of a·x + b·y + c·z + d = 0 squared, with the area (or other
// weight) the planes were gathered from.

#include "twMatrix3.h"

#include <cmath>

class twErrorQuadric {
public:
  twErrorQuadric() = default;
  // The quadric of one plane, its coefficients unscaled, carrying weight w.
  twErrorQuadric(double a, double b, double c, double d, double w);

  // Inline, as the simplifier sums and evaluates quadrics millions of times.
  twErrorQuadric& operator+=(const twErrorQuadric& q) {
    weight_ += q.weight_;
    a2 += q.a2; ab += q.ab; ac += q.ac; ad += q.ad;
    b2 += q.b2; bc += q.bc; bd += q.bd;
    c2 += q.c2; cd += q.cd;
    d2 += q.d2;
    return *this;
  }
  // Scales the coefficients; the weight stays, so that area weighting can
  // scale a face's plane by the area it also records.
  twErrorQuadric& operator*=(double s);

  double Evaluate(double x, double y, double z) const {
    return a2 * x * x + b2 * y * y + c2 * z * z + 2.0 * (ab * x * y + ac * x * z + bc * y * z + ad * x + bd * y + cd * z) +
           d2;
  }
  double Evaluate(const double* p) const { return Evaluate(p[0], p[1], p[2]); }

  // The quadratic part A and the linear part (ad, bd, cd).
  twMatrix3 Tensor() const;
  void Vector(double out[3]) const;
  // The point of least error, -A⁻¹·(ad, bd, cd); false when A is (nearly)
  // singular, as on a flat patch or a straight crease.  A⁻¹ is the
  // transposed adjoint over the determinant, as twMatrix3::Invert makes
  // it, written out so that no matrix is built on the way.
  bool Optimize(double out[3]) const {
    // The adjoint's rows are (r1 x r2, r2 x r0, r0 x r1) of the rows
    // r0 = (a2, ab, ac), r1 = (ab, b2, bc), r2 = (ac, bc, c2); for this
    // symmetric matrix it is symmetric too, entry for entry the same
    // products (a product does not depend on the order of its factors), so
    // six entries are computed and each scaled entry is used twice.
    const double j00 = b2 * c2 - bc * bc;
    const double j01 = bc * ac - ab * c2;
    const double j02 = ab * bc - b2 * ac;
    const double det = j00 * a2 + j01 * ab + j02 * ac;
    if (std::fabs(det) < 1e-12)
      return false;
    const double j11 = c2 * a2 - ac * ac;
    const double j12 = ac * ab - bc * a2;
    const double j22 = a2 * b2 - ab * ab;
    const double s = 1.0 / det;
    const double s00 = j00 * s, s01 = j01 * s, s02 = j02 * s, s11 = j11 * s, s12 = j12 * s, s22 = j22 * s;
    out[0] = -(s00 * ad + s01 * bd + s02 * cd);
    out[1] = -(s01 * ad + s11 * bd + s12 * cd);
    out[2] = -(s02 * ad + s12 * bd + s22 * cd);
    return true;
  }

  double Weight() const { return weight_; }
  void SetWeight(double w) { weight_ = w; }

  double a2 = 0, ab = 0, ac = 0, ad = 0, b2 = 0, bc = 0, bd = 0, c2 = 0, cd = 0, d2 = 0;

private:
  double weight_ = 0;
};
