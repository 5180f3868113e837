#pragma once
// Axis-aligned bounding boxes.  An empty box has its minima at +1e20 and its
// maxima at -1e20, so the first added point sets both; a box is empty while
// min x > max x.

#include "twGeomTolerance.h"
#include "twVec2.h"
#include "twVec3.h"

template <class T>
struct twBox3T {
  twVec3T<T> min{T(twBoxEmpty), T(twBoxEmpty), T(twBoxEmpty)};
  twVec3T<T> max{T(-twBoxEmpty), T(-twBoxEmpty), T(-twBoxEmpty)};

  constexpr twBox3T() = default;
  constexpr twBox3T(const twVec3T<T>& lo, const twVec3T<T>& hi) : min(lo), max(hi) {}
  // The same box in another precision; an empty box stays empty.
  template <class U>
  constexpr explicit twBox3T(const twBox3T<U>& o) : min(o.min), max(o.max)
  {
  }

  bool IsEmpty() const { return min.x > max.x; }
  void MakeEmpty() { *this = twBox3T(); }

  void AddPoint(const twVec3T<T>& p)
  {
    for (int i = 0; i < 3; ++i) {
      if (p[i] < min[i])
        min[i] = p[i];
      if (p[i] > max[i])
        max[i] = p[i];
    }
  }
  void AddBox(const twBox3T& o)
  {
    if (o.IsEmpty())
      return;
    AddPoint(o.min);
    AddPoint(o.max);
  }
  twVec3T<T> GetCenter() const { return (min + max) * T(0.5); }
  // Corner i: bit 0 chooses max x, bit 1 max y, bit 2 max z.
  twVec3T<T> Corner(int i) const
  {
    return {(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z};
  }
  bool operator==(const twBox3T& o) const = default;
};

template <class T>
struct twBox2T {
  twVec2T<T> min{T(twBoxEmpty), T(twBoxEmpty)};
  twVec2T<T> max{T(-twBoxEmpty), T(-twBoxEmpty)};

  bool IsEmpty() const { return min.x > max.x; }

  // From (xmin, xmax, ymin, ymax): note the argument order.
  void Set(T xmin, T xmax, T ymin, T ymax)
  {
    min = {xmin, ymin};
    max = {xmax, ymax};
  }
  void Extend(const twVec2T<T>& p)
  {
    min.x = p.x < min.x ? p.x : min.x;
    min.y = p.y < min.y ? p.y : min.y;
    max.x = p.x > max.x ? p.x : max.x;
    max.y = p.y > max.y ? p.y : max.y;
  }
  bool operator==(const twBox2T& o) const = default;
};

using twBox3f = twBox3T<float>;
using twBox3d = twBox3T<double>;
using twBox2f = twBox2T<float>;
using twBox2d = twBox2T<double>;
static_assert(sizeof(twBox3f) == 24);
static_assert(sizeof(twBox2f) == 16);

inline void ExtendBox2f(twBox2f& box, const twVec2f& p) { box.Extend(p); }
