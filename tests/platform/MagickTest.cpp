// MagickCore's one start per process (twMagick): the first client path
// stays, the policy refuses every coder but the allow-list's and any
// delegate, and extensions name their coders case-insensitively.  A
// program of its own, so that this test makes the process's first start.

#include "twMagick.h"

#include <magick/MagickCore.h>
#include <gtest/gtest.h>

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

}  // namespace
