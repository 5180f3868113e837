/*
 * Puts the input on disk once per extension, because the decoder is chosen by file name, loads it
 * with twImageMagick and checks the pixels and a height grid sampled from them. Run tries the
 * extensions in turn and stops at the first message that is not empty. CheckOne treats a refusal
 * as success, so an empty string means either refused or correct.
 */
#include "ImageFuzzCheck.h"

#include "twImageHeightGrid.h"
#include "twImageImpl.h"
#include "twImageMagick.h"
#include "twStringConv.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace ImageFuzzDetail {

// A scratch folder of this process, made once, reused (every input is
// written under the same names and removed after it is read) and removed
// when the process ends.
class ScratchFolder {
public:
  ScratchFolder()
  {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/twImageFuzzXXXXXX";
    // mkdtemp fills in the X's in place; when it fails, path_ stays empty, which CheckOne reports.
    if (mkdtemp(pattern.data()))
      path_ = pattern;
  }
  ~ScratchFolder()
  {
    if (!path_.empty())
      ::rmdir(path_.c_str());
  }
  const std::string& Path() const { return path_; }

private:
  std::string path_;
};

const std::string& Folder()
{
  static const ScratchFolder folder;
  return folder.Path();
}

std::string CheckOne(std::string_view bytes, const char* extension)
{
  if (Folder().empty())
    return "cannot make the scratch folder";
  const std::string path = Folder() + "/input." + extension;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file)
    return "cannot write the scratch file";
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);

  std::unique_ptr<twImageImpl> image = twImageMagick::LoadImageFile(nullptr, twUtf8ToWide(path).c_str());
  // Removed before any check can return, so the folder is empty again when rmdir runs, which
  // refuses a folder that still holds files.
  std::remove(path.c_str());
  if (!image)
    return {};
  if (image->GetWidth() < 1 || image->GetHeight() < 1 || !image->GetPixels())
    return std::string(extension) + ": a picture without pixels was accepted";
  const unsigned char* pixels = image->GetPixels();
  const size_t count = size_t(image->GetWidth()) * size_t(image->GetHeight());
  // Pixels are four bytes with the alpha last: pixel 2 has its alpha at byte 11.
  for (size_t i = 0; i < count; ++i)
    if (pixels[4 * i + 3] != 255)
      return std::string(extension) + ": a pixel read is not opaque";

  twImageHeightGrid::Grid grid;
  grid.columns = 3;
  grid.rows = 4;
  grid.size = 10.0f;
  grid.height = 2.0f;
  // Keeps the picture's proportions: 200 x 100 pixels give a depth of 10 * 100 / 200 = 5.
  const float depth = grid.size * float(image->GetHeight()) / float(image->GetWidth());
  for (int row = 0; row < grid.rows; ++row)
    for (int column = 0; column < grid.columns; ++column) {
      twVec3f p;
      twVec2f uv;
      twImageHeightGrid::Vertex(*image, grid, column, row, p, uv);
      // Comes before the range test, which a NaN would pass because those comparisons are false
      // for it.
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        return std::string(extension) + ": a height-grid vertex is not finite";
      if (p.x < 0.0f || p.x > grid.size * 1.0001f || p.y < 0.0f || p.y > depth * 1.0001f || p.z < 0.0f ||
          p.z > grid.height * 1.0001f)
        return std::string(extension) + ": a height-grid vertex lies outside the grid";
    }
  return {};
}

}  // namespace ImageFuzzDetail

std::string ImageFuzzCheck::Run(std::string_view bytes)
{
  for (const char* extension : {"png", "tif", "jpg", "tga"}) {
    std::string broken = ImageFuzzDetail::CheckOne(bytes, extension);
    if (!broken.empty())
      return broken;
  }
  return {};
}
