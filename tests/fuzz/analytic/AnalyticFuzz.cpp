// Feeds arbitrary bytes to the analytic-surface manager's section reader
// and to the document walk that hands it its section, checking what
// AnalyticFuzzCheck states after each input.

#include "AnalyticFuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string broken = AnalyticFuzzCheck::Run(data, size);
  if (!broken.empty()) {
    std::fprintf(stderr, "analytic check failed: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
