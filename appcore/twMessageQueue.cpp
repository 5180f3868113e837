/*
 * Keeps string pool pins in step with the queue: the nonzero words of a record are pinned while it
 * is queued and unpinned when it is replaced, taken or cleared. The public methods here hold the
 * named lock throughout, and the two pin helpers rely on that. The count is atomic so that Count()
 * can read it without the lock.
 */
#include "twMessageQueue.h"

#include "twStringPool.h"

// The record is packed: its words are read by value and counted by the
// record's constant, never bound to a reference (std::size binds the array),
// which could be misaligned.
void twMessageQueue::PinWords(const twMsg& msg)
{
  for (int i = 0; i < twMsg::kWords; ++i)
    if (const uint64_t word = msg.words[i])
      pool_.Pin(reinterpret_cast<const void*>(static_cast<uintptr_t>(word)));
}

void twMessageQueue::UnpinWords(const twMsg& msg)
{
  for (int i = 0; i < twMsg::kWords; ++i)
    if (const uint64_t word = msg.words[i])
      pool_.Unpin(reinterpret_cast<const void*>(static_cast<uintptr_t>(word)));
}

bool twMessageQueue::Send(const twMsg& msg, bool text_mode)
{
  twNamedMutexGuard hold(lock_);
  // Only the newest record is compared: codes 5, 5 leave one record, but 5, 6, 5 leave three.
  if (!queue_.empty() && queue_.back().msgClass == 0 && msg.msgClass == 0 && queue_.back().code == msg.code) {
    UnpinWords(queue_.back());
    queue_.back() = msg;
    PinWords(msg);
    return false;
  }

  bool append = true;
  if (text_mode) {
    lines_.Apply(msg);
    // In text mode classes 0 and 2 go only to the lines; class 1, say, is queued as well.
    append = msg.msgClass != 0 && msg.msgClass != 2;
  }
  if (append) {
    queue_.push_back(msg);
    PinWords(msg);
    count_.store(static_cast<int>(queue_.size()));
  }
  return true;
}

bool twMessageQueue::Take(twMsg* out)
{
  twNamedMutexGuard hold(lock_);
  if (queue_.empty()) {
    *out = twMsg();
    return false;
  }
  *out = queue_.front();
  queue_.pop_front();
  count_.store(static_cast<int>(queue_.size()));
  // The caller's copy holds no pin from here on.
  UnpinWords(*out);
  return true;
}

bool twMessageQueue::Peek(twMsg* out)
{
  twNamedMutexGuard hold(lock_);
  if (queue_.empty()) {
    *out = twMsg();
    return false;
  }
  *out = queue_.front();
  return true;
}

void twMessageQueue::Clear()
{
  twNamedMutexGuard hold(lock_);
  for (const twMsg& msg : queue_)
    UnpinWords(msg);
  queue_.clear();
  count_.store(0);
}
