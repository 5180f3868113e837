/*
 * Small helpers for benchmark programs: positive integer settings, elapsed time, full-length pipe
 * transfers, a fatal exit and a best-of-several timing loop, none keeping state between calls.
 */
#include "BenchRun.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace bench_run {

int EnvInt(const char* name, int fallback)
{
  const char* text = std::getenv(name);
  // Unset or non-numeric text becomes 0 and so takes the fallback; "12abc" gives 12.
  const int value = text ? std::atoi(text) : 0;
  return value > 0 ? value : fallback;
}

double MillisSince(Clock::time_point start)
{
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool WriteAll(int fd, const void* data, size_t size)
{
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    // errno means something only after a negative result; an interrupted call moved nothing, so p
    // and size still hold.
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

bool ReadAll(int fd, void* data, size_t size)
{
  char* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = read(fd, p, size);
    if (n < 0 && errno == EINTR)
      continue;
    // Zero is end of file; bytes read before it stay in the buffer.
    if (n <= 0)
      return false;
    p += n;
    size -= size_t(n);
  }
  return true;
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
    // With repeats at 0 or below, ms stays HUGE_VAL and runs 0.
    t.ms = std::min(t.ms, ms);
    ++t.runs;
    if (i == 0)
      check();
    drop();
    // Tested last, so a slow run still counts and is dropped: limit 100, runs of 80 and 120 give
    // ms 80, runs 2.
    if (ms > repeatBelowMs)
      break;
  }
  return t;
}

}  // namespace bench_run
