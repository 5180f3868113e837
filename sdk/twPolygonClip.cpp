/*
 * Turns polygon outlines into one x span per row, and cuts or mirrors triangle corners at planes.
 * For spans, the rows are first emptied, then each edge widens the rows it crosses, so a concave
 * outline yields one span from its leftmost to its rightmost touch. For cuts, LoneCorner finds the
 * corner to pass as p0, and the clip functions then work along its two edges. The axis versions
 * share one decoding of the axis code.
 */
#include "twPolygonClip.h"

#include "twLine3.h"

#include <algorithm>
#include <cmath>

namespace {

void AddToRow(twPolygonSpan* rows, int count, double row, double x)
{
  // Written as a negated test so that a NaN row is rejected too.
  if (!(row >= 0 && row < count))
    return;
  // Clamped before the cast because x may lie outside the int16_t range. An x below 0 can lower
  // min but leaves max at -1, so a row touched only left of 0 still counts as empty.
  const double fx = std::clamp(std::floor(x), -32768.0, 32767.0);
  twPolygonSpan& span = rows[static_cast<int>(row)];
  const auto ix = static_cast<int16_t>(fx);
  span.min = std::min(span.min, ix);
  span.max = std::max(span.max, ix);
}

// Walks the rows between the truncated heights of a and b (low end first).
// Only rows inside the table are visited, so a far-off point costs nothing.
void RasterizeEdge(const twVec2f& a, const twVec2f& b, twPolygonSpan* rows, int count)
{
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
    return;
  const double ya = std::trunc(a.y), yb = std::trunc(b.y);
  // Edges within one row add both ends, which also keeps the slope below from dividing by zero.
  if (ya == yb) {
    AddToRow(rows, count, ya, a.x);
    AddToRow(rows, count, ya, b.x);
    return;
  }
  const twVec2f& lo = ya < yb ? a : b;
  const twVec2f& hi = ya < yb ? b : a;
  const double ylo = std::min(ya, yb), yhi = std::max(ya, yb);
  // From (0, 1.2) to (10, 5.9) the rows run from 1 to 5 with slope 10 / 4 = 2.5, giving x = 0, 2,
  // 5, 7 and 10 after the floor.
  const double slope = (double(hi.x) - lo.x) / (yhi - ylo);
  const double first = std::max(ylo, 0.0);
  const double last = std::min(yhi, static_cast<double>(count) - 1);
  for (double row = first; row <= last; row += 1)
    AddToRow(rows, count, row, lo.x + (row - ylo) * slope);
}

// Codes 1 and 4 give 0, 2 and 5 give 1, 3 and 6 give 2; other codes give -1.
int AxisIndex(int axis) { return (axis >= 1 && axis <= 6) ? (axis - 1) % 3 : -1; }

}  // namespace

void RasterizePolygonSpans(const twVec2f* points, int n, twPolygonSpan* rows, int count)
{
  // Done before the points are checked, so null or too few points still leave valid, empty rows.
  for (int r = 0; r < count; ++r)
    rows[r] = {32767, -1};
  if (!points || n < 2)
    return;
  for (int i = 0; i + 1 < n; ++i)
    RasterizeEdge(points[i], points[i + 1], rows, count);
  if (n >= 3)
    RasterizeEdge(points[n - 1], points[0], rows, count);
}

// With flags {true, false, true} and flagCount 2 it looks for an unflagged corner and returns 1.
// flagCount must be the real number of flagged corners, 1 or 2, which guarantees the match that
// ends the loop.
int LoneCorner(const bool flags[3], int flagCount)
{
  const bool loneFlagged = flagCount == 1;
  int lone = 0;
  while (flags[lone] != loneFlagged)
    ++lone;
  return lone;
}

void ClipTriangleAtAxisPlane(const twVec3f& p0, const twVec3f& p1, const twVec3f& p2, twVec3f& cut1,
                             twVec3f& cut2, const twVec3f& a0, const twVec3f& a1, const twVec3f& a2,
                             twVec3f& cutA1, twVec3f& cutA2, int axis, float value)
{
  const int c = AxisIndex(axis);
  if (c < 0)
    return;
  // Fraction of the edge before the plane: from 0 to 4 with value 1, s = 0.25, so cutA1 is 0.75 a0
  // + 0.25 a1. p0 lying opposite p1 and p2 keeps both divisors from being zero.
  const float s = (value - p0[c]) / (p1[c] - p0[c]);
  const float t = (value - p0[c]) / (p2[c] - p0[c]);
  cut1 = p0 + (p1 - p0) * s;
  cut2 = p0 + (p2 - p0) * t;
  // Removes rounding error, so the cuts lie exactly on the plane.
  cut1[c] = value;
  cut2[c] = value;
  cutA1 = a0 * (1 - s) + a1 * s;
  cutA2 = a0 * (1 - t) + a2 * t;
}

void IntersectPlaneWithCornerEdges(const twVec3f& p0, const twVec3f& p1, const twVec3f& p2, twVec3f& out1,
                                   twVec3f& out2, const twPlane3f& plane)
{
  const twLine3f e1(p0, p1), e2(p0, p2);
  double t1 = 0, t2 = 0;
  plane.IntersectLine(e1, t1);
  plane.IntersectLine(e2, t2);
  out1 = e1.PointAt(static_cast<float>(t1));
  out2 = e2.PointAt(static_cast<float>(t2));
}

void ClipTriangleAtPlane(const twVec3f& p0, const twVec3f& p1, const twVec3f& p2, twVec3f& cut1,
                         twVec3f& cut2, const twVec3f& a0, const twVec3f& a1, const twVec3f& a2,
                         twVec3f& cutA1, twVec3f& cutA2, twPlane3f plane)
{
  IntersectPlaneWithCornerEdges(p0, p1, p2, cut1, cut2, plane);
  // The weights are ratios of measured lengths, so they do not depend on how the line scales its
  // parameter. An edge of zero length takes a0 unchanged.
  const float l1 = (p1 - p0).Length(), l2 = (p2 - p0).Length();
  cutA1 = a0 + (a1 - a0) * (l1 > 0 ? (cut1 - p0).Length() / l1 : 0.0f);
  cutA2 = a0 + (a2 - a0) * (l2 > 0 ? (cut2 - p0).Length() / l2 : 0.0f);
}

void MirrorPointAtAxisPlane(twVec3f& out, const twVec3f& p, int axis, float value)
{
  const int c = AxisIndex(axis);
  if (c < 0) {
    out = {0, 0, 0};
    return;
  }
  out = p;
  // A coordinate of 5 mirrored at value 2 becomes 2 * 2 - 5 = -1.
  out[c] = 2 * value - p[c];
}

void MirrorVectorAtAxisPlane(twVec3f& out, const twVec3f& v, int axis)
{
  const int c = AxisIndex(axis);
  if (c < 0) {
    out = {1, 0, 0};
    return;
  }
  out = v;
  out[c] = -v[c];
}
