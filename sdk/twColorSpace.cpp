// HSV after the usual hexcone model: V is the largest channel, S the spread
// relative to V, and the hue the position on the hexagon, 60 degrees a side.
// Greys have delta 0 and would divide 0 by 0; they get the "no hue" value -1
// instead of a NaN that every later comparison would have to remember.

#include "twColorSpace.h"

#include <algorithm>
#include <cmath>
#include <limits>

void RGBToHSV(float r, float g, float b, float* hue, float* saturation, float* value)
{
  const float v = std::max(r, std::max(g, b));
  *value = v;
  if (v == 0.0f) {
    *saturation = 0.0f;
    *hue = -1.0f;
    return;
  }
  const float delta = v - std::min(r, std::min(g, b));
  *saturation = delta / v;
  if (delta == 0.0f) {
    *hue = -1.0f;
    return;
  }
  float h;
  if (r == v)
    h = (g - b) / delta;
  else if (g == v)
    h = 2.0f + (b - r) / delta;
  else
    h = 4.0f + (r - g) / delta;
  h *= 60.0f;
  if (h < 0.0f)
    h += 360.0f;
  *hue = h;
}

float ColourHue(const TData32& colour)
{
  constexpr float kByteScale = 0.00392156862745098f;  // 1/255
  float hue, saturation, value;
  RGBToHSV(colour.rgba.r * kByteScale, colour.rgba.g * kByteScale, colour.rgba.b * kByteScale, &hue,
           &saturation, &value);
  return hue;
}

float HueDistance(float a, float b)
{
  if (!(a >= 0.0f) || !(b >= 0.0f))
    return std::numeric_limits<float>::infinity();
  const float d = std::fabs(a - b);
  return d > 180.0f ? 360.0f - d : d;
}
