#pragma once
// The sum of squared distances to a set of planes, kept as the symmetric
// coefficients of a·x + b·y + c·z + d = 0 squared, with the area (or other
// weight) the planes were gathered from.

#include "twMatrix3.h"

class twErrorQuadric {
public:
  twErrorQuadric() = default;
  // The quadric of one plane, its coefficients unscaled, carrying weight w.
  twErrorQuadric(double a, double b, double c, double d, double w);

  twErrorQuadric& operator+=(const twErrorQuadric& q);
  // Scales the coefficients; the weight stays, so that area weighting can
  // scale a face's plane by the area it also records.
  twErrorQuadric& operator*=(double s);

  double Evaluate(double x, double y, double z) const;
  double Evaluate(const double* p) const { return Evaluate(p[0], p[1], p[2]); }

  // The quadratic part A and the linear part (ad, bd, cd).
  twMatrix3 Tensor() const;
  void Vector(double out[3]) const;
  // The point of least error, -A⁻¹·(ad, bd, cd); false when A is (nearly)
  // singular, as on a flat patch or a straight crease.
  bool Optimize(double out[3]) const;

  double Weight() const { return weight_; }
  void SetWeight(double w) { weight_ = w; }

  double a2 = 0, ab = 0, ac = 0, ad = 0, b2 = 0, bc = 0, bd = 0, c2 = 0, cd = 0, d2 = 0;

private:
  double weight_ = 0;
};
