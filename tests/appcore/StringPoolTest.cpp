/*
 * Checks a pool that copies wide strings into a ring of slots and returns pointers to the copies.
 * A text stays valid until the ring comes round to its slot, or for as long as the slot is pinned.
 * The ring grows only when every slot is pinned.
 */
#include "twStringPool.h"

#include <gtest/gtest.h>


namespace {

TEST(StringPool, CopiesAndReusesSlotsInRingOrder)
{
  twStringPool pool;
  const wchar_t* first = pool.Pool(L"Mesh_1");
  EXPECT_STREQ(first, L"Mesh_1");
  // Starts at 1 because the first text already holds a slot; this uses up the other kSlots - 1.
  for (size_t i = 1; i < twStringPool::kSlots; ++i)
    pool.Pool(L"other");
  EXPECT_STREQ(first, L"Mesh_1") << "still valid after 4095 further calls";
  // The next call takes slot 0 again: the ring does not grow.
  EXPECT_STREQ(pool.Pool(L"point_7"), L"point_7");
  EXPECT_EQ(pool.SlotCount(), twStringPool::kSlots);
}

TEST(StringPool, PinnedSlotsAreSkipped)
{
  twStringPool pool;
  const wchar_t* pinned = pool.Pool(L"scan.vrd");
  pool.Pin(pinned);
  for (size_t i = 0; i < 2 * twStringPool::kSlots; ++i)
    pool.Pool(L"filler");
  EXPECT_STREQ(pinned, L"scan.vrd") << "a queued message still points at it";
  pool.Unpin(pinned);
  pool.Pin(reinterpret_cast<const void*>(0x1234));  // not a pool text: ignored
}

TEST(StringPool, GrowsWhenEverySlotIsPinned)
{
  twStringPool pool;
  for (size_t i = 0; i < twStringPool::kSlots; ++i)
    pool.Pin(pool.Pool(L"held"));
  const wchar_t* extra = pool.Pool(L"one more");
  EXPECT_STREQ(extra, L"one more");
  EXPECT_EQ(pool.SlotCount(), twStringPool::kSlots + 1);
}

TEST(StringPool, NullPoolsAsEmpty)
{
  twStringPool pool;
  EXPECT_STREQ(pool.Pool(nullptr), L"");
}

}  // namespace
