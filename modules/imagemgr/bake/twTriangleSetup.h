#pragma once
// One triangle of a map prepared for scan-line drawing: its rows, its three
// edges and, for every value a vertex carries past x and y (z, w, red,
// green, blue, s, t), the value at the long edge's first row with its change
// per row along that edge and per pixel along a row.  Drawing then costs
// one addition per value and pixel, no division and no barycentric solve.
//
// Rows are the rounded-up y of the vertices and run top-inclusive,
// bottom-exclusive, so a horizontal edge shared by two triangles belongs to
// the lower one; a span runs from the rounded-up left x to the rounded-down
// right x, both ends included.  Values at a span's first pixel are carried
// from the long edge, also when the span is clipped at x = 0.
//
// Setup works in double precision: a span of thousands of pixels keeps its
// barycentric weights to well below a pixel's share.

#include "twRasterVertex.h"

#include <algorithm>
#include <cmath>

class twTriangleSetup {
public:
  static constexpr int kValues = 7;  // z, w, red, green, blue, s, t
  static constexpr double kTolerance = 0.0001;

  // Interpolated values by their place in kValues.
  enum Value { kZ = 0, kW, kRed, kGreen, kBlue, kS, kT };

  twTriangleSetup(const twRasterVertex& a, const twRasterVertex& b, const twRasterVertex& c);

  // False for a triangle that the setup tests call degenerate: nothing to
  // draw.
  bool Drawable() const { return drawable_; }
  int FirstRow() const { return firstRow_; }
  int MiddleRow() const { return middleRow_; }
  int LastRow() const { return lastRow_; }
  bool LongEdgeLeft() const { return longLeft_; }

  // Calls pixel(x, y, edge, values) for every pixel of the triangle inside
  // a width x height image, row by row from the top; `edge` marks the first
  // and the last pixel of a span, `values` are the kValues at the pixel.
  template <class Pixel>
  void Draw(int width, int height, Pixel&& pixel) const
  {
    DrawRows(width, height, 0, height, pixel);
  }
  // The same for the rows rowBegin..rowEnd - 1 only: the rows before them
  // are stepped over one by one as Draw steps them, so every pixel drawn
  // gets exactly the values Draw gives it (bands of one image can be drawn
  // apart).
  template <class Pixel>
  void DrawRows(int width, int height, int rowBegin, int rowEnd, Pixel&& pixel) const;

private:
  // Rows far outside any map are held at a bound that an int keeps.
  static int RowOf(double y) { return static_cast<int>(std::clamp(std::ceil(y), -1e9, 1e9)); }

  bool drawable_ = false;
  bool flatTop_ = false;
  bool longLeft_ = false;
  int firstRow_ = 0;
  int middleRow_ = 0;
  int lastRow_ = 0;
  double longX_ = 0.0;
  double longSlope_ = 0.0;
  double shortX_ = 0.0;
  double shortSlope_ = 0.0;
  double lowerX_ = 0.0;
  double lowerSlope_ = 0.0;
  double start_[kValues] = {};
  double perRow_[kValues] = {};
  double perPixel_[kValues] = {};
};

template <class Pixel>
void twTriangleSetup::DrawRows(int width, int height, int rowBegin, int rowEnd, Pixel&& pixel) const
{
  rowEnd = std::min(rowEnd, height);
  if (!drawable_ || width <= 0 || height <= 0 || rowBegin >= rowEnd)
    return;
  double longX = longX_;
  double edgeX = shortX_;
  double edgeSlope = shortSlope_;
  double row[kValues];
  double span[kValues];
  std::copy(start_, start_ + kValues, row);
  // A flat top is one section from the first to the last row along the
  // edge from the middle to the bottom vertex.
  bool lowerSection = flatTop_;
  int sectionEnd = flatTop_ ? lastRow_ : middleRow_;
  int y = firstRow_;
  const auto step = [&](int rows) {
    longX += longSlope_ * rows;
    edgeX += edgeSlope * rows;
    for (int k = 0; k < kValues; ++k)
      row[k] += perRow_[k] * rows;
    y += rows;
  };
  for (;;) {
    if (y == sectionEnd) {
      if (lowerSection)
        return;
      lowerSection = true;
      sectionEnd = lastRow_;
      edgeX = lowerX_;
      edgeSlope = lowerSlope_;
      continue;
    }
    if (y >= rowEnd)
      return;
    if (y < 0) {
      // Rows above the image are stepped over, all at once.
      step(std::min(0, sectionEnd) - y);
      continue;
    }
    if (y < rowBegin) {
      step(1);
      continue;
    }
    const double left = longLeft_ ? longX : edgeX;
    const double right = longLeft_ ? edgeX : longX;
    const int first = static_cast<int>(std::clamp(std::ceil(left), 0.0, 1e9));
    const int last = static_cast<int>(std::clamp(std::floor(right), -1.0, static_cast<double>(width - 1)));
    if (first <= last) {
      if (longLeft_) {
        for (int k = 0; k < kValues; ++k)
          span[k] = row[k] + (first - longX) * perPixel_[k];
        for (int x = first; x <= last; ++x) {
          pixel(x, y, x == first || x == last, static_cast<const double*>(span));
          for (int k = 0; k < kValues; ++k)
            span[k] += perPixel_[k];
        }
      } else {
        for (int k = 0; k < kValues; ++k)
          span[k] = row[k] + (last - longX) * perPixel_[k];
        for (int x = last; x >= first; --x) {
          pixel(x, y, x == first || x == last, static_cast<const double*>(span));
          for (int k = 0; k < kValues; ++k)
            span[k] -= perPixel_[k];
        }
      }
    }
    step(1);
  }
}
