// Placeholder bodies of the image-file layer: every call answers failure
// until the MagickCore layer replaces this file.

#include "twImageMagick.h"

#include "twImageImpl.h"

namespace twImageMagick {

bool Initialize(twApp*) { return false; }
std::unique_ptr<twImageImpl> LoadImageFile(twApp*, const wchar_t*) { return nullptr; }
bool SaveImageFile(twApp*, twImage&, const wchar_t*) { return false; }
bool Flip(twApp*, twImageImpl&, bool) { return false; }
bool Equalize(twApp*, twImageImpl&) { return false; }
bool Level(twApp*, twImageImpl&, int, int) { return false; }
bool Convolve(twApp*, twImageImpl&, int, const double*) { return false; }
bool UnsharpMask(twApp*, twImageImpl&, float, float, float, float) { return false; }
bool DrawText(twApp*, twImageImpl&, const char*, float, uint32_t, int, int, const char*) { return false; }

}  // namespace twImageMagick
