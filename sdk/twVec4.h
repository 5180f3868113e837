#pragma once
// Four floats: colours with alpha and homogeneous points kept in flags.

struct twVec4f {
  float x = 0, y = 0, z = 0, w = 0;

  constexpr twVec4f() = default;
  constexpr twVec4f(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  bool operator==(const twVec4f& o) const = default;
};
static_assert(sizeof(twVec4f) == 16);
