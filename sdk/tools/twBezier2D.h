#pragma once
// The falloff curve of weighted brushes: keys joined by cubic Bezier
// segments, edited in a screen-box widget.  Before a stroke a brush turns a
// curve into a table of weights so that the per-vertex weight is a lookup.

#include "root_finder.h"
#include "twVec2.h"

#include <cstdint>
#include <vector>

struct twBezierKey {
  float x, y;           // the key's point
  float in_x, in_y;     // in-handle
  float out_x, out_y;   // out-handle
  int32_t flags;        // not read by the sampling; new brush keys set 1
};
static_assert(sizeof(twBezierKey) == 28);

class twBezier2D {
public:
  // x(t) - X of one segment: the cubic whose root in [0, 1] is the curve
  // parameter at abscissa X.
  class my_root_finder : public root_finder {
  public:
    double f(double t) const override { return ((a3 * t + a2) * t + a1) * t + a0; }
    double df(double t) const override { return (3 * a3 * t + 2 * a2) * t + a1; }
    double a3 = 1, a2 = 0, a1 = 0, a0 = 0;
  };

  twBezier2D() = default;

  void AddKey(const twBezierKey& key) { keys_.push_back(key); }
  const std::vector<twBezierKey>& Keys() const { return keys_; }

  // Fills values[0 .. n) from the curve between key k-1 and the last key,
  // over every segment in between: 1 at key k-1, 0 at the last key (k = 1:
  // the whole curve).  Entry i belongs to the squared relative distance
  // i / (n - 1) along the abscissae, so a brush indexes the table without
  // a square root.  False when key k does not exist.
  bool Tabulate(int k, int n, float* values) const;

  // Appends the segment between keys i-1 and i as n points evenly spaced in
  // the curve parameter, ends included; an end is left out unless asked
  // for.  A segment that does not exist appends nothing.
  void SampleSegment(int i, int n, bool with_first, bool with_last, std::vector<twVec2f>& out) const;

  // The same with both ends.
  void SampleSegment(int i, int n, std::vector<twVec2f>& out) const { SampleSegment(i, n, true, true, out); }

  // Key i for editing in place; null when there is no such key.
  twBezierKey* KeyAt(int i) { return i >= 0 && i < static_cast<int>(keys_.size()) ? &keys_[i] : nullptr; }

  int first_key = -1;
  int second_key = -1;

private:
  std::vector<twBezierKey> keys_;
};
