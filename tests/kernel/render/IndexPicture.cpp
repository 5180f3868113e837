/*
 * Copies a view's mesh image for one channel out of the image manager, so that lookups work on the
 * copy. Read returns a picture without values if there is no image or no pixels; otherwise it
 * takes four bytes per pixel, row after row.
 */
#include "IndexPicture.h"

#include "tw2DImageMgr.h"
#include "twImage.h"

#include <cstring>

IndexPicture IndexPicture::Read(tw2DImageMgr* images, int view, int channel)
{
  IndexPicture picture;
  picture.valid = images->HasMeshImage(view, channel);
  twImage* image = images->GetMeshImage(view, channel);
  if (!image || !image->GetPixels())
    return picture;
  picture.width = image->GetWidth();
  picture.height = image->GetHeight();
  picture.mask = static_cast<uint32_t>(image->GetPickMask());
  picture.values.resize(size_t(picture.width) * picture.height);
  std::memcpy(picture.values.data(), image->GetPixels(), picture.values.size() * 4);
  return picture;
}

int32_t IndexPicture::At(const std::array<int, 2>& pixel) const
{
  const auto [x, y] = pixel;
  // Off the picture the answer is -2, distinct from the -1 that Numbers drops; BytesAt turns it
  // into 254, 255, 255, 255.
  if (x < 0 || y < 0 || x >= width || y >= height)
    return -2;
  return values[size_t(y) * width + x];
}

std::array<int, 4> IndexPicture::BytesAt(const std::array<int, 2>& pixel) const
{
  const auto value = static_cast<uint32_t>(At(pixel));
  return {int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF), int(value >> 24)};
}

std::set<int32_t> IndexPicture::Numbers() const
{
  std::set<int32_t> numbers(values.begin(), values.end());
  numbers.erase(-1);
  return numbers;
}
