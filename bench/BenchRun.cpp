#include "BenchRun.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bench_run {

int EnvInt(const char* name, int fallback)
{
  const char* text = std::getenv(name);
  const int value = text ? std::atoi(text) : 0;
  return value > 0 ? value : fallback;
}

double MillisSince(Clock::time_point start)
{
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Fail(const char* bench, const std::string& what)
{
  std::fprintf(stderr, "%s: %s\n", bench, what.c_str());
  std::exit(1);
}

Timing Repeat(int repeats, double repeatBelowMs, const std::function<double()>& run,
              const std::function<void()>& check, const std::function<void()>& drop)
{
  Timing t;
  for (int i = 0; i < repeats; ++i) {
    const double ms = run();
    t.ms = std::min(t.ms, ms);
    ++t.runs;
    if (i == 0)
      check();
    drop();
    if (ms > repeatBelowMs)
      break;
  }
  return t;
}

}  // namespace bench_run
