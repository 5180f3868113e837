// Feeds arbitrary bytes to the image reader as PNG, TIFF, JPEG and TGA
// files and samples what it reads as a height grid, checking what
// ImageFuzzCheck states after each input.

#include "ImageFuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string broken = ImageFuzzCheck::Run({reinterpret_cast<const char*>(data), size});
  if (!broken.empty()) {
    std::fprintf(stderr, "Image check failed: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
