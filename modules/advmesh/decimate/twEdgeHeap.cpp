/*
 * Keeps the records in an array where the parent of slot i is slot (i - 1) / 2 and no key is
 * greater than its parent's, so the front holds the greatest. Slot writes go through Place or set
 * heapPosition beside it, which is what lets Remove and Update start at a record without
 * searching. The heap does not own the records: it writes to them but never deletes them.
 */
#include "twEdgeHeap.h"

void twEdgeHeap::Place(size_t i, twEdgeRecord* record)
{
  items_[i] = record;
  record->heapPosition = static_cast<int>(i);
}

void twEdgeHeap::Push(twEdgeRecord* record)
{
  items_.push_back(record);
  record->heapPosition = static_cast<int>(items_.size() - 1);
  SiftUp(items_.size() - 1);
}

twEdgeRecord* twEdgeHeap::Pop()
{
  if (items_.empty())
    return nullptr;
  twEdgeRecord* top = items_.front();
  twEdgeRecord* last = items_.back();
  items_.pop_back();
  // When the popped record was the only one, last is top itself and must not be placed again.
  if (!items_.empty()) {
    Place(0, last);
    SiftDown(0);
  }
  top->heapPosition = twEdgeRecord::kNotInHeap;
  return top;
}

void twEdgeHeap::Remove(twEdgeRecord* record)
{
  if (record->heapPosition == twEdgeRecord::kNotInHeap)
    return;
  const auto at = static_cast<size_t>(record->heapPosition);
  twEdgeRecord* last = items_.back();
  items_.pop_back();
  record->heapPosition = twEdgeRecord::kNotInHeap;
  // The removed record was in the last slot, so there is no gap to fill.
  if (at >= items_.size())
    return;
  Place(at, last);
  // The slot was in order with the old key, so a smaller key can only clash with its children and
  // a larger one only with its parent.
  if (last->key < record->key)
    SiftDown(at);
  else
    SiftUp(at);
}

void twEdgeHeap::Update(twEdgeRecord* record)
{
  if (record->heapPosition == twEdgeRecord::kNotInHeap)
    return;
  const auto at = static_cast<size_t>(record->heapPosition);
  if (at > 0 && record->key > items_[(at - 1) / 2]->key)
    SiftUp(at);
  else
    SiftDown(at);
}

void twEdgeHeap::Clear()
{
  for (twEdgeRecord* record : items_)
    record->heapPosition = twEdgeRecord::kNotInHeap;
  items_.clear();
}

void twEdgeHeap::SiftUp(size_t i)
{
  twEdgeRecord* moving = items_[i];
  while (i > 0) {
    const size_t parent = (i - 1) / 2;
    // Equal keys stop the climb, so a tie leaves the earlier record above.
    if (!(moving->key > items_[parent]->key))
      break;
    Place(i, items_[parent]);
    i = parent;
  }
  Place(i, moving);
}

void twEdgeHeap::SiftDown(size_t i)
{
  twEdgeRecord* moving = items_[i];
  const size_t n = items_.size();
  for (;;) {
    const size_t left = 2 * i + 1;
    if (left >= n)
      break;
    const size_t right = left + 1;
    // Ties go left.
    const size_t child = right < n && items_[right]->key > items_[left]->key ? right : left;
    if (!(moving->key < items_[child]->key))
      break;
    Place(i, items_[child]);
    i = child;
  }
  Place(i, moving);
}
