#pragma once
// Frame construction shared by twPlane3f and twPlane3d (same members, other
// precision).  Internal to the sdk sources.

#include "twBox.h"
#include "twGeomTolerance.h"

#include <cmath>
#include <initializer_list>

namespace tw_detail {

// Origin `point`, normal `n` normalised, u perpendicular to it, v = n × u.
template <class Plane, class Vec>
void SetPointNormalFrame(Plane& plane, const Vec& point, const Vec& n)
{
  plane.origin = point;
  plane.normal = n.Normalized();
  plane.uAxis = plane.normal.Perpendicular();
  plane.vAxis = plane.normal.Cross(plane.uAxis).Normalized();
}

// Origin p0, u towards p1, v towards p2 (orthogonalised against u), with
// extents twice the span of the three points on each side of p0.
// The in-plane axes alone: u towards p1, v towards p2 orthogonalised
// against u (projections need no more than these).
template <class Vec>
void ThreePointAxes(const Vec& p0, const Vec& p1, const Vec& p2, Vec& u, Vec& v)
{
  u = p1 - p0;
  u = static_cast<double>(u.Length()) > twTolParallel ? u.Normalized() : Vec(1, 0, 0);
  const Vec e2 = p2 - p0;
  v = e2 - u * e2.Dot(u);
  v = static_cast<double>(v.Length()) > twTolParallel ? v.Normalized() : Vec(0, 1, 0);
}

template <class Plane, class Vec>
void SetThreePointFrame(Plane& plane, const Vec& p0, const Vec& p1, const Vec& p2)
{
  using T = decltype(p0.x);
  plane.origin = p0;
  Vec u, v;
  ThreePointAxes(p0, p1, p2, u, v);
  plane.uAxis = u;
  plane.vAxis = v;
  plane.normal = u.Cross(v).Normalized();

  twBox2T<T> box;
  for (const Vec* p : {&p0, &p1, &p2})
    box.Extend(plane.GetPlaneCoords(*p));
  plane.umax = plane.wmax = 2 * (box.max.x - box.min.x);
  plane.umin = plane.wmin = -plane.umax;
  plane.vmax = 2 * (box.max.y - box.min.y);
  plane.vmin = -plane.vmax;
  plane.symmetricU = plane.symmetricV = plane.symmetricW = true;
}

template <class Plane>
bool SamePlane(const Plane& a, const Plane& b)
{
  return a.origin == b.origin && a.normal == b.normal && a.uAxis == b.uAxis && a.vAxis == b.vAxis &&
         a.umin == b.umin && a.umax == b.umax && a.vmin == b.vmin && a.vmax == b.vmax &&
         a.wmin == b.wmin && a.wmax == b.wmax && a.symmetricU == b.symmetricU &&
         a.symmetricV == b.symmetricV && a.symmetricW == b.symmetricW;
}

// Line parameter where the line meets the plane; false when parallel.
template <class Plane, class Line>
bool LineParameter(const Plane& plane, const Line& line, double& t)
{
  const double den = plane.normal.Dot(line.direction);
  if (std::fabs(den) < twTolParallel)
    return false;
  t = plane.normal.Dot(plane.origin - line.origin) / den;
  return true;
}

// Ellipsoid on the frame: (longitude, polar angle) to a surface point, polar
// 0 at the +normal pole.
template <class Plane, class T>
auto SpherePoint(const Plane& s, T longitude, T polar)
{
  return s.origin + s.normal * (std::cos(polar) * s.wmax) +
         (s.uAxis * (std::cos(longitude) * s.umax) + s.vAxis * (std::sin(longitude) * s.vmax)) *
             std::fabs(std::sin(polar));
}

// Elliptic cylinder on the frame: (angle around the axis, height along it)
// to a surface point; the radii are umax along u and vmax along v.
template <class Plane, class T>
auto CylinderPoint(const Plane& c, T angle, T height)
{
  return c.origin + c.normal * height + c.uAxis * (std::cos(angle) * c.umax) + c.vAxis * (std::sin(angle) * c.vmax);
}

// Inside or on the ellipsoid, the differences taken along the world axes.
template <class Plane, class Vec>
bool SphereContains(const Plane& s, const Vec& p)
{
  const auto dx = (s.origin.x - p.x) / s.umax;
  const auto dy = (s.origin.y - p.y) / s.vmax;
  const auto dz = (s.origin.z - p.z) / s.wmax;
  return dx * dx + dy * dy + dz * dz <= 1;
}

// Line parameters where a line crosses the sphere of radius umax, far one
// first, carried in double for the float sphere too.  A tangent line (zero
// discriminant) counts as a miss, so a hit always has two distinct points.
template <class Plane, class Line>
bool SphereLineParameters(const Plane& s, const Line& line, double& t_far, double& t_near)
{
  const double r = s.umax;
  const twVec3d to_centre(s.origin - line.origin);
  const double c = to_centre.Dot(twVec3d(line.direction));
  const double disc = c * c - to_centre.LengthSquared() + r * r;
  if (!(disc > 0))
    return false;
  const double root = std::sqrt(disc);
  t_far = c + root;
  t_near = c - root;
  return true;
}

// Texture coordinates on the frame's sphere and cylinder, computed in
// double for both precisions.  Every result is finite and wraps in
// constant time: a point at the centre has latitude 0, and a cylinder of
// no height maps to the middle row (0.5).
inline double WrapUnitOpen(double s)
{
  // Into [0, 1): the longitude seam at 1 shows as 0.
  if (!std::isfinite(s))
    return 0.5;
  return s - std::floor(s);
}

inline double WrapUnitClosed(double t)
{
  // Into [0, 1] by whole steps, as if 1 were taken off while above 1 and
  // added while below 0 (so 1 and 2 give 1, -1 gives 0).
  if (!std::isfinite(t))
    return 0.5;
  if (t > 1.0)
    t -= std::ceil(t - 1.0);
  if (t < 0.0)
    t -= std::floor(t);
  return t;
}

inline double LongitudeToS(double y, double x, double rotation)
{
  constexpr double kPi = 3.141592653589793;
  constexpr double kInvTwoPi = 0.15915494309189535;
  double a = std::atan2(y, x) + rotation;
  if (a < -kPi)
    a += 2.0 * kPi;
  if (a > kPi)
    a -= 2.0 * kPi;
  return WrapUnitOpen(1.0 - a * kInvTwoPi);
}

template <class Plane, class Vec>
void SphericalTexCoords(const Plane& s, const Vec& p, double rotation, double& u, double& v)
{
  constexpr double kInvPi = 0.3183098861837907;
  const auto d = p - s.origin;
  const double y = d.Dot(s.uAxis), x = d.Dot(s.vAxis), h = d.Dot(s.normal);
  u = LongitudeToS(y, x, rotation);
  // atan2(-h, r) is atan(-h / r) without the division, so the centre
  // (r = h = 0) gets latitude 0 and the poles ±π/2.
  const double b = std::atan2(-h, std::sqrt(x * x + y * y));
  v = WrapUnitClosed(std::fabs(0.5 - b * kInvPi));
}

template <class Plane, class Vec>
void CylindricalTexCoords(const Plane& c, const Vec& p, double rotation, double& u, double& v)
{
  const auto d = p - c.origin;
  u = LongitudeToS(d.Dot(c.uAxis), d.Dot(c.vAxis), rotation);
  const double height = double(c.wmax) - double(c.wmin);
  v = height == 0.0 ? 0.5 : WrapUnitClosed(double(d.Dot(c.normal)) / height + 0.5);
}

// Each coordinate moved by a whole turn to lie within 0.5 of the
// reference, so that coordinates carried across the seam stay continuous.
inline double NearTo(double value, double reference)
{
  if (std::fabs(reference - value) > 0.5)
    value += reference > value ? 1.0 : -1.0;
  return value;
}

// Plane coordinates scaled to the extent rectangle; an axis without extent
// maps to its middle.
template <class Plane, class Vec>
void PlaneTexCoords(const Plane& plane, const Vec& p, double& u, double& v)
{
  const auto d = p - plane.origin;
  const double su = double(plane.umax) - double(plane.umin), sv = double(plane.vmax) - double(plane.vmin);
  u = su == 0.0 ? 0.5 : (double(d.Dot(plane.uAxis)) - double(plane.umin)) / su;
  v = sv == 0.0 ? 0.5 : (double(d.Dot(plane.vAxis)) - double(plane.vmin)) / sv;
}

}  // namespace tw_detail
