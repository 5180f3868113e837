#pragma once
// Times the phases of a kernel task from outside it.  Every progress mark
// a task sets is posted as a message, and the application calls its host
// back after each message, in the thread that posted it; the watch is that
// callback and notes every change of the progress position with its
// moment, so the marks a task sets between its phases split its run
// without a clock inside the task.  One watch at a time: the callback is
// the application's only one.

#include "twApp.h"

#include <chrono>
#include <vector>

class ProgressWatch {
public:
  // Takes the application's callback until Stop.
  explicit ProgressWatch(twApp& app);
  ~ProgressWatch();
  ProgressWatch(const ProgressWatch&) = delete;
  ProgressWatch& operator=(const ProgressWatch&) = delete;

  struct Change {
    int position;
    double ms;  // since the watch started
  };

  // Gives the callback back; the changes are complete afterwards.
  void Stop();
  const std::vector<Change>& Changes() const { return changes_; }

  // The first change at or after `from` (an index into Changes()) to a
  // position in [low, high]; -1 when there is none.
  int Find(int from, int low, int high) const;

private:
  static void OnMessage(int);
  // With the noting lock held.
  void Note();

  twApp& app_;
  std::chrono::steady_clock::time_point start_;
  std::vector<Change> changes_;
  bool watching_ = false;
};
