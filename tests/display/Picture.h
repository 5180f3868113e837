#pragma once
// The RGB bytes of a view's picture as the tests read it back, rows from
// the bottom as GL counts them, whether from a context's buffer or from
// what the X server shows of a window.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using Pixel = std::array<int, 3>;

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;

  // The current context's read buffer (the frame just drawn), and what it
  // shows (its front buffer: a front-buffer pass lands there), from the
  // lower left corner.
  static Picture Read(int width, int height);
  static Picture ReadShown(int width, int height);

  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // {-1, -1, -1} outside the picture.
  Pixel At(int x, int y) const;
  bool operator==(const Picture& other) const = default;
  // Pixels of exactly this colour, in all the picture or in [x0, x1] x
  // [y0, y1].
  int Count(const Pixel& colour) const;
  int Count(const Pixel& colour, int x0, int y0, int x1, int y1) const;
  // Whether the colour is within a pixel of (x, y): a line through a point
  // may fall on either side of a pixel boundary.
  bool Near(const Pixel& colour, double x, double y) const;
  // The positions where the pixel is `colour`, as a mask of the rectangle.
  std::vector<bool> Mask(const Pixel& colour, int x0, int y0, int x1, int y1) const;
  // Pixels that differ from `other` (all of them when the sizes differ).
  int Differences(const Picture& other) const;
  // Writes a binary PPM (top row first) for a person to look at.
  bool WritePPM(const std::string& path) const;
  // Writes it as `name`.ppm into the folder TW_RENDER_TEST_PICTURES names,
  // when it names one.
  void Keep(const std::string& name) const;
};
