#pragma once
// What the benchmarks that print their own tables share: settings from the
// environment, the clock, and the way a run gives up.

#include <chrono>
#include <string>

namespace bench_run {

using Clock = std::chrono::steady_clock;

// A positive whole number from the environment, or the fallback.
int EnvInt(const char* name, int fallback);

double MillisSince(Clock::time_point start);

// Prints "<bench>: <what>" to standard error and ends the run with status 1:
// a benchmark whose result is wrong has no figures worth printing.
[[noreturn]] void Fail(const char* bench, const std::string& what);

}  // namespace bench_run
