#pragma once
// The queue of message records between the kernel and the host.  Senders on
// any thread append; the host takes records from the front.  Status records
// of one code coalesce, so a fast stream of coordinates leaves only the
// newest.  In text mode status and error records become status lines.

#include "twMsg.h"
#include "twNamedMutex.h"
#include "twStatusLines.h"

#include <atomic>
#include <deque>

class twStringPool;

class twMessageQueue {
public:
  twMessageQueue(twNamedMutex& lock, twStringPool& pool) : lock_(lock), pool_(pool) {}

  // Queues or formats the record.  True when the host's callback is due (it
  // is not for a record that only replaced the newest one); the caller
  // calls it after this returns, outside the message lock.
  bool Send(const twMsg& msg, bool text_mode);

  // Oldest record, removed or left queued; false and a zeroed record when
  // the queue is empty.
  bool Take(twMsg* out);
  bool Peek(twMsg* out);

  int Count() const { return count_.load(); }
  void Clear();

  const char* StatusText(int line) const { return lines_.Text(line); }

private:
  void PinWords(const twMsg& msg);
  void UnpinWords(const twMsg& msg);

  twNamedMutex& lock_;
  twStringPool& pool_;
  std::deque<twMsg> queue_;
  std::atomic<int> count_{0};
  twStatusLines lines_;
};
