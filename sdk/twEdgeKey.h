#pragma once
// Undirected edge between two vertices.  Keys sort by the higher index
// first, then by the lower one: edge tables built from it list the edges of
// a vertex after all edges of lower vertices.

#include <cstdint>

struct twEdgeKey {
  int32_t lo = 0;
  int32_t hi = 0;

  constexpr twEdgeKey() = default;
  constexpr twEdgeKey(int32_t a, int32_t b) : lo(a < b ? a : b), hi(a < b ? b : a) {}
  // The pair as the caller gives it, not sorted: edge selections and edge
  // tags keep (a, b) and (b, a) apart, ordered by b, then a.
  static constexpr twEdgeKey AsGiven(int32_t first, int32_t second)
  {
    twEdgeKey key;
    key.lo = first;
    key.hi = second;
    return key;
  }

  constexpr bool operator==(const twEdgeKey& o) const = default;
  constexpr bool operator<(const twEdgeKey& o) const
  {
    return hi != o.hi ? hi < o.hi : lo < o.lo;
  }
};
static_assert(sizeof(twEdgeKey) == 8);
