#pragma once
// What "%f" makes of a decimal number beyond float's range: an infinity, or
// a zero when its exponent is negative; the sign is kept either way.  The
// text readers use it where their fast number parser gives up, so that a
// huge coordinate is seen as the non-finite value it becomes.

#include <algorithm>
#include <limits>

inline float twFloatBeyondRange(const char* begin, const char* end)
{
  const bool negative = *begin == '-';
  const char* e = std::find_if(begin, end, [](char c) { return c == 'e' || c == 'E'; });
  const bool tiny = e + 1 < end && e[1] == '-';
  const float magnitude = tiny ? 0.0f : std::numeric_limits<float>::infinity();
  return negative ? -magnitude : magnitude;
}
