/*
 * Does the arithmetic on vectors, planes and triangles, in float for n-component arrays and in
 * double for work on triangles. Plane and RawPlane both start from RawNormal and take their offset
 * from p0, and only Plane scales the normal in between. Compactness sets the length of that same
 * normal against SquaredSides. Nothing is kept between calls; results go to the caller's arrays or
 * the return value.
 */
#include "twQuadricGeometry.h"

#include <algorithm>
#include <cmath>

void twQuadricGeometry::Subtract(float* out, const float* a, const float* b, int n) {
  for (int i = 0; i < n; ++i)
    out[i] = a[i] - b[i];
}

void twQuadricGeometry::DivideInPlace(float* v, float s, int n) {
  const float inverse = 1.0f / s;
  for (int i = 0; i < n; ++i)
    v[i] *= inverse;
}

float twQuadricGeometry::Dot(const float* a, const float* b, int n) {
  float sum = 0.0f;
  for (int i = 0; i < n; ++i)
    sum += a[i] * b[i];
  return sum;
}

float twQuadricGeometry::Unitize(float* v, int n) {
  const float squared = Dot(v, v, n);
  // The comparison is exact, so a squared length merely close to 1 is still rescaled.
  if (squared == 1.0f || squared == 0.0f)
    return squared;
  const float length = std::sqrt(squared);
  DivideInPlace(v, length, n);
  return length;
}

double twQuadricGeometry::Unitize(double v[3]) {
  const double squared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  if (squared == 1.0 || squared == 0.0)
    return squared;
  const double length = std::sqrt(squared);
  const double inverse = 1.0 / length;
  v[0] *= inverse;
  v[1] *= inverse;
  v[2] *= inverse;
  return length;
}

void twQuadricGeometry::Plane(const double* p0, const double* p1, const double* p2, double out[4]) {
  RawNormal(p0, p1, p2, out);
  Unitize(out);
  // The offset must follow the scaling to match the unit normal: (0,0,5), (2,0,5), (0,2,5) give
  // (0,0,1) and -5 here, but (0,0,4) and -20 in RawPlane.
  out[3] = -(out[0] * p0[0] + out[1] * p0[1] + out[2] * p0[2]);
}

void twQuadricGeometry::RawPlane(const double* p0, const double* p1, const double* p2, double out[4]) {
  RawNormal(p0, p1, p2, out);
  out[3] = -(out[0] * p0[0] + out[1] * p0[1] + out[2] * p0[2]);
}

double twQuadricGeometry::SquaredSides(const double* p0, const double* p1, const double* p2) {
  double sum = 0.0;
  const double* corners[3] = {p0, p1, p2};
  for (int i = 0; i < 3; ++i) {
    const double* a = corners[i];
    const double* b = corners[(i + 1) % 3];
    for (int k = 0; k < 3; ++k)
      sum += (b[k] - a[k]) * (b[k] - a[k]);
  }
  return sum;
}

double twQuadricGeometry::Compactness(const double* p0, const double* p1, const double* p2) {
  double n[3];
  RawNormal(p0, p1, p2, n);
  const double edges = SquaredSides(p0, p1, p2);
  // A triangle collapsed to one point has no shape at all: as degenerate
  // as it gets, not a division by zero.
  if (edges == 0.0)
    return 0.0;
  // A right triangle with both legs 1 has normal length 1 and squared sides 4, so it scores about
  // 0.866.
  return 3.4641016151377544 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / edges;
}

void twQuadricGeometry::PackNormal(const float n[3], int16_t out[3]) {
  for (int i = 0; i < 3; ++i) {
    // The lower clamp keeps a component a rounding step below -1 from
    // wrapping round to a large positive value.
    const float c = std::clamp(n[i], -1.0f, 1.0f);
    // 1 becomes 32767 and -1 becomes -32767, so -32768 is never stored.
    out[i] = static_cast<int16_t>(std::floor(c * 32767.0f + 0.5f));
  }
}
