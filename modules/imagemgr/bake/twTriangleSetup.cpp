/*
 * Turns three corners into the row range, edge slopes and value steps that DrawRows adds up. The
 * constructor orders the corners by row as A, B, C, and leaves early when a division would have a
 * divisor near zero. drawable_ is set last, so after an early return nothing is drawn.
 */
#include "twTriangleSetup.h"

#include <utility>

namespace twTriangleSetupDetail {

struct Corner {
  double x;
  double y;
  double values[twTriangleSetup::kValues];
};

Corner CornerOf(const twRasterVertex& v)
{
  return {v.x, v.y, {v.z, v.w, v.red, v.green, v.blue, v.s, v.t}};
}

bool Finite(const twRasterVertex& v)
{
  for (float f : {v.x, v.y, v.z, v.w, v.red, v.green, v.blue, v.s, v.t})
    if (!std::isfinite(f))
      return false;
  return true;
}

}  // namespace twTriangleSetupDetail

twTriangleSetup::twTriangleSetup(const twRasterVertex& a, const twRasterVertex& b, const twRasterVertex& c)
{
  namespace detail = twTriangleSetupDetail;
  // A NaN would pass through the clamp in RowOf, and converting it to int is undefined.
  if (!detail::Finite(a) || !detail::Finite(b) || !detail::Finite(c))
    return;
  detail::Corner corners[3] = {detail::CornerOf(a), detail::CornerOf(b), detail::CornerOf(c)};
  int rows[3] = {RowOf(corners[0].y), RowOf(corners[1].y), RowOf(corners[2].y)};
  // Stable: corners on one row keep their order (a sort of three without
  // the temporary buffer std::stable_sort takes for every triangle).
  int order[3] = {0, 1, 2};
  if (rows[order[1]] < rows[order[0]])
    std::swap(order[0], order[1]);
  if (rows[order[2]] < rows[order[1]]) {
    std::swap(order[1], order[2]);
    if (rows[order[1]] < rows[order[0]])
      std::swap(order[0], order[1]);
  }
  const detail::Corner& A = corners[order[0]];
  const detail::Corner& B = corners[order[1]];
  const detail::Corner& C = corners[order[2]];
  firstRow_ = rows[order[0]];
  middleRow_ = rows[order[1]];
  lastRow_ = rows[order[2]];

  // Corners at y 2.2, 2.5 and 2.9 all round up to row 3, so the range 3..3 holds no row.
  if (firstRow_ == lastRow_ || std::fabs(C.y - A.y) < kTolerance)
    return;
  flatTop_ = firstRow_ == middleRow_;
  const bool flatBottom = middleRow_ == lastRow_;
  const double shortDy = flatTop_ ? C.y - B.y : B.y - A.y;
  if (std::fabs(shortDy) < kTolerance)
    return;
  longSlope_ = (C.x - A.x) / (C.y - A.y);
  shortSlope_ = flatTop_ ? (C.x - B.x) / (C.y - B.y) : (B.x - A.x) / (B.y - A.y);
  if (std::fabs(longSlope_ - shortSlope_) < kTolerance)
    return;
  if (!flatTop_ && !flatBottom && std::fabs(C.y - B.y) < kTolerance)
    return;

  // Moves each edge from its corner to the first sampled row: with A.y = 2.25 that is row 3, so
  // 0.75 of a slope is added.
  longX_ = A.x + longSlope_ * (firstRow_ - A.y);
  shortX_ = flatTop_ ? B.x + shortSlope_ * (middleRow_ - B.y) : A.x + shortSlope_ * (firstRow_ - A.y);
  if (!flatTop_ && !flatBottom) {
    lowerSlope_ = (C.x - B.x) / (C.y - B.y);
    lowerX_ = B.x + (middleRow_ - B.y) * lowerSlope_;
  }
  for (int k = 0; k < kValues; ++k) {
    const double alongLong = (C.values[k] - A.values[k]) / (C.y - A.y);
    const double alongShort =
        flatTop_ ? (C.values[k] - B.values[k]) / (C.y - B.y) : (B.values[k] - A.values[k]) / (B.y - A.y);
    start_[k] = A.values[k] + alongLong * (firstRow_ - A.y);
    perRow_[k] = alongLong;
    // One row down, the edges part by the slope difference and their values by the numerator. With
    // slopes 0 and 1 and values growing 0 and 5 a row, each pixel adds 5.
    perPixel_[k] = (alongShort - alongLong) / (shortSlope_ - longSlope_);
  }
  // Edges that start together at A have the smaller slope on the left; under a flat top they meet
  // at C instead, so the test turns round.
  longLeft_ = flatTop_ != (longSlope_ <= shortSlope_);
  drawable_ = true;
}
