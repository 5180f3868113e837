/*
 * Maps points, normals, planes and rays between a mesh's stored coordinates and the place its
 * transform puts it. The constructor copies the transform once and inverts its linear part; the
 * other methods only read that copy, so a later change of the mesh's transform is not seen.
 * Without a usable transform set_ is not raised, and every mapping returns its input unchanged.
 */
#include "twMeshPlacement.h"

#include "twTriMesh.h"

#include <cmath>

twMeshPlacement::twMeshPlacement(twTriMesh* mesh)
{
  if (!mesh)
    return;
  mesh->GetTransform(m_.m, 0);
  if (m_.IsIdentity() || !m_.IsAffine())
    return;
  double a[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      a[r][c] = m_(r, c);
  // The first row's cofactors serve twice: they expand the determinant and, divided by it, form
  // the inverse's first column.
  const double cof00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
  const double cof01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
  const double cof02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
  const double det = a[0][0] * cof00 + a[0][1] * cof01 + a[0][2] * cof02;
  // The limit is absolute: a uniform scale of 0.00005 has determinant 1.25e-13 and counts as no
  // placement.
  if (!std::isfinite(det) || std::fabs(det) < 1e-12)
    return;
  // The inverse as the adjugate over the determinant.
  const double inv[3][3] = {
      {cof00 / det, (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det, (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det},
      {cof01 / det, (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det, (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det},
      {cof02 / det, (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det, (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      inverse_[r][c] = inv[r][c];
  set_ = true;
}

twVec3f twMeshPlacement::Placed(const twVec3f& stored) const
{
  return set_ ? m_.TransformAffinePoint(stored) : stored;
}

twVec3d twMeshPlacement::Placed(const twVec3d& p) const
{
  if (!set_)
    return p;
  const auto row = [&](int r) { return m_(r, 0) * p.x + m_(r, 1) * p.y + m_(r, 2) * p.z + double(m_(r, 3)); };
  return {row(0), row(1), row(2)};
}

twVec3d twMeshPlacement::PlacedNormal(const twVec3d& n) const
{
  if (!set_)
    return n;
  // Normals go with the inverse transpose, so that they stay normal to
  // the placed surface under any linear part, not only under turns.
  const twVec3d turned(inverse_[0][0] * n.x + inverse_[1][0] * n.y + inverse_[2][0] * n.z,
                       inverse_[0][1] * n.x + inverse_[1][1] * n.y + inverse_[2][1] * n.z,
                       inverse_[0][2] * n.x + inverse_[1][2] * n.y + inverse_[2][2] * n.z);
  const double length = turned.Length();
  // A result of zero or non-finite length can't be normalised, so the input comes back as it was,
  // not rescaled.
  return length > 0.0 && std::isfinite(length) ? turned * (1.0 / length) : n;
}

twPlane3f twMeshPlacement::Stored(const twPlane3f& plane) const
{
  if (!set_)
    return plane;
  // A stored point p is placed at A p + t.  Against the placed point the
  // plane measures (A p + t - o) . w = (p - A^-1 (o - t)) . (A^T w).
  const double shifted[3] = {double(plane.origin.x) - m_(0, 3), double(plane.origin.y) - m_(1, 3),
                             double(plane.origin.z) - m_(2, 3)};
  const auto transposed = [&](const twVec3f& w) {
    const auto a = [&](int r, int c) { return double(m_(r, c)); };
    return twVec3f(float(a(0, 0) * w.x + a(1, 0) * w.y + a(2, 0) * w.z),
                   float(a(0, 1) * w.x + a(1, 1) * w.y + a(2, 1) * w.z),
                   float(a(0, 2) * w.x + a(1, 2) * w.y + a(2, 2) * w.z));
  };
  const auto& inv = inverse_;
  twPlane3f local = plane;
  local.origin = twVec3f(float(inv[0][0] * shifted[0] + inv[0][1] * shifted[1] + inv[0][2] * shifted[2]),
                         float(inv[1][0] * shifted[0] + inv[1][1] * shifted[1] + inv[1][2] * shifted[2]),
                         float(inv[2][0] * shifted[0] + inv[2][1] * shifted[1] + inv[2][2] * shifted[2]));
  // The axes are deliberately left unnormalised, so that distances stay in placed units. Under a
  // uniform scale of 2, a plane at z = 10 with normal (0, 0, 1) gets origin z = 5 and normal (0,
  // 0, 2); stored z = 7 measures (7 - 5) * 2 = 4, as placed z = 14 does.
  local.normal = transposed(plane.normal);
  local.uAxis = transposed(plane.uAxis);
  local.vAxis = transposed(plane.vAxis);
  return local;
}

twLine3d twMeshPlacement::Stored(const twLine3d& ray) const
{
  if (!set_)
    return ray;
  const twVec3d shifted(ray.origin.x - m_(0, 3), ray.origin.y - m_(1, 3), ray.origin.z - m_(2, 3));
  const auto back = [&](const twVec3d& v) {
    return twVec3d(inverse_[0][0] * v.x + inverse_[0][1] * v.y + inverse_[0][2] * v.z,
                   inverse_[1][0] * v.x + inverse_[1][1] * v.y + inverse_[1][2] * v.z,
                   inverse_[2][0] * v.x + inverse_[2][1] * v.y + inverse_[2][2] * v.z);
  };
  // The direction takes no translation and is normalised again, so a parameter along this ray is a
  // stored length: under a scale of 2, placed length 10 becomes 5.
  return twLine3d::FromPointAndDirection(back(shifted), back(ray.direction));
}

twMat4d twMeshPlacement::Matrix() const
{
  // Starts as the identity, which is the answer when set_ is false, even if m_ holds a rejected
  // transform.
  twMat4d out;
  if (!set_)
    return out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      out(r, c) = m_(r, c);
  return out;
}
