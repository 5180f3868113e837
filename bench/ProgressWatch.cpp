#include "ProgressWatch.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace ProgressWatchDetail {

// The callback carries no context: the watch that holds it.
std::atomic<ProgressWatch*> current{nullptr};
// A module may post from a worker of its own while the task thread posts.
std::mutex noting;

}  // namespace ProgressWatchDetail

ProgressWatch::ProgressWatch(twApp& app) : app_(app), start_(std::chrono::steady_clock::now())
{
  changes_.reserve(4096);
  changes_.push_back({app_.GetProgress(), 0.0});
  ProgressWatchDetail::current.store(this);
  app_.RegistCallBack(&ProgressWatch::OnMessage);
  watching_ = true;
}

ProgressWatch::~ProgressWatch() { Stop(); }

void ProgressWatch::Stop()
{
  if (!watching_)
    return;
  app_.RegistCallBack(nullptr);
  // Under the lock: a callback that read the watch before it was let go
  // could otherwise note into it after it is gone.
  const std::lock_guard<std::mutex> hold(ProgressWatchDetail::noting);
  ProgressWatchDetail::current.store(nullptr);
  watching_ = false;
}

void ProgressWatch::OnMessage(int)
{
  const std::lock_guard<std::mutex> hold(ProgressWatchDetail::noting);
  if (ProgressWatch* watch = ProgressWatchDetail::current.load())
    watch->Note();
}

void ProgressWatch::Note()
{
  const int position = app_.GetProgress();
  if (position == changes_.back().position)
    return;
  changes_.push_back(
      {position, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count()});
}

int ProgressWatch::Find(int from, int low, int high) const
{
  for (int i = std::max(0, from); i < static_cast<int>(changes_.size()); ++i)
    if (changes_[i].position >= low && changes_[i].position <= high)
      return i;
  return -1;
}
