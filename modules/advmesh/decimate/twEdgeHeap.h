#pragma once
// An indexed binary max-heap of edge records on their keys: every move
// writes the record's new position into it, so that a record whose key
// changed is moved in place and a record can be taken out from anywhere.

#include "twEdgeRecord.h"

#include <cstddef>
#include <vector>

class twEdgeHeap {
public:
  void Reserve(size_t n) { items_.reserve(n); }
  bool Empty() const { return items_.empty(); }
  size_t Size() const { return items_.size(); }
  const twEdgeRecord* Top() const { return items_.empty() ? nullptr : items_.front(); }

  void Push(twEdgeRecord* record);
  // The record with the greatest key, null when empty.
  twEdgeRecord* Pop();
  void Remove(twEdgeRecord* record);
  // Moves a record whose key changed to its place.
  void Update(twEdgeRecord* record);
  void Clear();

private:
  void Place(size_t i, twEdgeRecord* record);
  void SiftUp(size_t i);
  void SiftDown(size_t i);

  std::vector<twEdgeRecord*> items_;
};
