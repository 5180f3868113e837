/*
 * Keeps the edge with the largest key on top and knows where every queued edge sits, so Update and
 * Remove start at its slot without a search. Sifts move items through Place, which writes the item
 * and its recorded position together. Insert therefore makes the position array cover the edge
 * before it sifts.
 */
#include "twCandidateHeap.h"

#include <algorithm>
#include <cstdint>

twCandidateHeap::twCandidateHeap() {
  items_.reserve(64);
  // The unused element ahead of slot 0; Size() leaves it out of the count.
  items_.push_back(Item{0.0f, -1});
}

void twCandidateHeap::Reserve(size_t edges) {
  items_.reserve(edges + 1);
  positions_.reserve(edges);
}

void twCandidateHeap::SiftUp(int slot) {
  Item* slots = Slots();
  // The moving item is held aside while others shift into the gap, and is written once at its
  // final slot.
  const Item item = slots[slot];
  while (slot > 0) {
    const int parent = (slot - 1) / 2;
    if (!(slots[parent].key < item.key))
      break;
    Place(slots, slot, slots[parent]);
    slot = parent;
  }
  Place(slots, slot, item);
}

void twCandidateHeap::SiftDown(int slot) {
  Item* slots = Slots();
  const Item item = slots[slot];
  const int count = Size();
  // The grandchildren's line is wanted next; from then on each level asks
  // for the line three levels below it.  Counted in 64 bits: 8 * slot
  // leaves int's range in a heap of 270 million edges.
  if (4 * int64_t(slot) + 3 < count)
    __builtin_prefetch(slots + 4 * int64_t(slot) + 3);
  for (;;) {
    int child = 2 * slot + 1;
    if (child >= count)
      break;
    if (8 * int64_t(slot) + 7 < count)
      __builtin_prefetch(slots + 8 * int64_t(slot) + 7);
    if (child + 1 < count && slots[child].key < slots[child + 1].key)
      ++child;
    if (!(item.key < slots[child].key))
      break;
    Place(slots, slot, slots[child]);
    slot = child;
  }
  Place(slots, slot, item);
}

void twCandidateHeap::Insert(int edge, float key) {
  if (static_cast<size_t>(edge) >= positions_.size()) {
    if (static_cast<size_t>(edge) >= positions_.capacity())
      positions_.reserve(std::max(static_cast<size_t>(edge) + 1, 2 * positions_.capacity()));
    // Growing within the capacity shows zero bytes: not in the heap.
    positions_.resize(static_cast<size_t>(edge) + 1);
  }
  items_.push_back(Item{key, edge});
  SiftUp(Size() - 1);
}

int twCandidateHeap::Extract() {
  if (Empty())
    return -1;
  Item* slots = Slots();
  const int top = slots[0].edge;
  const Item last = slots[Size() - 1];
  items_.resize(items_.size() - 1);
  // When the top was the only item there is nothing to move into slot 0.
  if (!Empty()) {
    Place(slots, 0, last);
    SiftDown(0);
  }
  positions_[top] = 0;
  return top;
}

void twCandidateHeap::Update(int edge, float key) {
  Item* slots = Slots();
  // The edge must already be in the heap: a stored position of 0 would give slot -1.
  const int slot = positions_[edge] - 1;
  slots[slot].key = key;
  if (slot > 0 && slots[(slot - 1) / 2].key < slots[slot].key)
    SiftUp(slot);
  else
    SiftDown(slot);
}

void twCandidateHeap::Remove(int edge) {
  const int slot = Position(edge);
  if (slot == kNotInHeap)
    return;
  Item* slots = Slots();
  const float removedKey = slots[slot].key;
  const Item last = slots[Size() - 1];
  items_.resize(items_.size() - 1);
  positions_[edge] = 0;
  // The size has already dropped, so equality means the removed item was the last one and left no
  // gap.
  if (slot == Size())
    return;
  Place(slots, slot, last);
  // The last item may come from another branch and outrank the gap's parent. With keys 10, 3, 9,
  // 2, 1, 8, 5, removing the 2 puts 5 below 3, so it must rise.
  if (last.key < removedKey)
    SiftDown(slot);
  else
    SiftUp(slot);
}
