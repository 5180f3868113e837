/*
 * Copies pixels from OpenGL into an unpadded RGB array and answers questions about it: colour
 * counts, masks, differences, a PPM dump. Both static readers go through ReadBuffer and need a
 * current context. The rectangle queries fetch through At, so positions off the picture yield {-1,
 * -1, -1}, which no stored byte triple equals.
 */
#include "Picture.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

Picture ReadBuffer(int width, int height)
{
  Picture picture{width, height, std::vector<uint8_t>(size_t(width) * height * 3, 0)};
  // Rows must come without padding: at the default alignment of 4, a width of 3 would take 12
  // bytes a row instead of 9 and overrun the array.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, picture.rgb.data());
  return picture;
}

}  // namespace

Picture Picture::Read(int width, int height) { return ReadBuffer(width, height); }

Picture Picture::ReadShown(int width, int height)
{
  glReadBuffer(GL_FRONT);
  Picture picture = ReadBuffer(width, height);
  // Selects the back buffer again, so that a later Read gets the drawn frame rather than the
  // front.
  glReadBuffer(GL_BACK);
  return picture;
}

Pixel Picture::At(int x, int y) const
{
  if (!Inside(x, y))
    return {-1, -1, -1};
  const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
  return {p[0], p[1], p[2]};
}

int Picture::Count(const Pixel& colour) const
{
  int count = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    count += rgb[i] == colour[0] && rgb[i + 1] == colour[1] && rgb[i + 2] == colour[2];
  return count;
}

int Picture::Count(const Pixel& colour, int x0, int y0, int x1, int y1) const
{
  int count = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      count += At(x, y) == colour;
  return count;
}

bool Picture::Near(const Pixel& colour, double x, double y) const
{
  // floor rather than a plain cast, which would turn -0.5 into pixel 0 instead of -1.
  const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
  return Count(colour, cx - 1, cy - 1, cx + 1, cy + 1) > 0;
}

std::vector<bool> Picture::Mask(const Pixel& colour, int x0, int y0, int x1, int y1) const
{
  std::vector<bool> mask;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      mask.push_back(At(x, y) == colour);
  return mask;
}

int Picture::Differences(const Picture& other) const
{
  if (other.rgb.size() != rgb.size())
    return width * height;
  int count = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    count += std::memcmp(&rgb[i], &other.rgb[i], 3) != 0;
  return count;
}

bool Picture::WritePPM(const std::string& path) const
{
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file)
    return false;
  std::fprintf(file, "P6\n%d %d\n255\n", width, height);
  // Rows are stored bottom first, so the loop counts down.
  for (int y = height - 1; y >= 0; --y)
    std::fwrite(&rgb[size_t(y) * width * 3], 1, size_t(width) * 3, file);
  return std::fclose(file) == 0;
}

void Picture::Keep(const std::string& name) const
{
  if (const char* folder = std::getenv("TW_RENDER_TEST_PICTURES"))
    WritePPM(std::string(folder) + "/" + name + ".ppm");
}
