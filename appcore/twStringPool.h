#pragma once
// Copies of names that message records carry by pointer.  A ring of 4096
// slots is reused in order; a slot whose text a queued message still points
// to is pinned and skipped, so a host that reads its queue late never sees
// a reused text.  Should every slot be pinned, the ring grows.

#include <map>
#include <memory>
#include <mutex>
#include <vector>

class twStringPool {
public:
  static constexpr size_t kSlots = 4096;

  twStringPool();

  // The copy of text (null counts as empty), valid until its slot comes
  // round again unpinned.
  const wchar_t* Pool(const wchar_t* text);

  // Pins / unpins the slot that holds `text`; other pointers are ignored.
  void Pin(const void* text);
  void Unpin(const void* text);

  size_t SlotCount() const;

private:
  struct Slot {
    std::unique_ptr<wchar_t[]> text;
    int pins = 0;
  };

  mutable std::mutex mutex_;
  std::vector<Slot> slots_;
  long index_ = -1;
  std::map<const void*, size_t> owner_;  // text pointer -> slot
};
