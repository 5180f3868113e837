#pragma once
// The 15-bit pseudo-random generator (values 0 .. 32767) that several
// algorithms were tuned against.  Each user owns its generator, so no module
// shares hidden state with another and a seeded run repeats exactly.

#include <cstdint>

class twRandom15 {
public:
  static constexpr int kMax = 32767;

  explicit twRandom15(uint32_t seed = 1) : state_(seed) {}

  void Seed(uint32_t seed) { state_ = seed; }

  // Next value in 0 .. kMax.
  int Next()
  {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }

private:
  uint32_t state_;
};

// A seed that differs between processes and between calls.
uint32_t twRandomSeed();
