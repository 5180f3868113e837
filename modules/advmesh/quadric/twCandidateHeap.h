#pragma once
// A binary max-heap of candidate edges by key.  Each slot holds an edge
// number with a copy of its key, so sifting compares neighbouring slots
// without a trip to the edge array; the heap keeps every edge's slot in an
// array of its own, one integer per edge, so an edge can be re-keyed or
// removed in place and the slot writes of a sift land in a few megabytes
// rather than all over the candidates.  Ties go to the left child when
// sifting down and never move an item up, which keeps the order of equal
// keys fixed for a given sequence of operations.
//
// The slots sit one place further on in their array than their number, so
// that the two children of a slot share a cache line, as do its four
// grandchildren and its eight great-grandchildren; sifting down fetches the
// great-grandchildren's line while it decides the level above them, so a
// descent through the cold lower levels waits on memory far less often.

#include "twLargeArray.h"

#include <cstddef>

class twCandidateHeap {
public:
  static constexpr int kNotInHeap = -47;

  twCandidateHeap();

  // Room for `edges` edge numbers (0 .. edges - 1) without growing.
  void Reserve(size_t edges);
  int Size() const { return static_cast<int>(items_.size()) - 1; }
  bool Empty() const { return Size() == 0; }
  // The edge on top, -1 when empty, and its key.
  int Top() const { return Empty() ? -1 : items_[1].edge; }
  float TopKey() const { return Empty() ? 0.0f : items_[1].key; }
  // The edge's slot, kNotInHeap when it is not in the heap.
  int Position(int edge) const {
    return edge >= 0 && static_cast<size_t>(edge) < positions_.size() && positions_[edge] > 0 ? positions_[edge] - 1
                                                                                               : kNotInHeap;
  }

  // Asks for the memory a coming Update or Remove of the edge will read:
  // first its slot number, then (once that has arrived) the slot and its
  // children.  Hints only; nothing changes.
  void PrefetchPosition(int edge) const {
    if (static_cast<size_t>(edge) < positions_.size())
      __builtin_prefetch(positions_.data() + edge);
  }
  void PrefetchSlot(int edge) const {
    if (static_cast<size_t>(edge) >= positions_.size() || positions_[edge] == 0)
      return;
    // The slot, the parent it is first compared with, and its children.
    const int slot = positions_[edge] - 1;
    __builtin_prefetch(items_.data() + 1 + slot);
    if (slot > 0)
      __builtin_prefetch(items_.data() + 1 + (slot - 1) / 2);
    if (2 * slot + 1 < Size())
      __builtin_prefetch(items_.data() + 2 + 2 * slot);
  }

  // The key the edge holds in the heap (0 when it is not in the heap).
  float KeyOf(int edge) const {
    const int slot = Position(edge);
    return slot == kNotInHeap ? 0.0f : items_[1 + static_cast<size_t>(slot)].key;
  }

  void Insert(int edge, float key);
  // Takes the edge with the largest key; -1 when empty.
  int Extract();
  // Gives an edge in the heap a new key and moves it to its place.
  void Update(int edge, float key);
  void Remove(int edge);

private:
  struct Item {
    float key;
    int edge;
  };

  // Slot s of the heap; slot -1 is the unused first element.
  Item* Slots() { return items_.data() + 1; }
  // Slots are stored one up, so that the zero bytes of a fresh array read
  // as "not in the heap".
  void Place(Item* slots, int slot, const Item& item) {
    slots[slot] = item;
    positions_[item.edge] = slot + 1;
  }
  void SiftUp(int slot);
  void SiftDown(int slot);

  twLargeArray<Item> items_;
  twLargeArray<int> positions_;
};
