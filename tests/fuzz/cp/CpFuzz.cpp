// Feeds arbitrary bytes to the map fillers as constrained-point files,
// checking what CpFuzzCheck states after each input.

#include "CpFuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string broken = CpFuzzCheck::Run({reinterpret_cast<const char*>(data), size});
  if (!broken.empty()) {
    std::fprintf(stderr, "Constrained-point check failed: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
