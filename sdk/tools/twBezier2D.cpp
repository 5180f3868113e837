#include "twBezier2D.h"

#include <algorithm>
#include <cmath>

namespace twBezier2DDetail {

// One segment in polynomial form: x(t) = x0 + ax t + bx t² + cx t³, y(t)
// likewise.
struct Segment {
  double x0, ax, bx, cx;
  double y0, ay, by, cy;
  double x3;

  Segment(const twBezierKey& from, const twBezierKey& to)
  {
    x0 = from.x;
    x3 = to.x;
    ax = 3.0 * (from.out_x - from.x);
    bx = 3.0 * (to.in_x - from.out_x) - ax;
    cx = to.x - from.x - ax - bx;
    y0 = from.y;
    ay = 3.0 * (from.out_y - from.y);
    by = 3.0 * (to.in_y - from.out_y) - ay;
    cy = to.y - from.y - ay - by;
  }

  bool Spans(double X) const { return (x0 <= X && X <= x3) || (x3 <= X && X <= x0); }
  // How far X lies outside the segment's abscissae (0 inside).
  double Outside(double X) const { return Spans(X) ? 0.0 : std::min(std::fabs(X - x0), std::fabs(X - x3)); }
  double Y(double t) const { return y0 + ((cy * t + by) * t + ay) * t; }
};

}  // namespace twBezier2DDetail

bool twBezier2D::Tabulate(int k, int n, float* values) const
{
  using twBezier2DDetail::Segment;
  const int count = static_cast<int>(keys_.size());
  if (k < 1 || k >= count || n <= 0 || !values)
    return false;
  const twBezierKey& first = keys_[k - 1];
  const twBezierKey& last = keys_[count - 1];
  std::vector<Segment> segments;
  for (int s = k; s < count; ++s)
    segments.emplace_back(keys_[s - 1], keys_[s]);
  const double xFirst = first.x, xLast = last.x, yLast = last.y;
  const double height = first.y - yLast;

  values[0] = 1.0f;
  if (n > 1)
    values[n - 1] = 0.0f;

  // The root finder works on x(t) - X itself rather than on the monic cubic,
  // so evenly spaced handles (cx = 0, x(t) linear) need no special case.
  my_root_finder finder;
  finder.tolerance = 0.0001;
  for (int i = 1; i < n - 1; ++i) {
    const double relative = std::sqrt(static_cast<double>(i) / (n - 1));
    if (std::fabs(height) < 1e-12) {
      // The ends at one height: the curve says nothing about the falloff,
      // so fall off linearly with distance.
      values[i] = static_cast<float>(1.0 - relative);
      continue;
    }
    const double target = xFirst + relative * (xLast - xFirst);
    // The first segment over the target; keys dragged out of order leave
    // it in none, and the nearest one answers then.
    const Segment* segment = &segments.front();
    for (const Segment& candidate : segments) {
      if (candidate.Outside(target) < segment->Outside(target))
        segment = &candidate;
      if (candidate.Spans(target))
        break;
    }
    const double width = segment->x3 - segment->x0;
    double local = width != 0.0 ? (target - segment->x0) / width : 0.0;
    local = std::clamp(local, 0.0, 1.0);
    finder.a3 = segment->cx;
    finder.a2 = segment->bx;
    finder.a1 = segment->ax;
    finder.a0 = segment->x0 - target;
    finder.lower = 0.0;
    finder.upper = 1.0;
    finder.result = local;  // a segment of zero width keeps this parameter
    finder.Solve();
    const double t = finder.status == 0 ? finder.result : local;
    values[i] = static_cast<float>((segment->Y(t) - yLast) / height);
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
