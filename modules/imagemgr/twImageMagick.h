#pragma once
// The image-file layer of the image module: every general image file read
// or written and the five filters go through MagickCore here; grey TIFFs
// are written through libtiff by their file handlers.
//
// Every entry point initialises the library once per process (shared with
// the desktop program's GIF writer) and answers failure when it cannot.
// Bytes cross only as blobs with the coder of the path's allow-listed
// extension; the library never opens a path itself.  Images are the
// module's: rows from the bottom, files top row first (flipped on the way
// in and out).  The filters take the image's bytes as they are (the
// manager turns float images to grey first) and leave the image opaque
// (alpha 255); they release no textures, which the manager does.

#include <cstdint>
#include <memory>

class twApp;
class twImage;
class twImageImpl;

namespace twImageMagick {

// MagickCore started (once), with the plug-in root of the application as
// client path and the security policy set; false when it cannot start.
bool Initialize(twApp* app);
// A new 4-channel image of the file's size (alpha 255, the file's top row
// the image's last), without index, name or annotation; null when the file
// cannot be read (the message "Load image %s failed\n" printed).
std::unique_ptr<twImageImpl> LoadImageFile(twApp* app, const wchar_t* path);
// Writes the image to the path in the format of its extension, through an
// exclusive temporary file renamed on success; false, any old file left
// intact, on failure.
bool SaveImageFile(twApp* app, twImage& image, const wchar_t* path);
// False, the image unchanged, when the library gives no result.
bool Flip(twApp* app, twImageImpl& image, bool vertical);
bool Equalize(twApp* app, twImageImpl& image);
// Black and white points 0..255 (scaled to the library's quantum), gamma 1.
bool Level(twApp* app, twImageImpl& image, int black, int white);
// kernel: order x order values.
bool Convolve(twApp* app, twImageImpl& image, int order, const double* kernel);
bool UnsharpMask(twApp* app, twImageImpl& image, float radius, float sigma, float amount, float threshold);
// The image becomes the text on black (R, G, B from the drawing, alpha
// 255); the text is drawn as text only.
bool DrawText(twApp* app, twImageImpl& image, const char* font, float pointSize, uint32_t rgba, int x, int y,
              const char* text);

}  // namespace twImageMagick
