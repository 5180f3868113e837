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

void HsvToRgb(float hue, float saturation, float value, float* r, float* g, float* b)
{
  if (saturation == 0.0f) {
    *r = *g = *b = value;
    return;
  }
  const float h = hue / 60.0f;
  const float sector = std::floor(h);
  const float f = h - sector;
  const float p = value * (1.0f - saturation);
  const float q = value * (1.0f - saturation * f);
  const float t = value * (1.0f - saturation * (1.0f - f));
  // Out-of-range hues go to the last case without an out-of-range cast.
  const int side = sector >= 0.0f && sector < 6.0f ? static_cast<int>(sector) : 5;
  float rgb[3];
  switch (side) {
    case 0: rgb[0] = value; rgb[1] = t; rgb[2] = p; break;
    case 1: rgb[0] = q; rgb[1] = value; rgb[2] = p; break;
    case 2: rgb[0] = p; rgb[1] = value; rgb[2] = t; break;
    case 3: rgb[0] = p; rgb[1] = q; rgb[2] = value; break;
    case 4: rgb[0] = t; rgb[1] = p; rgb[2] = value; break;
    default: rgb[0] = value; rgb[1] = p; rgb[2] = q; break;
  }
  *r = rgb[0];
  *g = rgb[1];
  *b = rgb[2];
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
