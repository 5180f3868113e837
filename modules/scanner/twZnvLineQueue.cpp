/*
 * Parks scan events in arrival order behind one mutex and hands them over as a batch.
 */
#include "twZnvLineQueue.h"

void twZnvLineQueue::Push(Event&& event)
{
  std::lock_guard lock(mutex_);
  events_.push_back(std::move(event));
}

std::deque<twZnvLineQueue::Event> twZnvLineQueue::TakeAll()
{
  std::deque<Event> taken;
  std::lock_guard lock(mutex_);
  // Swapping copies no points, so Push waits only briefly.
  taken.swap(events_);
  return taken;
}

bool twZnvLineQueue::Empty() const
{
  std::lock_guard lock(mutex_);
  return events_.empty();
}

void twZnvLineQueue::Clear()
{
  std::lock_guard lock(mutex_);
  events_.clear();
}
