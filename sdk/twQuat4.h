#pragma once
// Rotation quaternions (x, y, z, w); the identity is (0, 0, 0, 1).

#include "twMat4.h"
#include "twVec3.h"

#include <cmath>

template <class T>
struct twQuat4T {
  T x{}, y{}, z{}, w{1};

  constexpr twQuat4T() = default;
  constexpr twQuat4T(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}
  bool operator==(const twQuat4T& o) const = default;

  // The rotation by `angle` radians about `axis`, worked in T: the
  // normalised axis times sin(angle / 2), w = cos(angle / 2).  Widgets build
  // their turns in single precision with it.
  void SetAxisAngle(const twVec3T<T>& axis, T angle)
  {
    const twVec3T<T> n = axis.Normalized();
    const T s = std::sin(angle / T(2));
    x = n.x * s;
    y = n.y * s;
    z = n.z * s;
    w = std::cos(angle / T(2));
  }
};

using twQuat4f = twQuat4T<float>;
using twQuat4d = twQuat4T<double>;
static_assert(sizeof(twQuat4f) == 16);

// Rotation by `angle` radians about `axis` (normalised; zero gives z).
twQuat4d QuaternionFromAxisAngle(const twVec3d& axis, double angle);

// The Hamilton product p q: the rotation q followed by p.
twQuat4d MultiplyQuaternions(const twQuat4d& p, const twQuat4d& q);

// Divides by the 4-D length; the zero quaternion gives the identity.
twQuat4d NormalizeQuaternion(const twQuat4d& q);
twQuat4f NormalizeQuaternion(const twQuat4f& q);

// Rotation matrix of the normalised quaternion.  A quaternion too short to
// normalise (squared length below 1e-32, float: 1e-16) gives the identity.
twMat4d QuaternionToMatrix(const twQuat4d& q);
twMat4f QuaternionToMatrix(const twQuat4f& q);
