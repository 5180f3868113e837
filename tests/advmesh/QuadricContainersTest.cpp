// The simplifier's two containers against plain reference models: the list
// pool (blocks moved on growth and handed on when given up) and the
// candidate heap (slots kept per edge for re-keying and removal in place).

#include "twCandidateHeap.h"
#include "twListPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace QuadricContainersTest {

void ExpectSame(const twListPool& pool, const std::vector<std::vector<int>>& reference) {
  ASSERT_EQ(pool.ListCount(), static_cast<int>(reference.size()));
  for (int list = 0; list < pool.ListCount(); ++list) {
    const auto values = pool.Values(list);
    ASSERT_EQ(std::vector<int>(values.begin(), values.end()), reference[list]) << "list " << list;
  }
}

// Lists grown, shrunk and cleared in a random order keep their values,
// whatever blocks they move through and whichever freed block they reuse.
TEST(ListPool, KeepsEveryListThroughGrowthRemovalAndClearing) {
  twListPool pool;
  std::vector<std::vector<int>> reference(40);
  for (size_t i = 0; i < reference.size(); ++i)
    EXPECT_EQ(pool.AddList(), static_cast<int>(i));
  std::mt19937 random(5u);
  for (int step = 0; step < 20000; ++step) {
    const int list = static_cast<int>(random() % reference.size());
    std::vector<int>& values = reference[list];
    const unsigned what = random() % 16;
    if (what < 10 || values.empty()) {
      pool.Append(list, step);
      values.push_back(step);
    } else if (what < 12) {
      const int at = static_cast<int>(random() % values.size());
      pool.RemoveSwapLast(list, at);
      values[at] = values.back();
      values.pop_back();
    } else if (what < 15) {
      const int at = static_cast<int>(random() % values.size());
      pool.RemoveKeepOrder(list, at);
      values.erase(values.begin() + at);
    } else {
      pool.Clear(list);
      values.clear();
    }
    if (step % 500 == 0)
      ExpectSame(pool, reference);
  }
  ExpectSame(pool, reference);
  for (size_t list = 0; list < reference.size(); ++list) {
    const std::vector<int>& values = reference[list];
    EXPECT_EQ(pool.Find(static_cast<int>(list), -1), -1);
    if (!values.empty()) {
      EXPECT_EQ(pool.Find(static_cast<int>(list), values.back()),
                static_cast<int>(std::find(values.begin(), values.end(), values.back()) - values.begin()));
    }
  }
}

// Blocks given up are taken again: lists that grow and clear in turn stop
// asking the pool for slots once each size has a free block.
TEST(ListPool, ReusesTheBlocksListsGiveUp) {
  twListPool pool;
  const int a = pool.AddList();
  const int b = pool.AddList();
  const auto grow = [&pool](int list, int count) {
    for (int i = 0; i < count; ++i)
      pool.Append(list, i);
  };
  grow(a, 100);
  pool.Clear(a);
  const size_t slots = pool.SlotCount();
  for (int round = 0; round < 5; ++round) {
    grow(b, 100);
    pool.Clear(b);
    grow(a, 100);
    pool.Clear(a);
  }
  EXPECT_EQ(pool.SlotCount(), slots);
  grow(a, 3);
  EXPECT_EQ(pool.Size(a), 3);
  EXPECT_EQ(pool.Size(b), 0);
}

// Random inserts, re-keyings, removals and extractions with many equal
// keys: the top is always a largest key, and an edge is found in the heap
// exactly while the reference holds it.
TEST(CandidateHeap, MatchesAReferenceThroughEveryOperation) {
  twCandidateHeap heap;
  std::map<int, float> reference;
  std::mt19937 random(11u);
  const int edges = 3000;
  const auto key = [&random] { return static_cast<float>(static_cast<int>(random() % 64) - 32); };
  const auto largest = [&reference] {
    float best = reference.begin()->second;
    for (const auto& [edge, k] : reference)
      best = std::max(best, k);
    return best;
  };
  for (int step = 0; step < 40000; ++step) {
    const int edge = static_cast<int>(random() % edges);
    const unsigned what = random() % 8;
    const bool held = reference.count(edge) != 0;
    if (what < 3) {
      const float k = key();
      if (held)
        heap.Update(edge, k);
      else
        heap.Insert(edge, k);
      reference[edge] = k;
    } else if (what < 5) {
      heap.Remove(edge);
      reference.erase(edge);
    } else if (what < 6 && !reference.empty()) {
      const float best = largest();
      ASSERT_EQ(heap.TopKey(), best);
      const int top = heap.Extract();
      ASSERT_EQ(reference.count(top), 1u);
      ASSERT_EQ(reference[top], best);
      reference.erase(top);
    }
    ASSERT_EQ(heap.Size(), static_cast<int>(reference.size()));
    ASSERT_EQ(heap.Position(edge) != twCandidateHeap::kNotInHeap, reference.count(edge) != 0) << "step " << step;
  }
  for (int edge = 0; edge < edges; ++edge)
    ASSERT_EQ(heap.Position(edge) != twCandidateHeap::kNotInHeap, reference.count(edge) != 0);
  while (!reference.empty()) {
    const float best = largest();
    const int top = heap.Extract();
    ASSERT_EQ(reference[top], best);
    reference.erase(top);
  }
  EXPECT_TRUE(heap.Empty());
  EXPECT_EQ(heap.Extract(), -1);
  EXPECT_EQ(heap.Top(), -1);
}

}  // namespace QuadricContainersTest
