/*
 * Looks up images through the application's database and copies their pixels between the image
 * buffer and a vector. A task gets its image from ImageOf, reads a vector, works on that and hands
 * it back. The read and write helpers use the pixel pointer unchecked, because ImageOf has already
 * refused images without pixels.
 */
#include "twImageTask.h"

#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twImage.h"

#include <cstring>

tw2DImageMgr* twImageTask::Images()
{
  twApp* app = GetApp();
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  return database ? database->Get2DImageMgr() : nullptr;
}

twImage* twImageTask::ImageOf(int imageId)
{
  tw2DImageMgr* images = Images();
  if (!images || imageId < 0 || !images->HasImage(imageId))
    return nullptr;
  twImage* image = images->GetImage(imageId);
  if (!image || image->GetWidth() < 1 || image->GetHeight() < 1 || !image->GetPixels())
    return nullptr;
  return image;
}

std::vector<float> twImageTask::ReadFloats(twImage& image)
{
  if (!image.IsFloatMode() || image.GetChannels() != 4)
    return {};
  // Both factors are widened before the product, so a large image cannot overflow int.
  std::vector<float> values(size_t(image.GetWidth()) * size_t(image.GetHeight()));
  std::memcpy(values.data(), image.GetPixels(), values.size() * sizeof(float));
  return values;
}

void twImageTask::WriteFloats(twImage& image, const std::vector<float>& values)
{
  // A vector of another size would run past the buffer or fill only part of it, so such a call
  // changes nothing.
  if (values.size() != size_t(image.GetWidth()) * size_t(image.GetHeight()) || image.GetChannels() != 4)
    return;
  std::memcpy(image.GetPixels(), values.data(), values.size() * sizeof(float));
  image.ReleaseTextures(-1);
}

std::vector<uint32_t> twImageTask::ReadColours(twImage& image)
{
  const int width = image.GetWidth();
  const int height = image.GetHeight();
  std::vector<uint32_t> words(size_t(width) * size_t(height));
  if (image.GetChannels() == 4) {
    // On a little-endian machine the bytes R, G, B, A copied as they lie put R in the low byte.
    std::memcpy(words.data(), image.GetPixels(), words.size() * sizeof(uint32_t));
    return words;
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.GetPixelRGBA(&words[size_t(y) * size_t(width) + size_t(x)], x, y, false);
  return words;
}

void twImageTask::WriteColours(twImage& image, const std::vector<uint32_t>& words)
{
  if (words.size() != size_t(image.GetWidth()) * size_t(image.GetHeight()) || image.GetChannels() != 4)
    return;
  std::memcpy(image.GetPixels(), words.data(), words.size() * sizeof(uint32_t));
  image.ReleaseTextures(-1);
}

bool twImageTask::SameSize(twImage& a, twImage& b)
{
  return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight();
}
