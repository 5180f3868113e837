#include "twCandidateHeap.h"

twCandidateHeap::twCandidateHeap(std::vector<twCandidateEdge>& edges) : edges_(edges) { items_.reserve(64); }

void twCandidateHeap::Place(int slot, int edge) {
  items_[slot] = edge;
  edges_[edge].heapPosition = slot;
}

void twCandidateHeap::SiftUp(int slot) {
  const int edge = items_[slot];
  const float key = edges_[edge].key;
  while (slot > 0) {
    const int parent = (slot - 1) / 2;
    if (!(Key(parent) < key))
      break;
    Place(slot, items_[parent]);
    slot = parent;
  }
  Place(slot, edge);
}

void twCandidateHeap::SiftDown(int slot) {
  const int edge = items_[slot];
  const float key = edges_[edge].key;
  const int count = Size();
  for (;;) {
    int child = 2 * slot + 1;
    if (child >= count)
      break;
    if (child + 1 < count && Key(child) < Key(child + 1))
      ++child;
    if (!(key < Key(child)))
      break;
    Place(slot, items_[child]);
    slot = child;
  }
  Place(slot, edge);
}

void twCandidateHeap::Insert(int edge) {
  items_.push_back(edge);
  SiftUp(Size() - 1);
}

int twCandidateHeap::Extract() {
  if (items_.empty())
    return -1;
  const int top = items_[0];
  const int last = items_.back();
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
  if (slot > 0 && Key((slot - 1) / 2) < edges_[edge].key)
    SiftUp(slot);
  else
    SiftDown(slot);
}

void twCandidateHeap::Remove(int edge) {
  const int slot = edges_[edge].heapPosition;
  if (slot == twCandidateEdge::kNotInHeap)
    return;
  const float removedKey = edges_[edge].key;
  const int last = items_.back();
  items_.pop_back();
  edges_[edge].heapPosition = twCandidateEdge::kNotInHeap;
  if (slot == Size())
    return;
  Place(slot, last);
  if (edges_[last].key < removedKey)
    SiftDown(slot);
  else
    SiftUp(slot);
}
