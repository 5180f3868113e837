#include "twCandidateHeap.h"

twCandidateHeap::twCandidateHeap(std::vector<twCandidateEdge>& edges) : edges_(edges) { items_.reserve(64); }

void twCandidateHeap::Place(int slot, const Item& item) {
  items_[slot] = item;
  edges_[item.edge].heapPosition = slot;
}

void twCandidateHeap::SiftUp(int slot) {
  const Item item = items_[slot];
  while (slot > 0) {
    const int parent = (slot - 1) / 2;
    if (!(items_[parent].key < item.key))
      break;
    Place(slot, items_[parent]);
    slot = parent;
  }
  Place(slot, item);
}

void twCandidateHeap::SiftDown(int slot) {
  const Item item = items_[slot];
  const int count = Size();
  for (;;) {
    int child = 2 * slot + 1;
    if (child >= count)
      break;
    if (child + 1 < count && items_[child].key < items_[child + 1].key)
      ++child;
    if (!(item.key < items_[child].key))
      break;
    Place(slot, items_[child]);
    slot = child;
  }
  Place(slot, item);
}

void twCandidateHeap::Insert(int edge) {
  items_.push_back({edges_[edge].key, edge});
  SiftUp(Size() - 1);
}

int twCandidateHeap::Extract() {
  if (items_.empty())
    return -1;
  const int top = items_[0].edge;
  const Item last = items_.back();
  items_.pop_back();
  if (!items_.empty()) {
    Place(0, last);
    SiftDown(0);
  }
  edges_[top].heapPosition = twCandidateEdge::kNotInHeap;
  return top;
}

void twCandidateHeap::Update(int edge) {
  const int slot = edges_[edge].heapPosition;
  items_[slot].key = edges_[edge].key;
  if (slot > 0 && items_[(slot - 1) / 2].key < items_[slot].key)
    SiftUp(slot);
  else
    SiftDown(slot);
}

void twCandidateHeap::Remove(int edge) {
  const int slot = edges_[edge].heapPosition;
  if (slot == twCandidateEdge::kNotInHeap)
    return;
  const float removedKey = items_[slot].key;
  const Item last = items_.back();
  items_.pop_back();
  edges_[edge].heapPosition = twCandidateEdge::kNotInHeap;
  if (slot == Size())
    return;
  Place(slot, last);
  if (last.key < removedKey)
    SiftDown(slot);
  else
    SiftUp(slot);
}
