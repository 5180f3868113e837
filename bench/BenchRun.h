#pragma once
// What the benchmarks that print their own tables share: settings from the
// environment, the clock, the way a run gives up, and whole transfers
// through the pipes to the processes they start.

#include <chrono>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string>

namespace bench_run {

using Clock = std::chrono::steady_clock;

// A positive whole number from the environment, or the fallback.
int EnvInt(const char* name, int fallback);

double MillisSince(Clock::time_point start);

// All `size` bytes through `fd`, again after an interrupting signal; false
// when the other end is gone or fails.
bool WriteAll(int fd, const void* data, size_t size);
bool ReadAll(int fd, void* data, size_t size);

// Prints "<bench>: <what>" to standard error and ends the run with status 1:
// a benchmark whose result is wrong has no figures worth printing.
[[noreturn]] void Fail(const char* bench, const std::string& what);

// The best time of a few runs and how many were made.
struct Timing {
  double ms = HUGE_VAL;
  int runs = 0;
};

// Best of up to `repeats` runs while a run is cheap (stops after a run
// above repeatBelowMs): `run` prepares untimed and returns the milliseconds
// of its timed part, `check` looks at what the first run left, `drop`
// throws the run's result away.
Timing Repeat(int repeats, double repeatBelowMs, const std::function<double()>& run,
              const std::function<void()>& check, const std::function<void()>& drop);

}  // namespace bench_run
