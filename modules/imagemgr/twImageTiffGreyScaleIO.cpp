/*
 * Turns one stored image into a TIFF with a single sample per pixel, the sample type being fixed
 * when the handler is constructed. Export checks the request and the image, opens a
 * twSafeFileWriter, gives libtiff a duplicate of its descriptor, sets the tags and lets WriteRows
 * send the scan lines. The tags come before the rows because libtiff works out the scan line size
 * from them. Commit is reached only after rows and flush have succeeded and the TIFF is closed; a
 * failure once the writer is open ends in Discard.
 */
#include "twImageTiffGreyScaleIO.h"

#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twImage.h"
#include "twImportExportData.h"
#include "twSafeFileWriter.h"
#include "twStringConv.h"

#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace twImageTiffGreyScaleDetail {

std::wstring PathOf(const twImportExportData& request)
{
  // The path must end in a zero unit, since its length is found by scanning for one.
  std::u16string_view path(request.path, std::char_traits<char16_t>::length(request.path));
  return twUtf16ToWide(path);
}

// Writes the image's rows, top row first; false at the first line libtiff
// refuses.
bool WriteRows(TIFF* tif, twImage& image, twImageTiffGreyScaleIO::Sample sample)
{
  using Sample = twImageTiffGreyScaleIO::Sample;
  const int width = image.GetWidth(), height = image.GetHeight();
  const tmsize_t size = TIFFScanlineSize(tif);
  const size_t bytes = size_t(width) * (sample == Sample::Byte ? 1 : sample == Sample::Word ? 2 : 4);
  // A Word image 100 pixels wide needs 200 bytes; with a shorter line buffer the loop below would
  // write past its end.
  if (size <= 0 || size_t(size) < bytes)
    return false;
  void* line = _TIFFmalloc(size);
  if (!line)
    return false;
  std::memset(line, 0, size_t(size));
  bool written = true;
  for (int n = height - 1; n >= 0 && written; --n) {
    for (int x = 0; x < width; ++x) {
      switch (sample) {
      case Sample::Byte:
        // Clamping comes before the cast, which would otherwise wrap: 300 becomes 255, not 44.
        static_cast<uint8_t*>(line)[x] = static_cast<uint8_t>(std::clamp(image.GetPixelInt(x, n), 0, 255));
        break;
      case Sample::Word:
        static_cast<uint16_t*>(line)[x] = static_cast<uint16_t>(std::clamp(image.GetPixelInt(x, n), 0, 65535));
        break;
      case Sample::Float:
        static_cast<float*>(line)[x] = image.GetPixelFloat(x, n);
        break;
      }
    }
    written = TIFFWriteScanline(tif, line, uint32_t(height - 1 - n), 0) >= 0;
  }
  _TIFFfree(line);
  return written;
}

// libtiff's process-wide handlers belong to whoever set them last: the
// MagickCore TIFF coder points them at its own exception records, which no
// longer exist when we write.  This writer's messages stop here.
int Report(TIFF*, void*, const char* module, const char* format, va_list arguments)
{
  char text[512];
  std::vsnprintf(text, sizeof text, format, arguments);
  std::printf("Grey TIFF: %s: %s\n", module ? module : "", text);
  // Nonzero tells libtiff the message is dealt with, so it does not go on to the process-wide
  // handler.
  return 1;
}

}  // namespace twImageTiffGreyScaleDetail

bool twImageTiffGreyScaleIO::Import(twImportExportData*) { return false; }

bool twImageTiffGreyScaleIO::Export(twImportExportData* request)
{
  tw2DImageMgr* images = app_ && app_->GetDataBaseMgr() ? app_->GetDataBaseMgr()->Get2DImageMgr() : nullptr;
  if (!request || !images)
    return false;
  twImage* image = images->GetConstImage(request->imageId);
  if (!image)
    return false;
  // The samples are 32-bit pixel words: a 3-channel image has none.
  if (image->GetChannels() != 4 || image->GetWidth() < 1 || image->GetHeight() < 1) {
    std::printf("Grey TIFF: image %d has %d channels, 4 are needed\n", request->imageId, image->GetChannels());
    return false;
  }
  const std::string path = twWideToUtf8(twImageTiffGreyScaleDetail::PathOf(*request));
  twSafeFileWriter file;
  if (path.empty() || !file.Open(path))
    return false;
  // libtiff closes the descriptor it is given; the writer keeps its own.
  const int fd = ::dup(fileno(file.File()));
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, twImageTiffGreyScaleDetail::Report, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, twImageTiffGreyScaleDetail::Report, nullptr);
  TIFF* tif = fd >= 0 ? TIFFFdOpenExt(fd, path.c_str(), "w", options) : nullptr;
  // The open has copied the handlers into the TIFF handle, so the options can go whether or not it
  // succeeded.
  TIFFOpenOptionsFree(options);
  if (!tif) {
    // A failed open leaves the duplicate with the caller; after a successful one TIFFClose closes
    // it.
    if (fd >= 0)
      ::close(fd);
    file.Discard();
    return false;
  }
  const uint16_t bits = sample_ == Sample::Byte ? 8 : sample_ == Sample::Word ? 16 : 32;
  TIFFSetField(tif, TIFFTAG_SOFTWARE, kSoftware);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(image->GetWidth()));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(image->GetHeight()));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
  // Without this tag readers take the samples for unsigned integers.
  if (sample_ == Sample::Float)
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, uint16_t(SAMPLEFORMAT_IEEEFP));
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
  TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
  TIFFSetField(tif, TIFFTAG_MINSAMPLEVALUE, uint16_t(0));
  TIFFSetField(tif, TIFFTAG_MAXSAMPLEVALUE, uint16_t(65535));
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
  // The -1 leaves the choice to libtiff, which derives it from the scan line size, so width,
  // sample count and bit depth must already be set.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, uint32_t(-1)));
  const bool rows = twImageTiffGreyScaleDetail::WriteRows(tif, *image, sample_);
  // TIFFClose returns no result, so the buffered data and the directory are forced out here, where
  // a write error can still be seen.
  const bool flushed = rows && TIFFFlush(tif) == 1;
  TIFFClose(tif);
  if (!flushed) {
    file.Discard();
    return false;
  }
  return file.Commit();
}
