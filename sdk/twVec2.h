/*
 * Provides a two-component vector for float and double with arithmetic, normalisation and a
 * position hash. Operators and lengths work in the component type, while normalising and hashing
 * widen floats to double. Equality is exact, which is what lets it settle hash collisions.
 */
#pragma once
// 2-D points and directions.  Normalising the zero vector gives (0, 1).

#include <cmath>
#include <cstdint>
#include <type_traits>

template <class T>
struct twVec2T {
  T x{}, y{};

  constexpr twVec2T() = default;
  constexpr twVec2T(T x_, T y_) : x(x_), y(y_) {}
  // Explicit, so that narrowing from double to float has to be spelled out by the caller.
  template <class U>
  constexpr explicit twVec2T(const twVec2T<U>& o) : x(static_cast<T>(o.x)), y(static_cast<T>(o.y)) {}

  // An index other than 0 gives y; the range is not checked.
  T& operator[](int i) { return i == 0 ? x : y; }
  T operator[](int i) const { return i == 0 ? x : y; }

  twVec2T operator+(const twVec2T& o) const { return {x + o.x, y + o.y}; }
  twVec2T operator-(const twVec2T& o) const { return {x - o.x, y - o.y}; }
  twVec2T operator-() const { return {-x, -y}; }
  twVec2T operator*(T s) const { return {x * s, y * s}; }
  friend twVec2T operator*(T s, const twVec2T& v) { return v * s; }
  twVec2T& operator+=(const twVec2T& o) { x += o.x; y += o.y; return *this; }
  twVec2T& operator-=(const twVec2T& o) { x -= o.x; y -= o.y; return *this; }
  twVec2T& operator*=(T s) { x *= s; y *= s; return *this; }
  bool operator==(const twVec2T& o) const = default;

  T Dot(const twVec2T& o) const { return x * o.x + y * o.y; }
  T LengthSquared() const { return x * x + y * y; }
  T Length() const { return std::sqrt(LengthSquared()); }

  void Normalize()
  {
    // Measured in double for floats, as in twVec3T: only exact zero falls back.
    using W = std::conditional_t<std::is_same_v<T, float>, double, T>;
    // For the float vector (1e-30, 0) the square would underflow to zero in float; in double the
    // length stays 1e-30 and the result is (1, 0).
    const W len = std::sqrt(W(x) * x + W(y) * y);
    if (len == W(0)) {
      x = T(0);
      y = T(1);
      return;
    }
    x = static_cast<T>(x / len);
    y = static_cast<T>(y / len);
  }
  twVec2T Normalized() const
  {
    twVec2T v = *this;
    v.Normalize();
    return v;
  }

  // Weighted squared radius, truncated: equal for positions on one ellipse,
  // so users resolve collisions by comparing positions.
  int64_t Hash() const
  {
    // Squaring drops the signs, so (1, 0) and (-1, 0) both give 10449, while (0, 1) gives 13957.
    const double h = ((static_cast<double>(y) * 3.141592653589793) * (static_cast<double>(y) * 3.141592653589793) +
                      (static_cast<double>(x) * 2.718281828459045) * (static_cast<double>(x) * 2.718281828459045)) *
                     1414.213562373095;
    // Converting a double of 2^63 or more to int64_t is undefined, so the range is tested before
    // the cast.
    return h < 0x1p63 ? static_cast<int64_t>(h) : INT64_MAX;  // 2^63; NaN saturates too
  }
};

using twVec2f = twVec2T<float>;
using twVec2d = twVec2T<double>;
static_assert(sizeof(twVec2f) == 8);
static_assert(sizeof(twVec2d) == 16);
