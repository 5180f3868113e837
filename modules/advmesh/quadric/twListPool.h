#pragma once
// Many short growable lists of integers in one array: the face list and the
// candidate-edge list of every vertex.  Each list owns a block of 8, 16,
// 32... slots; a list that outgrows its block moves to one twice as large,
// and blocks given up are chained per size through their own first slot
// for the next list that needs one, so merging lists all the time asks for
// no memory beyond the pool's.  A list is read as one run of consecutive
// slots, not by chasing links.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "twLargeArray.h"

class twListPool {
public:
  static constexpr int kFirstCapacity = 8;
  // The longest a list may grow (a vertex in that many faces); growing
  // past it, or a pool that outgrows int slot numbers, throws
  // std::length_error.
  static constexpr int kMaxSize = 1 << 25;

  // Room for `lists` lists of the first size without moving anything.
  void Reserve(size_t lists);

  // A new empty list with a block of the first size; answers its number.
  int AddList();
  int ListCount() const { return static_cast<int>(heads_.size()); }
  // Slots handed out to blocks so far (in use or free).
  size_t SlotCount() const { return slots_.size(); }

  int Size(int list) const { return SizeOf(heads_[list]); }
  std::span<const int> Values(int list) const {
    const Head& head = heads_[list];
    return {slots_.data() + head.start, static_cast<size_t>(SizeOf(head))};
  }
  int* Data(int list) { return slots_.data() + heads_[list].start; }
  const int* Data(int list) const { return slots_.data() + heads_[list].start; }

  void Append(int list, int value) {
    Head& head = heads_[list];
    if (SizeOf(head) == CapacityOf(head)) [[unlikely]]
      Grow(head);
    slots_[static_cast<size_t>(head.start) + SizeOf(head)] = value;
    ++head.packed;
  }
  // Hints for a list about to be read: its head, and (once the head has
  // arrived) its run of slots.
  void PrefetchHead(int list) const { __builtin_prefetch(heads_.data() + list); }
  void PrefetchValues(int list) const { __builtin_prefetch(slots_.data() + heads_[list].start); }

  // The first slot holding value, -1 when the list lacks it.
  int Find(int list, int value) const;
  // Removes the slot at index, the last value taking its place.
  void RemoveSwapLast(int list, int index);
  // Removes the slot at index, keeping the order of the others.
  void RemoveKeepOrder(int list, int index);
  // Empties the list and gives its block up; appending again takes a new one.
  void Clear(int list);
  // Gives the list's block up and moves the last list into its number;
  // the pool then holds one list fewer.
  void DropList(int list);

private:
  // Eight bytes a list: the block's first slot, and the size in the low
  // bits of `packed` with the block's size class plus one above it (0: no
  // block).
  struct Head {
    int start = 0;
    uint32_t packed = 0;
  };
  static constexpr int kClassShift = 26;
  static constexpr uint32_t kSizeMask = (uint32_t(1) << kClassShift) - 1;
  static int SizeOf(const Head& head) { return static_cast<int>(head.packed & kSizeMask); }
  static int CapacityOf(const Head& head) {
    const uint32_t sizeClass = head.packed >> kClassShift;
    return sizeClass == 0 ? 0 : kFirstCapacity << (sizeClass - 1);
  }
  static void SetBlock(Head& head, int start, int capacity);

  void Grow(Head& head);
  int TakeBlock(int capacity);
  void GiveBlock(int start, int capacity);
  static int SizeClass(int capacity);

  twLargeArray<Head> heads_;
  twLargeArray<int> slots_;
  // The first free block of each size class (capacity kFirstCapacity <<
  // class), -1 when there is none; a free block's first slot holds the next.
  std::vector<int> freeBlocks_;
};
