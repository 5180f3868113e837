#pragma once
// Scan events parked by the driver's thread until someone holding the
// application lock applies them.  The driver must never wait for that lock
// (the requester that waits for the scan's end may hold it), so its
// callbacks only take this queue's own short lock.

#include "twZnvDriverApi.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

class twZnvLineQueue {
public:
  enum class Kind { kStart, kLine, kFinish };

  struct Event {
    Kind kind = Kind::kLine;
    // Lines: the count the driver reported and the points fetched for it
    // (none when the count was unusable).
    int32_t reported = 0;
    std::vector<twZnv::ScanPoint> points;
  };

  void Push(Event&& event);
  // Every parked event, oldest first; the queue is left empty.
  std::deque<Event> TakeAll();
  bool Empty() const;
  void Clear();

private:
  mutable std::mutex mutex_;
  std::deque<Event> events_;
};
