#pragma once
// Sleeping and the millisecond tick counter that the kernel's timers and
// time estimates read.

#include <cstdint>

void twSleep(uint32_t milliseconds);

// Milliseconds of a steady clock; wraps like a 32-bit tick counter.  Only
// differences of two readings mean anything.
uint32_t twGetTickCount();
