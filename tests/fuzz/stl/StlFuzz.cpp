// Feeds arbitrary bytes to the STL parser and the corner merge, checking
// what StlFuzzCheck states after each input.

#include "StlFuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string broken = StlFuzzCheck::Run({reinterpret_cast<const char*>(data), size});
  if (!broken.empty()) {
    std::fprintf(stderr, "STL check failed: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
