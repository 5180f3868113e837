/*
 * Carries a scene plane back through a mesh's placement: the origin goes through the full inverse,
 * the three axes through the transpose of the linear part. Under a scale of 2, an origin at x = 10
 * with normal (1, 0, 0) becomes x = 5 with normal (2, 0, 0). A stored x of 6 then measures (6 - 5)
 * * 2 = 2, the same as its placed 12 against 10.
 */
#include "twMeshLocalPlane.h"

#include "twTriMesh.h"
#include "twXformf.h"

#include <cmath>

twPlane3f twMeshLocalPlane::Of(twTriMesh* mesh, const twPlane3f& plane)
{
  if (!mesh)
    return plane;
  twXformf placement;
  mesh->GetTransform(placement.m, 0);
  if (placement.IsIdentity() || !placement.IsAffine())
    return plane;
  // A stored point p is placed at A p + t.  Against the placed point the
  // plane measures (A p + t - o) . w = (p - A^-1 (o - t)) . (A^T w).
  const twXformf& m = placement;
  double a[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      a[r][c] = m(r, c);
  const double cof00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
  const double cof01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
  const double cof02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
  const double det = a[0][0] * cof00 + a[0][1] * cof01 + a[0][2] * cof02;
  // The determinant grows with the cube of a uniform scale, so scales below about 1e-4 already
  // count as not invertible.
  if (!std::isfinite(det) || std::fabs(det) < 1e-12)
    return plane;
  // The inverse as the adjugate over the determinant.
  const double inv[3][3] = {
      {cof00 / det, (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det, (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det},
      {cof01 / det, (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det, (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det},
      {cof02 / det, (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det, (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det}};
  // The translation is taken off first, because the inverse covers only the linear part.
  const double shifted[3] = {double(plane.origin.x) - m(0, 3), double(plane.origin.y) - m(1, 3),
                             double(plane.origin.z) - m(2, 3)};
  const auto transposed = [&](const twVec3f& w) {
    return twVec3f(float(a[0][0] * w.x + a[1][0] * w.y + a[2][0] * w.z),
                   float(a[0][1] * w.x + a[1][1] * w.y + a[2][1] * w.z),
                   float(a[0][2] * w.x + a[1][2] * w.y + a[2][2] * w.z));
  };
  twPlane3f local = plane;
  local.origin = twVec3f(float(inv[0][0] * shifted[0] + inv[0][1] * shifted[1] + inv[0][2] * shifted[2]),
                         float(inv[1][0] * shifted[0] + inv[1][1] * shifted[1] + inv[1][2] * shifted[2]),
                         float(inv[2][0] * shifted[0] + inv[2][1] * shifted[1] + inv[2][2] * shifted[2]));
  // Normalising these axes would break the measured distances, since their length carries the
  // placement's scale.
  local.normal = transposed(plane.normal);
  local.uAxis = transposed(plane.uAxis);
  local.vAxis = transposed(plane.vAxis);
  return local;
}
