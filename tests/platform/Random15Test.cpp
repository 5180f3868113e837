/*
 * Checks twRandom15 against the known sequence for seed 1, then the range of 10000 values drawn
 * from a twRandomSeed() seed.
 */
#include "twRandom15.h"

#include <gtest/gtest.h>

namespace {

TEST(Random15, RepeatsTheClassicSequenceForASeed)
{
  twRandom15 random(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int value : expected)
    EXPECT_EQ(random.Next(), value);

  twRandom15 wide(twRandomSeed());
  for (int i = 0; i < 10000; ++i) {
    const int v = wide.Next();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, twRandom15::kMax);
  }
}

}  // namespace
