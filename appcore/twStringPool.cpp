/*
 * Pool copies a text into the next unpinned slot, and owner_ leads from the copy's address back to
 * that slot for Pin and Unpin. One mutex guards the slots, the ring position and the map.
 */
#include "twStringPool.h"

#include <cwchar>

twStringPool::twStringPool() : slots_(kSlots) {}

const wchar_t* twStringPool::Pool(const wchar_t* text)
{
  std::lock_guard<std::mutex> guard(mutex_);
  size_t slot = 0;
  bool found = false;
  for (size_t tries = 0; tries < slots_.size(); ++tries) {
    // Starts just after the slot used last, so the oldest unpinned copy goes first; from -1 the
    // first slot is 0.
    index_ = (index_ + 1) % static_cast<long>(slots_.size());
    if (slots_[index_].pins == 0) {
      slot = static_cast<size_t>(index_);
      found = true;
      break;
    }
  }
  if (!found) {
    // Growing moves the slots but not their character arrays, so pointers already handed out stay
    // valid.
    slots_.emplace_back();
    slot = slots_.size() - 1;
    index_ = static_cast<long>(slot);
  }

  Slot& s = slots_[slot];
  // The old address must leave the map before its array is freed below, or a stale key would
  // remain.
  if (s.text)
    owner_.erase(s.text.get());
  const size_t n = text ? std::wcslen(text) : 0;
  s.text = std::make_unique<wchar_t[]>(n + 1);
  if (n)
    std::wmemcpy(s.text.get(), text, n);
  s.text[n] = L'\0';
  owner_[s.text.get()] = slot;
  return s.text.get();
}

// Pins are counted: two Pin calls need two Unpin calls.
void twStringPool::Pin(const void* text)
{
  std::lock_guard<std::mutex> guard(mutex_);
  const auto it = owner_.find(text);
  if (it != owner_.end())
    ++slots_[it->second].pins;
}

void twStringPool::Unpin(const void* text)
{
  std::lock_guard<std::mutex> guard(mutex_);
  const auto it = owner_.find(text);
  if (it != owner_.end() && slots_[it->second].pins > 0)
    --slots_[it->second].pins;
}

size_t twStringPool::SlotCount() const
{
  std::lock_guard<std::mutex> guard(mutex_);
  return slots_.size();
}
