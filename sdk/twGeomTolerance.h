#pragma once
// Tolerances shared by all geometry code.  They are single-precision
// constants compared in double: the float rounding of each value is part of
// the behaviour (a boundary case must fall on the same side in every module).

inline constexpr double twTolParallel = 1e-8f;   // parallel tests, divisor guards, frame axes
inline constexpr double twTolLength = 1e-16f;    // direction from two points, triangle normals
inline constexpr double twTolLengthSq = 1e-32f;  // squared length of double segments, quaternions

// Aspect ratio under which a triangle counts as usable, and the ratio
// reported for a degenerate one.
inline constexpr double twAspectUsable = 1e19;
inline constexpr double twAspectDegenerate = 1e20;

// Empty boxes start at +1e20 / -1e20 (the float value, also in double boxes).
inline constexpr double twBoxEmpty = 1e20f;

inline double ClampDouble(double value, double low, double high)
{
  if (value < low)
    return low;
  if (value > high)
    return high;
  return value;
}
