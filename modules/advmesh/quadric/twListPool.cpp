/*
 * Serves many lists from blocks cut out of one slot array. When Append finds a block full, Grow
 * copies the values into a block twice as large and chains the old one for reuse. Taking a block
 * can move the whole array, so pointers and spans from Data or Values must not be kept across an
 * append.
 */
#include "twListPool.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <stdexcept>

void twListPool::Reserve(size_t lists) {
  heads_.reserve(lists);
  // Lists that outgrow their first block move on; room for that costs
  // nothing until it is used, and spares copying the whole pool.
  slots_.reserve(2 * lists * kFirstCapacity);
}

// Capacities are 8 times a power of two: 32 / 8 = 4 has two trailing zeros, hence class 2. Zero
// has no class, so callers keep it out.
int twListPool::SizeClass(int capacity) { return std::countr_zero(static_cast<unsigned>(capacity / kFirstCapacity)); }

int twListPool::TakeBlock(int capacity) {
  const int sizeClass = SizeClass(capacity);
  if (sizeClass < static_cast<int>(freeBlocks_.size()) && freeBlocks_[sizeClass] >= 0) {
    const int start = freeBlocks_[sizeClass];
    freeBlocks_[sizeClass] = slots_[start];
    return start;
  }
  const size_t start = slots_.size();
  // Blocks are found by int slot numbers: a pool past their range would
  // hand out numbers that wrap onto other lists' slots.
  if (start + capacity > static_cast<size_t>(INT_MAX))
    throw std::length_error("twListPool: too many slots");
  if (start + capacity > slots_.capacity())
    slots_.reserve(std::max(start + capacity, 2 * slots_.capacity()));
  slots_.resize(start + capacity);
  return static_cast<int>(start);
}

void twListPool::GiveBlock(int start, int capacity) {
  if (capacity == 0)
    return;
  const int sizeClass = SizeClass(capacity);
  if (sizeClass >= static_cast<int>(freeBlocks_.size()))
    freeBlocks_.resize(sizeClass + 1, -1);
  slots_[start] = freeBlocks_[sizeClass];
  freeBlocks_[sizeClass] = start;
}

void twListPool::SetBlock(Head& head, int start, int capacity) {
  head.start = start;
  // The size bits survive, so Grow need not restore the count.
  head.packed = (head.packed & kSizeMask) | (static_cast<uint32_t>(SizeClass(capacity) + 1) << kClassShift);
}

int twListPool::AddList() {
  Head head;
  SetBlock(head, TakeBlock(kFirstCapacity), kFirstCapacity);
  heads_.push_back(head);
  return static_cast<int>(heads_.size()) - 1;
}

void twListPool::Grow(Head& head) {
  const int old = CapacityOf(head);
  // A cleared list has capacity 0 and starts again at the first size.
  const int capacity = old == 0 ? kFirstCapacity : 2 * old;
  if (capacity > kMaxSize)
    throw std::length_error("twListPool: list too long");
  const int start = TakeBlock(capacity);
  std::copy_n(slots_.data() + head.start, SizeOf(head), slots_.data() + start);
  // Only after the copy, since chaining the old block overwrites its first slot.
  GiveBlock(head.start, old);
  SetBlock(head, start, capacity);
}

int twListPool::Find(int list, int value) const {
  const int* values = Data(list);
  for (int i = 0, n = Size(list); i < n; ++i)
    if (values[i] == value)
      return i;
  return -1;
}

void twListPool::RemoveSwapLast(int list, int index) {
  Head& head = heads_[list];
  int* values = slots_.data() + head.start;
  values[index] = values[SizeOf(head) - 1];
  // The size sits in the low bits, so this lowers it alone. The list must not be empty, or the
  // subtraction would borrow from the class bits.
  --head.packed;
}

void twListPool::RemoveKeepOrder(int list, int index) {
  Head& head = heads_[list];
  int* values = slots_.data() + head.start;
  // Lists are short: a plain loop beats a call to memmove.
  for (int i = index + 1, n = SizeOf(head); i < n; ++i)
    values[i - 1] = values[i];
  --head.packed;
}

void twListPool::Clear(int list) {
  Head& head = heads_[list];
  GiveBlock(head.start, CapacityOf(head));
  head = Head();
}

void twListPool::DropList(int list) {
  Clear(list);
  const size_t last = heads_.size() - 1;
  if (static_cast<size_t>(list) != last)
    heads_[list] = heads_[last];
  heads_.resize(last);
}
