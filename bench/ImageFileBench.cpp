#include "ImageFileBench.h"

#include "BenchRun.h"
#include "twImageImpl.h"
#include "twImageMagick.h"
#include "twStringConv.h"

#include <magick/MagickCore.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ImageFileBenchDetail {

using bench_run::Clock;
using bench_run::MillisSince;

constexpr int kSide = 4096;
constexpr int kRepeats = 3;

// A picture with smooth gradients and some noise, so that the encoders
// neither collapse it nor spend all their time on entropy.
void Paint(twImageImpl& image)
{
  unsigned char* pixels = image.GetPixels();
  unsigned seed = 12345;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      seed = seed * 1103515245u + 12345u;
      unsigned char* p = pixels + (size_t(y) * kSide + size_t(x)) * 4;
      p[0] = static_cast<unsigned char>(x / 16);
      p[1] = static_cast<unsigned char>(y / 16);
      p[2] = static_cast<unsigned char>((x + y) / 32 + ((seed >> 16) & 7));
      p[3] = 255;
    }
}

std::string Coder(const std::string& path) { return path.substr(path.size() - 3) == "png" ? "PNG" : "TIFF"; }

// MagickCore alone: the file read by name and its pixels exported as RGBA,
// top row first, into a new image of the same kind ours loads into (a read
// fills fresh memory, not a buffer kept from the last run).
bool MagickRead(const std::string& path, std::unique_ptr<twImageImpl>& rgba)
{
  ExceptionInfo* exception = AcquireExceptionInfo();
  ImageInfo* info = AcquireImageInfo();
  // Named with its coder, as the allow-list names them ("TIF" is not on it).
  CopyMagickString(info->filename, (Coder(path) + ":" + path).c_str(), MaxTextExtent);
  Image* picture = ReadImage(info, exception);
  bool done = false;
  if (picture) {
    rgba = std::make_unique<twImageImpl>(nullptr, int(picture->columns), int(picture->rows), 4);
    done = rgba->GetPixels() && ExportImagePixels(picture, 0, 0, picture->columns, picture->rows, "RGBA", CharPixel,
                                                  rgba->GetPixels(), exception) != MagickFalse;
    DestroyImage(picture);
  }
  DestroyImageInfo(info);
  DestroyExceptionInfo(exception);
  return done;
}

// The file's bytes on the disk, as our save leaves them before it renames
// its temporary into place: MagickCore's WriteImage does not sync.
bool SyncFile(const std::string& path)
{
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

// MagickCore alone: the same pixels (top row first) written by name, and
// synced when `sync` (the like-for-like figure for our save).
bool MagickWrite(const std::string& path, const std::vector<unsigned char>& rgba, bool sync)
{
  ExceptionInfo* exception = AcquireExceptionInfo();
  ImageInfo* info = AcquireImageInfo();
  Image* picture = ConstituteImage(kSide, kSide, "RGBA", CharPixel, rgba.data(), exception);
  bool done = false;
  if (picture) {
    picture->depth = 8;
    CopyMagickString(picture->filename, (Coder(path) + ":" + path).c_str(), MaxTextExtent);
    done = WriteImage(info, picture) != MagickFalse;
    DestroyImage(picture);
    if (done && sync)
      done = SyncFile(path);
  }
  DestroyImageInfo(info);
  DestroyExceptionInfo(exception);
  return done;
}

double Best(const std::function<double()>& run)
{
  double best = HUGE_VAL;
  for (int i = 0; i < kRepeats; ++i)
    best = std::min(best, run());
  return best;
}

}  // namespace ImageFileBenchDetail

int ImageFileBench::Run(const char* only)
{
  using namespace ImageFileBenchDetail;
  namespace fs = std::filesystem;
  if (!twImageMagick::Initialize(nullptr))
    bench_run::Fail("image files", "MagickCore did not start");
  char pattern[] = "/tmp/twImageFileBenchXXXXXX";
  const fs::path folder = mkdtemp(pattern);

  twImageImpl image(nullptr, kSide, kSide, 4);
  Paint(image);
  // The same pixels top row first, as MagickCore alone gets them.
  std::vector<unsigned char> topDown(size_t(kSide) * kSide * 4);
  for (int y = 0; y < kSide; ++y)
    std::memcpy(&topDown[size_t(kSide - 1 - y) * kSide * 4], image.GetPixels() + size_t(y) * kSide * 4,
                size_t(kSide) * 4);

  std::printf("Image files, %d x %d RGBA, best of %d (ms)\n", kSide, kSide, kRepeats);
  // Our save syncs its temporary before the rename; "+sync" is MagickCore's
  // WriteImage followed by an fsync of the file, the like-for-like figure.
  std::printf("%-6s %-5s %10s %10s %7s %11s %7s %s\n", "format", "op", "ours", "magick", "ratio", "magick+sync",
              "ratio", "pixels");
  int status = 0;
  for (const char* extension : {"png", "tif"}) {
    if (only && std::strcmp(only, extension) != 0)
      continue;
    const std::string ours = (folder / (std::string("ours.") + extension)).string();
    const std::string theirs = (folder / (std::string("magick.") + extension)).string();

    const double saveOurs = Best([&] {
      const auto start = Clock::now();
      if (!twImageMagick::SaveImageFile(nullptr, image, twUtf8ToWide(ours).c_str()))
        bench_run::Fail("image files", "our save failed");
      return MillisSince(start);
    });
    const auto magickSave = [&](bool sync) {
      return Best([&] {
        const auto start = Clock::now();
        if (!MagickWrite(theirs, topDown, sync))
          bench_run::Fail("image files", "MagickCore's save failed");
        return MillisSince(start);
      });
    };
    const double saveMagick = magickSave(false);
    const double saveMagickSynced = magickSave(true);
    std::printf("%-6s %-5s %10.1f %10.1f %7.2f %11.1f %7.2f\n", extension, "save", saveOurs, saveMagick,
                saveOurs / saveMagick, saveMagickSynced, saveOurs / saveMagickSynced);

    std::unique_ptr<twImageImpl> read;
    const double loadOurs = Best([&] {
      const auto start = Clock::now();
      read = twImageMagick::LoadImageFile(nullptr, twUtf8ToWide(ours).c_str());
      if (!read)
        bench_run::Fail("image files", "our load failed");
      return MillisSince(start);
    });
    std::unique_ptr<twImageImpl> magickPixels;
    const double loadMagick = Best([&] {
      const auto start = Clock::now();
      if (!MagickRead(ours, magickPixels))
        bench_run::Fail("image files", "MagickCore's load failed");
      return MillisSince(start);
    });
    // Equal pixels: what we read, flipped back, against MagickCore's read
    // of the same file and against the picture saved.
    bool equal = read && read->GetWidth() == kSide && read->GetHeight() == kSide && magickPixels &&
                 magickPixels->GetWidth() == kSide && magickPixels->GetHeight() == kSide;
    for (int y = 0; equal && y < kSide; ++y) {
      const unsigned char* row = read->GetPixels() + size_t(kSide - 1 - y) * kSide * 4;
      equal = std::memcmp(row, magickPixels->GetPixels() + size_t(y) * kSide * 4, size_t(kSide) * 4) == 0 &&
              std::memcmp(row, &topDown[size_t(y) * kSide * 4], size_t(kSide) * 4) == 0;
    }
    std::printf("%-6s %-5s %10.1f %10.1f %7.2f %11s %7s %s\n", extension, "load", loadOurs, loadMagick,
                loadOurs / loadMagick, "", "", equal ? "equal" : "DIFFERENT");
    if (!equal)
      status = 1;
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return status;
}
