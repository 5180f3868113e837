#pragma once
// Comparison and printing helpers for the geometry tests.

#include "twVec2.h"
#include "twVec3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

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
  for (int i = 0; i < static_cast<int>(sizeof(V) / sizeof(got.x)); ++i)
    ok = ok && std::fabs(static_cast<double>(got[i]) - static_cast<double>(want[i])) <= tol;
  if (ok)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << ::testing::PrintToString(got) << ", want "
                                       << ::testing::PrintToString(want) << " (tolerance " << tol << ")";
}
