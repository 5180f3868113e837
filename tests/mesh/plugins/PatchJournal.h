#pragma once
// The journal of the patch tools' test module: every call of its
// composite-surface manager, patch manager and patch-task stand-ins is
// written here as one line of text, in order ("Move 0.25 0.5 1 2 3",
// "Run 0x6003 op 0 command 4098 stitch 0 worker"), so that a test sees
// what the tools asked and in which order.  A task id can be held: its
// runs wait on the worker until it is released, which keeps the
// application busy for as long as a test needs.

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class PatchJournal {
public:
  void Note(const std::string& line)
  {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
  }
  std::vector<std::string> Lines()
  {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // The lines that start with the prefix.
  std::vector<std::string> Starting(const std::string& prefix)
  {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const std::string& line : lines_)
      if (line.compare(0, prefix.size(), prefix) == 0)
        out.push_back(line);
    return out;
  }
  void Clear()
  {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

  void Hold(int taskId)
  {
    std::lock_guard lock(mutex_);
    held_.insert(taskId);
  }
  void Release(int taskId)
  {
    {
      std::lock_guard lock(mutex_);
      held_.erase(taskId);
    }
    changed_.notify_all();
  }
  bool IsWaiting(int taskId)
  {
    std::lock_guard lock(mutex_);
    return waiting_.count(taskId) != 0;
  }
  void WaitWhileHeld(int taskId)
  {
    std::unique_lock lock(mutex_);
    waiting_.insert(taskId);
    changed_.wait(lock, [&] { return held_.count(taskId) == 0; });
    waiting_.erase(taskId);
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
  std::set<int> held_;
  std::multiset<int> waiting_;
};
