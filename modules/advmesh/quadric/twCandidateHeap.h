#pragma once
// A binary max-heap of candidate edges by key.  It holds edge indices into
// the simplifier's edge array and writes each edge's heap position back, so
// an edge can be re-keyed or removed in place.  Each slot carries a copy of
// its edge's key: sifting compares neighbouring slots without a trip to
// the edge array, which on a large mesh is a cache miss per comparison.  Ties go to the left child
// when sifting down and never move an item up, which keeps the order of
// equal keys fixed for a given sequence of operations.

#include "twCandidateEdge.h"

#include <cstddef>
#include <vector>

class twCandidateHeap {
public:
  explicit twCandidateHeap(std::vector<twCandidateEdge>& edges);

  void Reserve(size_t capacity) { items_.reserve(capacity); }
  int Size() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  // The edge on top, -1 when empty.
  int Top() const { return items_.empty() ? -1 : items_[0].edge; }

  void Insert(int edge);
  // Takes the edge with the largest key; -1 when empty.
  int Extract();
  // The edge's key was changed: move it to its place.
  void Update(int edge);
  void Remove(int edge);

private:
  struct Item {
    float key;
    int edge;
  };

  void Place(int slot, const Item& item);
  void SiftUp(int slot);
  void SiftDown(int slot);

  std::vector<twCandidateEdge>& edges_;
  std::vector<Item> items_;
};
