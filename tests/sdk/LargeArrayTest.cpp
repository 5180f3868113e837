// The big-array block: zeroed on both sides of the size where it switches
// from the heap to a huge-page mapping, growth that keeps the elements, and
// copies that do not share storage.

#include "twLargeArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

TEST(LargeArrayTest, StartsZeroedAndWritableOnBothSidesOfTheMappingSize)
{
  // Element counts just under, at and over 8/9 of a huge page, one huge
  // page and a few pages plus a tail.
  for (size_t bytes : {size_t(4096), kHugePage * 8 / 9 - 8, kHugePage * 8 / 9 + 8, kHugePage, 3 * kHugePage + 12344}) {
    SCOPED_TRACE(bytes);
    const size_t n = bytes / sizeof(uint64_t);
    twLargeArray<uint64_t> a(n);
    ASSERT_EQ(a.capacity(), n);
    ASSERT_EQ(a.size(), 0u);
    a.resize(n);
    for (size_t i = 0; i < n; i += 509)
      ASSERT_EQ(a[i], 0u) << i;
    ASSERT_EQ(a[n - 1], 0u);
    for (size_t i = 0; i < n; ++i)
      a[i] = i * 3;
    EXPECT_EQ(a[n - 1], (n - 1) * 3);
  }
}

TEST(LargeArrayTest, GrowthPastTheCapacityKeepsEveryElement)
{
  twLargeArray<int> a(3);
  const size_t n = kHugePage / sizeof(int) + 1000;  // crosses into a mapping
  for (size_t i = 0; i < n; ++i)
    a.push_back(static_cast<int>(i));
  ASSERT_EQ(a.size(), n);
  EXPECT_GE(a.capacity(), n);
  for (size_t i = 0; i < n; ++i)
    ASSERT_EQ(a[i], static_cast<int>(i)) << i;

  const int more[] = {7, 8, 9};
  a.push_back(more, 3);
  EXPECT_EQ(a[n + 2], 9);
  a.resize(2);
  EXPECT_EQ(a.size(), 2u);
  EXPECT_EQ(a[1], 1);
}

TEST(LargeArrayTest, ACopyOwnsItsOwnElements)
{
  twLargeArray<float> a(kHugePage / sizeof(float));
  a.resize(4);
  a[3] = 2.5f;
  twLargeArray<float> b(a);
  b[3] = -1.0f;
  EXPECT_EQ(a[3], 2.5f);
  EXPECT_EQ(b.size(), 4u);
  twLargeArray<float> c;
  c = b;
  EXPECT_EQ(c[3], -1.0f);
  twLargeArray<float> d(std::move(c));
  EXPECT_EQ(d[3], -1.0f);
  EXPECT_TRUE(c.empty());
}

TEST(LargeArrayTest, AnImpossibleSizeFailsAtOnce)
{
  EXPECT_THROW(twLargeArray<uint64_t>(SIZE_MAX / 4), std::bad_alloc);
}

}  // namespace
