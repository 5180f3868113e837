#pragma once
// What must hold for any bytes given to the analytic-surface manager:
// read by its Load directly and by the document walk (as they are and
// behind a model-file start), nothing breaks, the reader never ends up
// past the data, and whatever the manager then holds saves, reads back
// whole into a fresh manager and saves to the same bytes.  Shared by the
// fuzz target and the test that replays its seeds and findings.

#include <cstddef>
#include <cstdint>
#include <string>

class AnalyticFuzzCheck {
public:
  // Empty when everything held, else what broke first.
  static std::string Run(const uint8_t* data, size_t size);
};
