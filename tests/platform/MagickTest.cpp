// MagickCore's one start per process (twMagick): the first client path
// stays, the policy refuses every coder but the allow-list's and any
// delegate, and extensions name their coders case-insensitively.  A
// program of its own, so that this test makes the process's first start.

#include "twMagick.h"

#include <magick/MagickCore.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(MagickTest, StartsOnceWithTheFirstClientPathFromAnyThread)
{
  EXPECT_FALSE(twMagick::IsStarted());
  std::vector<std::thread> threads;
  std::vector<int> results(4, -1);
  // Concurrent first calls: one start, the same answer everywhere.
  threads.emplace_back([&] { results[0] = twMagick::Start("/tmp"); });
  threads.emplace_back([&] { results[1] = twMagick::Start("/tmp"); });
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(results[0], 1);
  EXPECT_EQ(results[1], 1);
  EXPECT_TRUE(twMagick::IsStarted());
  EXPECT_STREQ(GetClientPath(), "/tmp");
  // A later start with another folder changes nothing.
  EXPECT_TRUE(twMagick::Start("/var"));
  EXPECT_STREQ(GetClientPath(), "/tmp");
}

TEST(MagickTest, PolicyAllowsOnlyTheListedCoders)
{
  ASSERT_TRUE(twMagick::Start("/tmp"));
  for (const char* coder : {"TIFF", "PNG", "JPEG", "TGA", "BMP", "GIF", "PNM", "PPM", "PGM"}) {
    EXPECT_TRUE(IsRightsAuthorized(CoderPolicyDomain, ReadPolicyRights, coder)) << coder;
    EXPECT_TRUE(IsRightsAuthorized(CoderPolicyDomain, WritePolicyRights, coder)) << coder;
  }
  for (const char* coder : {"SVG", "MVG", "MSL", "TEXT", "LABEL", "EPHEMERAL", "URL", "PS", "PDF", "HTML", "XC"})
    EXPECT_FALSE(IsRightsAuthorized(CoderPolicyDomain, ReadPolicyRights, coder)) << coder;
  EXPECT_FALSE(IsRightsAuthorized(DelegatePolicyDomain, ExecutePolicyRights, "gs"));
  EXPECT_FALSE(IsRightsAuthorized(PathPolicyDomain, ReadPolicyRights, "@/etc/passwd"));
}

TEST(MagickTest, ExtensionsNameTheirCoders)
{
  const struct {
    const char* path;
    const char* coder;
  } rows[] = {
      {"/a/b.tif", "TIFF"},     {"/a/b.TIFF", "TIFF"},  {"b.png", "PNG"},     {"b.Jpg", "JPEG"},
      {"b.jpeg", "JPEG"},       {"b.tga", "TGA"},       {"b.bmp", "BMP"},     {"b.gif", "GIF"},
      {"b.pnm", "PNM"},         {"b.ppm", "PPM"},       {"b.pgm", "PGM"},     {"b.svg", ""},
      {"b.mvg", ""},            {"b", ""},              {"dir.png/b", ""},    {"b.png.txt", ""},
      {"png:b", ""},            {"b.", ""},             {"c:\\x.png\\b", ""}, {"b.png[0]", ""},
  };
  for (const auto& row : rows)
    EXPECT_EQ(twMagick::CoderFor(row.path), row.coder) << row.path;
}

// Big blocks live in mappings of their own, small ones with the C library:
// a block that changes hands between the two while it grows, grows again
// by moving its mapping, and shrinks, keeps its bytes, and every kind goes
// back without a fault.
TEST(MagickTest, BlocksKeepTheirBytesAcrossGrowthAndShrinking)
{
  ASSERT_TRUE(twMagick::Start("/tmp"));
  const auto fill = [](unsigned char* bytes, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
      bytes[i] = static_cast<unsigned char>(i * 131 + 7);
  };
  const auto intact = [](const unsigned char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i)
      if (bytes[i] != static_cast<unsigned char>(i * 131 + 7))
        return false;
    return true;
  };
  // Small, then past the big-block size, then bigger, then cut down.
  const size_t sizes[] = {1000, size_t(5) << 20, size_t(13) << 20, size_t(40) << 20, size_t(6) << 20, 100};
  unsigned char* block = static_cast<unsigned char*>(AcquireMagickMemory(sizes[0]));
  ASSERT_NE(block, nullptr);
  fill(block, 0, sizes[0]);
  size_t filled = sizes[0];
  for (size_t i = 1; i < std::size(sizes); ++i) {
    block = static_cast<unsigned char*>(ResizeMagickMemory(block, sizes[i]));
    ASSERT_NE(block, nullptr) << sizes[i];
    EXPECT_TRUE(intact(block, std::min(filled, sizes[i]))) << sizes[i];
    fill(block, std::min(filled, sizes[i]), sizes[i]);
    filled = sizes[i];
  }
  RelinquishMagickMemory(block);
  // A big block from the start, and one given back untouched.
  unsigned char* big = static_cast<unsigned char*>(AcquireMagickMemory(size_t(9) << 20));
  ASSERT_NE(big, nullptr);
  fill(big, 0, size_t(9) << 20);
  EXPECT_TRUE(intact(big, size_t(9) << 20));
  RelinquishMagickMemory(big);
  RelinquishMagickMemory(AcquireMagickMemory(size_t(4) << 20));
  // Pixel caches come through the aligned methods: big and small blocks are
  // aligned to a cache line at least, writable, and go back without a fault.
  for (const size_t size : {size_t(64), size_t(3) << 20, size_t(9) << 20}) {
    unsigned char* aligned = static_cast<unsigned char*>(AcquireAlignedMemory(1, size));
    ASSERT_NE(aligned, nullptr) << size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 64, 0u) << size;
    fill(aligned, 0, size);
    EXPECT_TRUE(intact(aligned, size)) << size;
    RelinquishAlignedMemory(aligned);
  }
}

// An uncompressed TIFF of 6 MB grows its blob a step at a time through the
// big blocks: the bytes decode to the pixels encoded.
TEST(MagickTest, LargeBlobsRoundTrip)
{
  ASSERT_TRUE(twMagick::Start("/tmp"));
  const size_t side = 1300;
  std::vector<unsigned char> rgba(side * side * 4);
  for (size_t i = 0; i < rgba.size(); ++i)
    rgba[i] = i % 4 == 3 ? 255 : static_cast<unsigned char>((i * 2654435761u) >> 24);
  ExceptionInfo* exception = AcquireExceptionInfo();
  Image* picture = ConstituteImage(side, side, "RGBA", CharPixel, rgba.data(), exception);
  ASSERT_NE(picture, nullptr);
  picture->depth = 8;
  ImageInfo* info = AcquireImageInfo();
  CopyMagickString(info->magick, "TIFF", MaxTextExtent);
  CopyMagickString(picture->magick, "TIFF", MaxTextExtent);
  size_t length = 0;
  void* blob = ImageToBlob(info, picture, &length, exception);
  ASSERT_NE(blob, nullptr);
  EXPECT_GT(length, side * side * 4);
  DestroyImage(picture);
  info->affirm = MagickTrue;
  Image* read = BlobToImage(info, blob, length, exception);
  RelinquishMagickMemory(blob);
  ASSERT_NE(read, nullptr);
  std::vector<unsigned char> back(rgba.size());
  ASSERT_NE(ExportImagePixels(read, 0, 0, side, side, "RGBA", CharPixel, back.data(), exception), MagickFalse);
  EXPECT_TRUE(back == rgba);
  DestroyImage(read);
  DestroyImageInfo(info);
  DestroyExceptionInfo(exception);
}

}  // namespace
