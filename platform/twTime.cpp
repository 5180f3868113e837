/*
 * Thin wrappers over the standard sleep and steady clock.
 */
#include "twTime.h"

#include <chrono>
#include <thread>

void twSleep(uint32_t milliseconds)
{
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

uint32_t twGetTickCount()
{
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // The cast keeps the low 32 bits, so readings wrap about every 49.7 days.
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}
