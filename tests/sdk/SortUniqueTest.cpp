/*
 * Checks twSortUnique, which puts a vector of ints into ascending order in place and drops
 * repeats. Hand-written lists cover the special cases; random ones of 0 to 60 values are compared
 * with Reference.
 */
#include "twSortUnique.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

std::vector<int> Reference(std::vector<int> v)
{
  // std::unique removes neighbouring repeats only, so the sort has to come first; the erase then
  // cuts off the tail it leaves.
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

TEST(SortUnique, ShortListsComeOutAscendingWithoutRepeats)
{
  struct Case {
    const char* name;
    std::vector<int> in;
    std::vector<int> out;
  };
  const Case cases[] = {
      {"empty", {}, {}},
      {"one", {7}, {7}},
      {"ascending", {1, 2, 3}, {1, 2, 3}},
      {"a fan in walk order", {41, 40, 38, 39, 44, 43}, {38, 39, 40, 41, 43, 44}},
      {"repeats apart and together", {5, 3, 5, 5, 1, 3}, {1, 3, 5}},
      {"all equal", {2, 2, 2, 2}, {2}},
      {"negative ids and zero", {0, -3, 4, -1, -3}, {-3, -1, 0, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> v = c.in;
    twSortUnique(v);
    EXPECT_EQ(v, c.out);
  }
}

// Around the length where the library takes over, with few distinct values
// (many repeats) and with many.
TEST(SortUnique, EveryLengthAgreesWithTheLibrary)
{
  std::mt19937 random(2026);
  for (int spread : {4, 1000})
    for (size_t n = 0; n <= 60; ++n)
      for (int round = 0; round < 5; ++round) {
        std::vector<int> v(n);
        // A spread of 4 gives values from -2 to 1, so from five values on a repeat is certain.
        for (int& x : v)
          x = static_cast<int>(random() % spread) - spread / 2;
        const std::vector<int> expected = Reference(v);
        twSortUnique(v);
        ASSERT_EQ(v, expected) << n << " values within " << spread;
      }
}

}  // namespace
