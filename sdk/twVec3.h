#pragma once
// 3-D points, directions and normals.  Normalising the zero vector gives
// (0, 0, 1); only exact zero falls back, a tiny vector is still normalised.

#include <cmath>
#include <cstdint>
#include <type_traits>

template <class T>
struct twVec3T {
  T x{}, y{}, z{};

  constexpr twVec3T() = default;
  constexpr twVec3T(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}
  template <class U>
  constexpr explicit twVec3T(const twVec3T<U>& o)
      : x(static_cast<T>(o.x)), y(static_cast<T>(o.y)), z(static_cast<T>(o.z))
  {
  }

  T& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  T operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  twVec3T operator+(const twVec3T& o) const { return {x + o.x, y + o.y, z + o.z}; }
  twVec3T operator-(const twVec3T& o) const { return {x - o.x, y - o.y, z - o.z}; }
  twVec3T operator-() const { return {-x, -y, -z}; }
  twVec3T operator*(T s) const { return {x * s, y * s, z * s}; }
  friend twVec3T operator*(T s, const twVec3T& v) { return v * s; }
  twVec3T operator/(T s) const { return {x / s, y / s, z / s}; }
  twVec3T& operator+=(const twVec3T& o) { x += o.x; y += o.y; z += o.z; return *this; }
  twVec3T& operator-=(const twVec3T& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  twVec3T& operator*=(T s) { x *= s; y *= s; z *= s; return *this; }
  twVec3T& operator/=(T s) { x /= s; y /= s; z /= s; return *this; }
  bool operator==(const twVec3T& o) const = default;

  T Dot(const twVec3T& o) const { return x * o.x + y * o.y + z * o.z; }
  twVec3T Cross(const twVec3T& o) const
  {
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
  }
  T LengthSquared() const { return x * x + y * y + z * z; }
  T Length() const { return std::sqrt(LengthSquared()); }

  void Normalize()
  {
    // Float squares lose their bits below about 1e-19 and overflow above
    // about 1e19, so float vectors are measured in double: a tiny vector is
    // still a direction.
    using W = std::conditional_t<std::is_same_v<T, float>, double, T>;
    const W len = std::sqrt(W(x) * x + W(y) * y + W(z) * z);
    if (len == W(0)) {
      *this = {T(0), T(0), T(1)};
      return;
    }
    x = static_cast<T>(x / len);
    y = static_cast<T>(y / len);
    z = static_cast<T>(z / len);
  }
  twVec3T Normalized() const
  {
    twVec3T v = *this;
    v.Normalize();
    return v;
  }

  // A unit vector perpendicular to this one.  The auxiliary axis is the
  // first world axis that is far enough from the direction (|component| below
  // 1/sqrt(3)), so the result is never built from nearly parallel vectors.
  twVec3T Perpendicular() const
  {
    const T bound = std::is_same_v<T, float> ? T(0.57735026f) : T(0.577350269);
    const twVec3T n = Normalized();
    twVec3T e;
    if (std::fabs(n.x) < bound)
      e = {T(1), T(0), T(0)};
    else if (std::fabs(n.y) < bound)
      e = {T(0), T(1), T(0)};
    else
      e = {T(0), T(0), T(1)};
    return (e - n * e.Dot(n)).Normalized();
  }

  // Weighted squared radius of the position, truncated to an integer.  Used
  // to bucket points; positions on one ellipsoid collide and are told apart
  // by their coordinates.
  int64_t Hash() const
  {
    const double hz = static_cast<double>(z) * 2.302585092994046;
    const double hy = static_cast<double>(y) * 3.141592653589793;
    const double hx = static_cast<double>(x) * 2.718281828459045;
    const double h = (hz * hz + hy * hy + hx * hx) * 1414.213562373095;
    return h < 0x1p63 ? static_cast<int64_t>(h) : INT64_MAX;  // 2^63; NaN saturates too
  }
};

using twVec3f = twVec3T<float>;
using twVec3d = twVec3T<double>;
static_assert(sizeof(twVec3f) == 12);
static_assert(sizeof(twVec3d) == 24);

// Determinant of the 3x3 matrix whose columns are a, b and c.
template <class T>
T Determinant3x3(const twVec3T<T>& a, const twVec3T<T>& b, const twVec3T<T>& c)
{
  return a.Dot(b.Cross(c));
}
