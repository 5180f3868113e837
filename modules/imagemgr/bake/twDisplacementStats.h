#pragma once
// Statistics of a float displacement image as the bakes report them: the
// values that are not 0 counted, summed and squared in double precision.
// A variance that rounding drives below 0 is 0.

#include <cstddef>

class twImage;

class twDisplacementStats {
public:
  // Over every pixel of the float image (GetPixelFloat).
  static twDisplacementStats Of(twImage& image);

  size_t count = 0;  // values that are not 0
  double mean = 0.0;
  double deviation = 0.0;
};
