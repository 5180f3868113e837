/*
 * Prints vectors in failure messages and compares them component by component. gtest finds each
 * PrintTo by argument-dependent lookup, so these have to stay in the vectors' own namespace.
 * VecNear returns a result for the caller to wrap in EXPECT_TRUE, while ExpectNear records up to
 * three failures itself.
 */
#pragma once
// Comparison and printing helpers for the geometry tests, and the
// constants and transforms they build their cases from.

#include "twVec2.h"
#include "twVec3.h"
#include "twXformf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>

inline constexpr double kPi = std::numbers::pi;
inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

inline twXformf Translation(float x, float y, float z)
{
  // Only elements 12 to 14 are written; the default constructor has to supply an identity for this
  // to be a pure translation.
  twXformf xf;
  xf.m[12] = x;
  xf.m[13] = y;
  xf.m[14] = z;
  return xf;
}

inline twXformf Scale(float s)
{
  twXformf xf;
  xf(0, 0) = xf(1, 1) = xf(2, 2) = s;
  return xf;
}

template <class T>
void PrintTo(const twVec3T<T>& v, std::ostream* os)
{
  *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

template <class T>
void PrintTo(const twVec2T<T>& v, std::ostream* os)
{
  *os << "(" << v.x << ", " << v.y << ")";
}

// Component-wise |got - want| <= tol, reporting both vectors on failure.
template <class V>
::testing::AssertionResult VecNear(const V& got, const V& want, double tol)
{
  bool ok = true;
  // The size ratio gives 2 or 3 components, which needs a V without other members. A NaN makes the
  // comparison false and so fails.
  for (int i = 0; i < static_cast<int>(sizeof(V) / sizeof(got.x)); ++i)
    ok = ok && std::fabs(static_cast<double>(got[i]) - static_cast<double>(want[i])) <= tol;
  if (ok)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << ::testing::PrintToString(got) << ", want "
                                       << ::testing::PrintToString(want) << " (tolerance " << tol << ")";
}

inline void ExpectNear(const twVec3d& got, const twVec3d& want, double tol)
{
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

inline void ExpectNear(const twVec3f& got, const twVec3f& want, float tol = 1e-5f)
{
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}
