#include "twBezier2D.h"

#include <cmath>

bool twBezier2D::Tabulate(int k, int n, float* values) const
{
  if (k < 1 || k >= static_cast<int>(keys_.size()) || n <= 0 || !values)
    return false;
  const twBezierKey& from = keys_[k - 1];
  const twBezierKey& to = keys_[k];

  // Polynomial form of the segment: x(t) = x0 + ax t + bx t² + cx t³.
  const double x0 = from.x, y0 = from.y, x3 = to.x, y3 = to.y;
  const double ax = 3.0 * (from.out_x - from.x);
  const double bx = 3.0 * (to.in_x - from.out_x) - ax;
  const double cx = x3 - x0 - ax - bx;
  const double ay = 3.0 * (from.out_y - from.y);
  const double by = 3.0 * (to.in_y - from.out_y) - ay;
  const double cy = y3 - y0 - ay - by;
  const double height = y0 - y3;

  values[0] = 1.0f;
  if (n > 1)
    values[n - 1] = 0.0f;

  // The root finder works on x(t) - X itself rather than on the monic cubic,
  // so evenly spaced handles (cx = 0, x(t) linear) need no special case.
  my_root_finder finder;
  finder.a3 = cx;
  finder.a2 = bx;
  finder.a1 = ax;
  finder.tolerance = 0.0001;
  for (int i = 1; i < n - 1; ++i) {
    const double relative = std::sqrt(static_cast<double>(i) / (n - 1));
    const double target = x0 + relative * (x3 - x0);
    finder.a0 = x0 - target;
    finder.lower = 0.0;
    finder.upper = 1.0;
    finder.result = relative;  // a segment of zero width keeps this parameter
    finder.Solve();
    const double t = finder.status == 0 ? finder.result : relative;
    if (std::fabs(height) < 1e-12) {
      // Both keys at one height: the curve says nothing about the falloff,
      // so fall off linearly with distance.
      values[i] = static_cast<float>(1.0 - relative);
      continue;
    }
    const double y = y0 + ((cy * t + by) * t + ay) * t;
    values[i] = static_cast<float>((y - y3) / height);
  }
  return true;
}

void twBezier2D::SampleSegment(int i, int n, bool with_first, bool with_last,
                               std::vector<twVec2f>& out) const
{
  if (i < 1 || i >= static_cast<int>(keys_.size()))
    return;
  const twBezierKey& from = keys_[i - 1];
  const twBezierKey& to = keys_[i];

  // Polynomial form a t³ + b t² + c t + P0 per coordinate.
  const double cx = 3.0 * (from.out_x - from.x);
  const double bx = 3.0 * (to.in_x - from.out_x) - cx;
  const double ax = to.x - from.x - cx - bx;
  const double cy = 3.0 * (from.out_y - from.y);
  const double by = 3.0 * (to.in_y - from.out_y) - cy;
  const double ay = to.y - from.y - cy - by;

  if (with_first)
    out.emplace_back(from.x, from.y);
  for (int l = 1; l < n - 1; ++l) {
    const double t = static_cast<double>(l) / (n - 1);
    out.emplace_back(static_cast<float>(((ax * t + bx) * t + cx) * t + from.x),
                     static_cast<float>(((ay * t + by) * t + cy) * t + from.y));
  }
  if (with_last)
    out.emplace_back(to.x, to.y);
}
