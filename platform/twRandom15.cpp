/*
 * Mixes clock, process id and a per-call counter into a seed.
 */
#include "twRandom15.h"

#include <atomic>
#include <chrono>
#include <unistd.h>

uint32_t twRandomSeed()
{
  static std::atomic<uint32_t> counter{0};
  const auto ticks = static_cast<uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
  uint64_t mix = ticks ^ (static_cast<uint64_t>(getpid()) << 32) ^
                 (counter.fetch_add(0x9E3779B9u, std::memory_order_relaxed));
  // The pid sits in the upper half, which the return cuts off; the folding brings it down.
  mix ^= mix >> 33;
  mix *= 0xFF51AFD7ED558CCDull;
  mix ^= mix >> 33;
  return static_cast<uint32_t>(mix);
}
