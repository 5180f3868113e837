#include "twImageMagick.h"

#include "twApp.h"
#include "twImage.h"
#include "twImageImpl.h"
#include "twMagick.h"
#include "twMappedFile.h"
#include "twSafeFileWriter.h"
#include "twStringConv.h"

#include <fcntl.h>
#include <magick/MagickCore.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace twImageMagickDetail {

// One exception record per call, destroyed with the call.
class Exception {
public:
  Exception() : info_(AcquireExceptionInfo()) {}
  ~Exception() { DestroyExceptionInfo(info_); }
  Exception(const Exception&) = delete;
  Exception& operator=(const Exception&) = delete;
  ExceptionInfo* get() const { return info_; }
  // An error, or a corrupt-image warning: the decoder stopped short of the
  // picture (a truncated file) and filled the rest with its own colour.
  bool Failed() const { return info_->severity >= ErrorException || info_->severity == CorruptImageWarning; }

private:
  ExceptionInfo* info_;
};

class Info {
public:
  Info() : info_(AcquireImageInfo()) {}
  ~Info() { DestroyImageInfo(info_); }
  Info(const Info&) = delete;
  Info& operator=(const Info&) = delete;
  ImageInfo* get() const { return info_; }

private:
  ImageInfo* info_;
};

// A library image (list) destroyed with the scope unless released.
class Picture {
public:
  explicit Picture(Image* image = nullptr) : image_(image) {}
  ~Picture() { Reset(nullptr); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  Image* get() const { return image_; }
  explicit operator bool() const { return image_ != nullptr; }
  void Reset(Image* image)
  {
    if (image_)
      DestroyImageList(image_);
    image_ = image;
  }

private:
  Image* image_;
};

// A byte 0..255 in the library's quantum.
Quantum FromByte(unsigned value) { return static_cast<Quantum>(double(value) * double(QuantumRange) / 255.0 + 0.5); }

void PrintLoadFailed(const wchar_t* path)
{
  std::printf("Load image %s failed\n", twWideToUtf8(path).c_str());
  std::fflush(stdout);
}

bool UsableImage(twImage& image)
{
  const int channels = image.GetChannels();
  return (channels == 3 || channels == 4) && image.GetWidth() > 0 && image.GetHeight() > 0 && image.GetPixels();
}

// A library image of the image's size and 8-bit depth, without pixels.
Image* NewPicture(const Info& info, size_t width, size_t height)
{
  Image* picture = AcquireImage(info.get());
  if (!picture)
    return nullptr;
  if (SetImageExtent(picture, width, height) == MagickFalse) {
    DestroyImage(picture);
    return nullptr;
  }
  picture->depth = 8;
  return picture;
}

// The image's bytes as they lie (row 0 first), alpha ignored: the filters
// do not care which way up the rows run.
Image* ToPicture(twImage& image, ExceptionInfo* exception)
{
  if (!UsableImage(image))
    return nullptr;
  Info info;
  const size_t width = size_t(image.GetWidth()), height = size_t(image.GetHeight());
  Image* picture = NewPicture(info, width, height);
  if (!picture)
    return nullptr;
  const char* map = image.GetChannels() == 4 ? "RGBP" : "RGB";
  if (ImportImagePixels(picture, 0, 0, width, height, map, CharPixel, image.GetPixels()) == MagickFalse) {
    DestroyImage(picture);
    return nullptr;
  }
  picture->matte = MagickFalse;
  (void)exception;
  return picture;
}

// The library image's colours back into the image, opaque; false, the
// image untouched, when the sizes differ.
bool FromPicture(twImage& image, Image* picture, ExceptionInfo* exception)
{
  if (!picture || picture->columns != size_t(image.GetWidth()) || picture->rows != size_t(image.GetHeight()))
    return false;
  const size_t count = picture->columns * picture->rows;
  unsigned char* pixels = image.GetPixels();
  if (image.GetChannels() == 3)
    return ExportImagePixels(picture, 0, 0, picture->columns, picture->rows, "RGB", CharPixel, pixels, exception) !=
           MagickFalse;
  std::string rgba(count * 4, '\0');
  if (ExportImagePixels(picture, 0, 0, picture->columns, picture->rows, "RGBA", CharPixel, rgba.data(),
                        exception) == MagickFalse)
    return false;
  for (size_t i = 0; i < count; ++i) {
    std::memcpy(pixels + 4 * i, rgba.data() + 4 * i, 3);
    pixels[4 * i + 3] = 255;
  }
  return true;
}

// Runs a filter that answers a new picture on a copy of the image and
// writes the result back.
template <typename Filter>
bool RunFilter(twApp* app, twImage& image, Filter filter)
{
  if (!twImageMagick::Initialize(app))
    return false;
  Exception exception;
  Picture source(ToPicture(image, exception.get()));
  if (!source)
    return false;
  Picture result(filter(source.get(), exception.get()));
  return result && FromPicture(image, result.get(), exception.get());
}

// The same for a filter that works in place and answers success.
template <typename Filter>
bool RunInPlace(twApp* app, twImage& image, Filter filter)
{
  if (!twImageMagick::Initialize(app))
    return false;
  Exception exception;
  Picture picture(ToPicture(image, exception.get()));
  if (!picture || !filter(picture.get()))
    return false;
  return FromPicture(image, picture.get(), exception.get());
}

}  // namespace twImageMagickDetail

using namespace twImageMagickDetail;

namespace twImageMagick {

bool Initialize(twApp* app)
{
  const wchar_t* root = app ? app->GetPluginPath() : nullptr;
  return twMagick::Start(root ? twWideToUtf8(root) : std::string());
}

std::unique_ptr<twImageImpl> LoadImageFile(twApp* app, const wchar_t* path)
{
  if (!path)
    return nullptr;
  const std::string file = twWideToUtf8(path);
  const std::string coder = twMagick::CoderFor(file);
  twMappedFile bytes;
  if (coder.empty() || !Initialize(app) || !bytes.Open(file) || bytes.Size() == 0) {
    PrintLoadFailed(path);
    return nullptr;
  }
  Exception exception;
  Info info;
  // The coder is named, never guessed: with magick set and affirmed the
  // library does not look at the content to choose another, and the blob
  // has no file name a coder could open instead.
  CopyMagickString(info.get()->magick, coder.c_str(), MaxTextExtent);
  info.get()->affirm = MagickTrue;
  Picture picture(BlobToImage(info.get(), bytes.Data(), bytes.Size(), exception.get()));
  Image* first = picture.get();
  // Some coders report a stop short of the picture on the image itself.
  if (first && first->exception.severity > exception.get()->severity)
    InheritException(exception.get(), &first->exception);
  bool read = first && !exception.Failed() && first->columns > 0 && first->rows > 0 &&
              first->columns <= size_t(INT_MAX / 4) && first->rows <= size_t(INT_MAX / 4);
  if (read && first->colorspace == CMYKColorspace)
    read = TransformImageColorspace(first, sRGBColorspace) != MagickFalse;
  std::unique_ptr<twImageImpl> image;
  if (read)
    image = std::make_unique<twImageImpl>(app, int(first->columns), int(first->rows), 4);
  if (!image || image->GetWidth() != int(first->columns) || image->GetHeight() != int(first->rows) ||
      !image->GetPixels()) {
    PrintLoadFailed(path);
    return nullptr;
  }
  const size_t width = first->columns, height = first->rows, stride = width * 4;
  unsigned char* pixels = image->GetPixels();
  // Each file row exported straight into its place (the file's top row
  // becomes the image's last) and made opaque while it is still in cache:
  // one pass over the picture, no second copy, no row swaps.
  for (size_t y = 0; y < height; ++y) {
    unsigned char* row = pixels + (height - 1 - y) * stride;
    if (ExportImagePixels(first, 0, ssize_t(y), width, 1, "RGBA", CharPixel, row, exception.get()) == MagickFalse) {
      PrintLoadFailed(path);
      return nullptr;
    }
    for (size_t x = 3; x < stride; x += 4)
      row[x] = 255;
  }
  return image;
}

bool SaveImageFile(twApp* app, twImage& image, const wchar_t* path)
{
  if (!path)
    return false;
  const std::string file = twWideToUtf8(path);
  const std::string coder = twMagick::CoderFor(file);
  if (coder.empty() || !UsableImage(image) || !Initialize(app))
    return false;
  Exception exception;
  Info info;
  const size_t width = size_t(image.GetWidth()), height = size_t(image.GetHeight());
  const int channels = image.GetChannels();
  Picture picture(NewPicture(info, width, height));
  if (!picture)
    return false;
  const char* map = channels == 4 ? "RGBA" : "RGB";
  const unsigned char* pixels = image.GetPixels();
  // The image's last row is the file's first.
  for (size_t y = 0; y < height; ++y) {
    const unsigned char* row = pixels + (height - 1 - y) * width * size_t(channels);
    if (ImportImagePixels(picture.get(), 0, ssize_t(y), width, 1, map, CharPixel, row) == MagickFalse)
      return false;
  }
  picture.get()->matte = channels == 4 ? MagickTrue : MagickFalse;
  CopyMagickString(info.get()->magick, coder.c_str(), MaxTextExtent);
  CopyMagickString(picture.get()->magick, coder.c_str(), MaxTextExtent);
  // Left to itself the TIFF coder writes a picture of only black and white
  // as one bit per pixel, and fails writing that into memory ("IO error
  // writing tag data"): UV outlines and masks are such pictures.  The
  // image's own channels are what the file keeps.
  if (coder == "TIFF")
    info.get()->type = channels == 4 ? TrueColorMatteType : TrueColorType;
  size_t length = 0;
  void* blob = ImageToBlob(info.get(), picture.get(), &length, exception.get());
  if (!blob || length == 0 || exception.get()->severity >= ErrorException) {
    if (blob)
      RelinquishMagickMemory(blob);
    return false;
  }
  // The library's picture is done with; its pixels go back before the
  // file is written, not after.
  picture.Reset(nullptr);
  twSafeFileWriter writer;
  const bool written = writer.Open(file) && std::fwrite(blob, 1, length, writer.File()) == length &&
                       std::fflush(writer.File()) == 0;
  // The disk starts on the bytes now, while the blob is freed; Commit's
  // sync then waits only for what is left.
  if (written)
    (void)::sync_file_range(::fileno(writer.File()), 0, 0, SYNC_FILE_RANGE_WRITE);
  RelinquishMagickMemory(blob);
  if (!written) {
    writer.Discard();
    return false;
  }
  return writer.Commit();
}

bool Flip(twApp* app, twImageImpl& image, bool vertical)
{
  return RunFilter(app, image, [vertical](Image* picture, ExceptionInfo* exception) {
    return vertical ? FlipImage(picture, exception) : FlopImage(picture, exception);
  });
}

bool Equalize(twApp* app, twImageImpl& image)
{
  return RunInPlace(app, image, [](Image* picture) { return EqualizeImage(picture) != MagickFalse; });
}

bool Level(twApp* app, twImageImpl& image, int black, int white)
{
  // The library reads the points in its own quantum (0..65535 here), so
  // byte units are scaled; unscaled, "10,240" would whiten nearly all.
  const double scale = double(QuantumRange) / 255.0;
  char levels[MaxTextExtent];
  std::snprintf(levels, sizeof levels, "%.17g,%.17g,1", black * scale, white * scale);
  return RunInPlace(app, image, [&levels](Image* picture) { return LevelImage(picture, levels) != MagickFalse; });
}

bool Convolve(twApp* app, twImageImpl& image, int order, const double* kernel)
{
  // The library wants an odd order; a large one would only burn time.
  if (!kernel || order < 1 || order % 2 == 0 || order > 31)
    return false;
  return RunFilter(app, image, [order, kernel](Image* picture, ExceptionInfo* exception) {
    return ConvolveImage(picture, size_t(order), kernel, exception);
  });
}

bool UnsharpMask(twApp* app, twImageImpl& image, float radius, float sigma, float amount, float threshold)
{
  return RunFilter(app, image, [=](Image* picture, ExceptionInfo* exception) {
    return UnsharpMaskImage(picture, double(radius), double(sigma), double(amount), double(threshold), exception);
  });
}

bool DrawText(twApp* app, twImageImpl& image, const char* font, float pointSize, uint32_t rgba, int x, int y,
              const char* text)
{
  if (!UsableImage(image) || !Initialize(app))
    return false;
  Exception exception;
  Info info;
  const size_t width = size_t(image.GetWidth()), height = size_t(image.GetHeight());
  Picture canvas(NewPicture(info, width, height));
  if (!canvas)
    return false;
  Image* picture = canvas.get();
  picture->background_color.red = picture->background_color.green = picture->background_color.blue = 0;
  picture->background_color.opacity = OpaqueOpacity;
  if (SetImageBackgroundColor(picture) == MagickFalse)
    return false;
  DrawInfo* draw = AcquireDrawInfo();
  // Text and family are plain fields: AnnotateImage draws the text as it
  // stands (no drawing primitive is parsed, no escape expanded), and a
  // family is looked up in the font list, never opened as a path.
  CloneString(&draw->text, text ? text : "");
  if (font && *font)
    CloneString(&draw->family, font);
  char geometry[64];
  std::snprintf(geometry, sizeof geometry, "%+d%+d", x, y);
  CloneString(&draw->geometry, geometry);
  draw->pointsize = pointSize > 0.0f ? double(pointSize) : 12.0;
  draw->style = ItalicStyle;
  draw->weight = 700;
  draw->fill.red = FromByte(rgba & 0xFFu);
  draw->fill.green = FromByte((rgba >> 8) & 0xFFu);
  draw->fill.blue = FromByte((rgba >> 16) & 0xFFu);
  draw->fill.opacity = FromByte(rgba >> 24);
  const bool drawn = !draw->text[0] || AnnotateImage(picture, draw) != MagickFalse;
  DestroyDrawInfo(draw);
  // The canvas's top row is the image's last; every pixel is replaced.
  const int channels = image.GetChannels();
  unsigned char* pixels = image.GetPixels();
  std::string row(width * 3, '\0');
  for (size_t r = 0; r < height; ++r) {
    if (ExportImagePixels(picture, 0, ssize_t(r), width, 1, "RGB", CharPixel, row.data(), exception.get()) ==
        MagickFalse)
      std::fill(row.begin(), row.end(), '\0');
    unsigned char* target = pixels + (height - 1 - r) * width * size_t(channels);
    for (size_t i = 0; i < width; ++i) {
      std::memcpy(target + i * size_t(channels), row.data() + 3 * i, 3);
      if (channels == 4)
        target[i * 4 + 3] = 255;
    }
  }
  return drawn;
}

}  // namespace twImageMagick
