// Hash table of keys, each with a chain of entries in insertion order.
// Slots are found by linear probing from a multiplicative scramble of the key
// (the keys are truncated squared radii, whose low bits crowd for values that
// lie on a grid).  The table doubles before it is half full, so a probe run
// stays short; entries live in one array and are linked by position, so an
// insertion allocates nothing but amortised growth.

#include "twPositionHash.h"

namespace {

uint32_t Scramble(uint32_t key, uint32_t mask)
{
  uint32_t h = key * 0x9E3779B1u;
  h ^= h >> 16;
  return h & mask;
}

}  // namespace

uint32_t twPositionHash::SlotOf(uint32_t key) const
{
  const uint32_t mask = static_cast<uint32_t>(slots_.size()) - 1;
  uint32_t s = Scramble(key, mask);
  while (slots_[s].head != kNone && slots_[s].key != key)
    s = (s + 1) & mask;
  return s;
}

uint32_t twPositionHash::Head(uint32_t key) const
{
  if (slots_.empty())
    return kNone;
  return slots_[SlotOf(key)].head;
}

void twPositionHash::Grow()
{
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.resize(old.empty() ? 64 : old.size() * 2);
  for (const Slot& slot : old)
    if (slot.head != kNone)
      slots_[SlotOf(slot.key)] = slot;
}

void twPositionHash::Insert(uint32_t key, int index)
{
  if (2 * (usedSlots_ + 1) > slots_.size())
    Grow();
  const uint32_t e = static_cast<uint32_t>(entries_.size());
  entries_.push_back({index, kNone});
  Slot& slot = slots_[SlotOf(key)];
  if (slot.head == kNone) {
    slot.key = key;
    slot.head = e;
    ++usedSlots_;
  }
  else {
    entries_[slot.tail].next = e;
  }
  slot.tail = e;
}

void twPositionHash::Clear()
{
  std::vector<Slot>().swap(slots_);
  std::vector<Entry>().swap(entries_);
  usedSlots_ = 0;
}
