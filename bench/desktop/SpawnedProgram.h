#pragma once
// One start of a measured program: its own process group, its own home and
// settings folders (so that every start is a first start: no saved layout,
// no recent files, no caches), its output in a log beside them.

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

class SpawnedProgram {
public:
  SpawnedProgram() = default;
  SpawnedProgram(const SpawnedProgram&) = delete;
  SpawnedProgram& operator=(const SpawnedProgram&) = delete;
  // Kills what is left of the group and reaps it.
  ~SpawnedProgram();

  // Makes the private folders under `folder`, then forks and executes
  // `argv` on `display` with QT_QPA_PLATFORM=xcb.  False (with the reason)
  // when the folders or the process cannot be made.
  bool Start(const std::vector<std::string>& argv, const std::string& display, const std::string& folder,
             std::string& error);

  pid_t Pid() const { return pid_; }
  // The moment just before the fork: where a run's figures count from.
  std::chrono::steady_clock::time_point Started() const { return started_; }

  // True once the process has ended (reaped); `WaitStatus()` is then its wait status.
  bool HasEnded();
  int WaitStatus() const { return status_; }

  // True when `pid` is the program or one of its descendants (a launcher
  // that forks keeps its windows under a child's id).
  bool Owns(pid_t pid) const;

  // Processor seconds used so far by the program: all its threads, and the
  // helpers it has started and reaped.
  double CpuSeconds() const;

  // How a close ended.
  enum class Ending { kClosed, kTerminated, kKilled };

  // Asks `window` to close as a window manager would (WM_DELETE_WINDOW);
  // when the program has not ended after `grace_ms`, SIGTERM to the group,
  // then SIGKILL.  The process is reaped in every case.
  Ending Close(void* display, unsigned long window, int grace_ms);

private:
  bool WaitEnded(int ms);
  void SignalGroup(int signal) const;

  pid_t pid_ = -1;
  std::chrono::steady_clock::time_point started_;
  bool ended_ = false;
  int status_ = 0;
};
