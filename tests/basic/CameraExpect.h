#pragma once
// Comparisons of the camera tests.  A camera's eye, rotation and matrices
// come out of mixed float and double arithmetic, so they are compared
// within a tolerance, element by element, to name the element that is off.

#include "twMat4.h"
#include "twQuat4.h"
#include "twVec3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace camera_expect {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kDegree = kPi / 180.0;

inline void ExpectNear(const twVec3d& actual, const twVec3d& expected, double tolerance = 1e-9)
{
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void ExpectNear(const twQuat4d& actual, const twQuat4d& expected, double tolerance = 1e-12)
{
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
  EXPECT_NEAR(actual.w, expected.w, tolerance);
}

inline void ExpectNear(const twMat4d& actual, const twMat4d& expected, double tolerance)
{
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

inline bool IsFinite(const twVec3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace camera_expect
