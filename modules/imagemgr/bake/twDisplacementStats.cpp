#include "twDisplacementStats.h"

#include "twImage.h"

#include <cmath>

twDisplacementStats twDisplacementStats::Of(twImage& image)
{
  twDisplacementStats stats;
  const int width = image.GetWidth();
  const int height = image.GetHeight();
  double sum = 0.0;
  double squares = 0.0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double v = image.GetPixelFloat(x, y);
      // A value that is not a number says nothing about the surfaces and
      // would turn every figure of the map into one.
      if (v == 0.0 || !std::isfinite(v))
        continue;
      ++stats.count;
      sum += v;
      squares += v * v;
    }
  if (stats.count == 0)
    return stats;
  const double n = static_cast<double>(stats.count);
  stats.mean = sum / n;
  const double variance = squares / n - stats.mean * stats.mean;
  stats.deviation = variance > 0.0 ? std::sqrt(variance) : 0.0;
  return stats;
}
