// The image object of the image module on its own: pixel words of 4- and
// 3-channel images, coordinates outside the image, samplers, grey and
// float conversions, statistics and the names other parts call.  No GL:
// these images have no application and hold no texture.

#include "twImageImpl.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace image_object_test {

uint32_t Rgba(int r, int g, int b, int a) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24; }

uint32_t Colour(twImage& image, int x, int y)
{
  uint32_t word = 0x12345678;
  return *image.GetPixelRGBA(&word, x, y, false);
}

// A word written and read on both channel counts: a 3-channel image keeps
// R, G, B and reads alpha 255; its buffer holds exactly 3 bytes a pixel.
TEST(ImageObjectTest, WordsOnFourAndThreeChannels)
{
  struct Row {
    int channels;
    uint32_t written;
    uint32_t read;
  };
  const Row rows[] = {
      {4, Rgba(10, 20, 30, 40), Rgba(10, 20, 30, 40)},
      {3, Rgba(10, 20, 30, 40), Rgba(10, 20, 30, 255)},
      {4, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {3, 0x00FFFFFFu, 0xFFFFFFFFu},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.channels);
    twImageImpl image(nullptr, 3, 2, row.channels);
    image.Fill(0);
    image.SetPixel32(2, 1, row.written);
    EXPECT_EQ(Colour(image, 2, 1), row.read);
    EXPECT_EQ(static_cast<uint32_t>(image.GetPixelInt(2, 1)), row.read);
    // The neighbour before it in the buffer is untouched: no word runs
    // past a 3-byte pixel.
    EXPECT_EQ(Colour(image, 1, 1), row.channels == 4 ? 0u : Rgba(0, 0, 0, 255));
    EXPECT_EQ(image.ByteCount(), size_t(6 * row.channels));
  }
}

// Pixel and layer calls outside the image write nothing and read -1 / 0.
TEST(ImageObjectTest, CoordinatesOutsideTheImage)
{
  twImageImpl image(nullptr, 4, 3, 4);
  image.Fill(0x11);
  image.AllocFloatLayer(0);
  const std::vector<unsigned char> before(image.GetPixels(), image.GetPixels() + image.ByteCount());
  const int points[][2] = {{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {INT_MAX, 1}, {INT_MIN, INT_MIN}};
  for (const auto& p : points) {
    SCOPED_TRACE(std::to_string(p[0]) + "," + std::to_string(p[1]));
    image.SetPixel32(p[0], p[1], 0xDEADBEEF);
    image.SetPixelRGBA(p[0], p[1], 1, 2, 3, 4);
    image.SetPixelInt(p[0], p[1], 7);
    image.SetPixelFloat(p[0], p[1], 7.0f);
    image.SetLayerValue(0, p[0], p[1], 5.0f);
    EXPECT_EQ(image.GetPixelInt(p[0], p[1]), -1);
    EXPECT_EQ(image.GetPixelMasked(p[0], p[1]), -1);
    EXPECT_EQ(image.GetPixelFloat(p[0], p[1]), 0.0f);
    EXPECT_EQ(image.GetLayerValue(0, p[0], p[1]), 0.0f);
    EXPECT_EQ(Colour(image, p[0], p[1]), 0u);
  }
  EXPECT_EQ(std::vector<unsigned char>(image.GetPixels(), image.GetPixels() + image.ByteCount()), before);
  // Layers other than 0 and 1 do not exist.
  image.SetLayerValue(2, 0, 0, 1.0f);
  EXPECT_EQ(image.GetLayerValue(2, 0, 0), 0.0f);
  image.SetLayerValue(0, 3, 2, 2.5f);
  EXPECT_EQ(image.GetLayerValue(0, 3, 2), 2.5f);
}

TEST(ImageObjectTest, MaskedPixelsKeepTheBackground)
{
  twImageImpl image(nullptr, 2, 1, 4);
  image.SetPixelInt(0, 0, -1);
  image.SetPixelInt(1, 0, 0x12345678);
  image.SetMask(0xFFFF);
  EXPECT_EQ(image.GetPixelMasked(0, 0), -1);
  EXPECT_EQ(image.GetPixelId(1, 0), 0x5678);
  EXPECT_EQ(image.GetPickMask(), 0xFFFF);
}

TEST(ImageObjectTest, SizesAndBuffers)
{
  twImageImpl image(nullptr, 4, 2, 4);
  for (int i = 0; i < 8; ++i)
    image.SetPixelInt(i % 4, i / 4, i + 1);
  // Same pixel count, other proportions: the buffer and its bytes stay.
  ASSERT_TRUE(image.SetSize(2, 4));
  EXPECT_EQ(image.GetWidth(), 2);
  EXPECT_EQ(image.GetHeight(), 4);
  EXPECT_EQ(image.GetPixelInt(1, 3), 8);
  // Sizes below 1 are refused and change nothing.
  EXPECT_FALSE(image.SetSize(0, 4));
  EXPECT_FALSE(image.SetSize(3, -1));
  EXPECT_EQ(image.GetWidth(), 2);
  EXPECT_TRUE(image.SetSize(5, 5));
  EXPECT_EQ(image.ByteCount(), 100u);
  // Channel counts the image cannot hold make an empty image.
  twImageImpl empty(nullptr, 4, 4, 5);
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.GetPixelInt(0, 0), -1);
  EXPECT_EQ(empty.FillFloat(1.0f), 0);
}

TEST(ImageObjectTest, Samplers)
{
  twImageImpl image(nullptr, 2, 2, 4);
  image.SetPixel32(0, 0, Rgba(0, 0, 0, 255));
  image.SetPixel32(1, 0, Rgba(200, 100, 50, 255));
  image.SetPixel32(0, 1, Rgba(0, 0, 0, 255));
  image.SetPixel32(1, 1, Rgba(200, 100, 50, 255));
  uint32_t word = 0;
  // Nearest at exactly x0 + 0.5 takes the right-hand column.
  EXPECT_EQ(*image.SampleRGBA(&word, 0.5f, 0.0f, 1, false), Rgba(200, 100, 50, 255));
  EXPECT_EQ(*image.SampleRGBA(&word, 0.49f, 0.0f, 1, false), Rgba(0, 0, 0, 255));
  EXPECT_EQ(*image.SampleRGBA(&word, 0.5f, 0.5f, 0, false), Rgba(100, 50, 25, 255));
  // u, v outside 0..1 clamp to the edge.
  EXPECT_EQ(*image.SampleRGBAUV(&word, 7.0f, -3.0f, 0, false), Rgba(200, 100, 50, 255));
  EXPECT_EQ(*image.SampleRGBAUV(&word, -7.0f, 0.5f, 0, false), Rgba(0, 0, 0, 255));
  unsigned char rgba[4] = {};
  image.GetColorAtUV(rgba, 1.0f, 1.0f, 1, 0);
  EXPECT_EQ(rgba[0], 200);
  EXPECT_EQ(rgba[1], 100);
  EXPECT_EQ(rgba[2], 50);
  EXPECT_EQ(rgba[3], 255);

  twImageImpl floats(nullptr, 3, 1, 4);
  floats.SetPixelFloat(0, 0, 0.0f);
  floats.SetPixelFloat(1, 0, 1.0f);
  floats.SetPixelFloat(2, 0, 3.0f);
  EXPECT_FLOAT_EQ(floats.SampleFloatBilinear(0.75f, 0.0f), 2.0f);
  EXPECT_FLOAT_EQ(floats.SampleFloatBilinear(2.0f, 0.0f), 3.0f);
}

TEST(ImageObjectTest, GammaGoesThroughTheTableAndIsTheValueScale)
{
  twImageImpl image(nullptr, 1, 1, 3);
  image.SetPixelRGBA(0, 0, 64, 128, 255, 9);
  EXPECT_EQ(image.GetValueScale(), 1.0f);
  image.SetValueScale(2.0f);
  EXPECT_EQ(image.GetGamma(), 2.0f);
  uint32_t word = 0;
  // floor(255 (i/255)^(1/2) + 0.5): 64 -> 128, 128 -> 181, 255 -> 255.
  EXPECT_EQ(*image.GetPixelRGBA(&word, 0, 0, true), Rgba(128, 181, 255, 255));
  EXPECT_EQ(*image.GetPixelRGBA(&word, 0, 0, false), Rgba(64, 128, 255, 255));
}

TEST(ImageObjectTest, GreyConversions)
{
  twImageImpl rgb(nullptr, 1, 1, 3);
  EXPECT_FALSE(rgb.ConvertToFloatGrey());
  EXPECT_FALSE(rgb.IsFloatMode());

  twImageImpl image(nullptr, 3, 1, 4);
  image.SetPixel32(0, 0, Rgba(255, 255, 255, 255));
  image.SetPixel32(1, 0, Rgba(100, 0, 0, 255));
  image.SetPixel32(2, 0, Rgba(0, 0, 0, 255));
  ASSERT_TRUE(image.ConvertToFloatGrey());
  EXPECT_TRUE(image.IsFloatMode());
  EXPECT_NEAR(image.GetPixelFloat(0, 0), 1.0f, 1e-5f);
  EXPECT_NEAR(image.GetPixelFloat(1, 0), 0.3f * 100.0f / 255.0f, 1e-5f);

  // ConvertFloatToGrey(128) maps -1, 0, 1 to 1, 128, 255; far beyond the
  // range a value is held to 0..255, never wrapped.
  const float values[] = {-1.0f, 0.0f, 1.0f, 1e30f, -1e30f};
  const int bytes[] = {1, 128, 255, 255, 0};
  twImageImpl floats(nullptr, 5, 1, 4);
  floats.SetFloatMode(true);
  for (int x = 0; x < 5; ++x)
    floats.SetPixelFloat(x, 0, values[x]);
  ASSERT_TRUE(floats.ConvertFloatToGrey(128));
  EXPECT_FALSE(floats.IsFloatMode());
  for (int x = 0; x < 5; ++x)
    EXPECT_EQ(Colour(floats, x, 0), Rgba(bytes[x], bytes[x], bytes[x], 255)) << x;

  // Ints held to the int range.
  twImageImpl ints(nullptr, 3, 1, 4);
  ints.SetFloatMode(true);
  ints.SetPixelFloat(0, 0, 1e30f);
  ints.SetPixelFloat(1, 0, -1e30f);
  ints.SetPixelFloat(2, 0, -2.7f);
  ASSERT_TRUE(ints.ConvertFloatToInt(0));
  EXPECT_EQ(ints.GetPixelInt(0, 0), INT_MAX);
  EXPECT_EQ(ints.GetPixelInt(1, 0), INT_MIN);
  EXPECT_EQ(ints.GetPixelInt(2, 0), -2);

  twImageImpl grey(nullptr, 1, 1, 4);
  grey.SetPixel32(0, 0, Rgba(255, 0, 0, 7));
  ASSERT_TRUE(grey.ConvertToGrey());
  EXPECT_EQ(Colour(grey, 0, 0), Rgba(76, 76, 76, 255));
}

TEST(ImageObjectTest, StatisticsOfTheNonZeroFloats)
{
  twImageImpl image(nullptr, 4, 1, 4);
  image.SetFloatMode(true);
  image.FillFloat(0.0f);
  EXPECT_EQ(image.ComputeStatistics(), 0);
  EXPECT_EQ(image.GetStatMin(), 1e20f);
  EXPECT_EQ(image.GetStatMax(), -1e20f);
  image.SetPixelFloat(1, 0, 2.0f);
  image.SetPixelFloat(3, 0, 4.0f);
  EXPECT_EQ(image.ComputeStatistics(), 2);
  EXPECT_EQ(image.GetFloatParameter(0), 2.0f);
  EXPECT_EQ(image.GetFloatParameter(1), 4.0f);
  EXPECT_EQ(image.GetFloatParameter(2), 3.0f);
  EXPECT_EQ(image.GetFloatParameter(3), 1.0f);
  // Not in float mode: nothing counted.
  image.SetFloatMode(false);
  EXPECT_EQ(image.ComputeStatistics(), 0);
}

TEST(ImageObjectTest, ClearKeepsUsersMaskAndTag)
{
  twImageImpl image(nullptr, 4, 4, 4);
  image.AddUser(7);
  image.AddUser(7);
  image.AddUser(9);
  image.SetMask(0xFF);
  image.SetLayerIndex(12);
  image.Clear();
  EXPECT_TRUE(image.IsEmpty());
  EXPECT_EQ(image.GetWidth(), 0);
  EXPECT_EQ(image.GetChannels(), 0);
  EXPECT_EQ(image.GetNumUsers(), 2);
  EXPECT_EQ(image.GetMask(), 0xFF);
  EXPECT_EQ(image.GetTagNumber(), 12);
  image.RemoveUser(7);
  image.RemoveUser(8);
  EXPECT_EQ(image.GetNumUsers(), 1);
}

}  // namespace image_object_test
