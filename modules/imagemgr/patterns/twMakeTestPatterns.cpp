// Writes the image module's two built-in test patterns into a folder:
// TestPatternNumber.tif (the numbers 0-63 on cells of a colour wheel) and
// TestPatternAZ.tif (the letters A-Z).  Both read upright, numbers and
// letters in reading order from the top left, so a flipped or turned
// texture shows at once.  Run at build time; the glyphs are a 5 x 7 font of
// this file.
//
// Usage: twMakeTestPatterns <folder>

#include <magick/MagickCore.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace twMakeTestPatternsDetail {

// Side of both square patterns in pixels; Grid divides it into cells.
constexpr int kSize = 512;

// Rows top to bottom, '#' set.
struct Glyph {
  char c;
  // Each string needs five characters, because Text reads columns 0 to 4 without checking the
  // length.
  const char* rows[7];
};

// Text finds a glyph by its character, so the order of the entries is free. Digits and capitals
// are all the labels use.
const Glyph kGlyphs[] = {
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
};

// An RGBA picture, four bytes a pixel, rows from the top without padding. Write hands the bytes
// over in just this layout.
struct Canvas {
  // Every byte starts at 255, which makes the canvas opaque white; whatever Grid leaves unpainted
  // stays so.
  std::vector<unsigned char> rgba = std::vector<unsigned char>(size_t(kSize) * kSize * 4, 255);

  void Set(int x, int y, const unsigned char c[3])
  {
    // Pixels outside the canvas are dropped here, so Rect and Text need no clipping of their own.
    if (x < 0 || y < 0 || x >= kSize || y >= kSize)
      return;
    unsigned char* p = &rgba[(size_t(y) * kSize + size_t(x)) * 4];
    p[0] = c[0];
    p[1] = c[1];
    p[2] = c[2];
    p[3] = 255;
  }
  void Rect(int x0, int y0, int w, int h, const unsigned char c[3])
  {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x)
        Set(x, y, c);
  }
  // Top-left corner of the glyph, `scale` pixels per font dot.
  void Text(const std::string& text, int x0, int y0, int scale, const unsigned char c[3])
  {
    for (char ch : text) {
      for (const Glyph& g : kGlyphs)
        if (g.c == ch)
          for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
              if (g.rows[row][col] == '#')
                Rect(x0 + col * scale, y0 + row * scale, scale, scale, c);
      // Five dots of glyph and one of gap. The step is taken for a character without a glyph too,
      // which leaves a blank.
      x0 += 6 * scale;
    }
  }
};

// A hue of the colour wheel at fraction f, full saturation and value.
void Hue(double f, unsigned char out[3])
{
  // The remainder wraps f = 1 back to red. f must not be negative, since fmod keeps the sign and
  // the channels would leave 0..1.
  const double h = std::fmod(f, 1.0) * 6.0;
  // The sector picks which channel is full and which one rises or falls by t. For f = 0.25, h is
  // 1.5, so sector 1 with t = 0.5 gives red 127, green 255, blue 0.
  const int sector = static_cast<int>(h);
  const double t = h - sector;
  double r = 0, g = 0, b = 0;
  switch (sector) {
  case 0: r = 1, g = t; break;
  case 1: r = 1 - t, g = 1; break;
  case 2: g = 1, b = t; break;
  case 3: g = 1 - t, b = 1; break;
  case 4: r = t, b = 1; break;
  default: r = 1, b = 1 - t; break;
  }
  out[0] = static_cast<unsigned char>(r * 255.0);
  out[1] = static_cast<unsigned char>(g * 255.0);
  out[2] = static_cast<unsigned char>(b * 255.0);
}

// Cells of a grid, each a hue with its label centred on it.
Canvas Grid(int columns, int rows, const std::vector<std::string>& labels, int scale)
{
  Canvas canvas;
  const unsigned char black[3] = {0, 0, 0};
  // Integer division leaves a remainder unpainted: six columns are 85 pixels wide and cover 510,
  // so two white columns remain at the right edge. Five rows of 102 leave two white rows at the
  // bottom.
  const int cw = kSize / columns, ch = kSize / rows;
  for (size_t i = 0; i < labels.size(); ++i) {
    // Labels fill the grid in reading order: with six columns, index 7 lands in column 1 of row 1.
    // Cells past the last label stay white, as do the last four of the 30 in the letter pattern.
    const int cx = static_cast<int>(i) % columns, cy = static_cast<int>(i) / columns;
    unsigned char colour[3];
    // The fraction stops short of 1, so the last cell does not repeat the red of the first.
    Hue(static_cast<double>(i) / static_cast<double>(labels.size()), colour);
    // Light cells so that the black labels read on every hue.
    for (unsigned char& v : colour)
      v = static_cast<unsigned char>(128 + v / 2);
    // The inset of one pixel on each side leaves a white line two pixels wide between neighbouring
    // cells.
    canvas.Rect(cx * cw + 1, cy * ch + 1, cw - 2, ch - 2, colour);
    // The last character's gap is taken off, or the label would sit left of centre. "10" at scale
    // 4 is 48 - 4 = 44 pixels wide, which leaves 10 on each side of a 64-pixel cell.
    const int textWidth = static_cast<int>(labels[i].size()) * 6 * scale - scale;
    canvas.Text(labels[i], cx * cw + (cw - textWidth) / 2, cy * ch + (ch - 7 * scale) / 2, scale, black);
  }
  return canvas;
}

// True only when the image was built and written. The exception record is freed on both paths, the
// image and its info only where they exist.
bool Write(const Canvas& canvas, const std::string& path)
{
  ExceptionInfo* exception = AcquireExceptionInfo();
  Image* image = ConstituteImage(kSize, kSize, "RGBA", CharPixel, canvas.rgba.data(), exception);
  bool written = false;
  if (image) {
    ImageInfo* info = AcquireImageInfo();
    // The "tiff:" prefix sets the format explicitly, so it does not depend on the extension of the
    // path.
    std::snprintf(image->filename, sizeof(image->filename), "tiff:%s", path.c_str());
    std::snprintf(info->filename, sizeof(info->filename), "tiff:%s", path.c_str());
    written = WriteImage(info, image) == MagickTrue;
    DestroyImageInfo(info);
    DestroyImage(image);
  }
  DestroyExceptionInfo(exception);
  return written;
}

}  // namespace twMakeTestPatternsDetail

int main(int argc, char** argv)
{
  using namespace twMakeTestPatternsDetail;
  // Exit code 2 stands for wrong usage, 1 for a failed write and 0 for both patterns written.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  // Has to run before any other MagickCore call. MagickFalse keeps the library from installing its
  // own signal handlers.
  MagickCoreGenesis(argv[0], MagickFalse);
  std::vector<std::string> numbers, letters;
  for (int i = 0; i < 64; ++i)
    numbers.push_back(std::to_string(i));
  for (char c = 'A'; c <= 'Z'; ++c)
    letters.push_back(std::string(1, c));
  const std::string folder = argv[1];
  // The second pattern is not tried when the first fails. The scales fit the cells: a letter at
  // scale 8 takes 40 x 56 pixels of 85 x 102.
  const bool ok = Write(Grid(8, 8, numbers, 4), folder + "/TestPatternNumber.tif") &&
                  Write(Grid(6, 5, letters, 8), folder + "/TestPatternAZ.tif");
  // Reached after a failed write as well; by then Write has destroyed its images, so nothing of
  // the library is still in use.
  MagickCoreTerminus();
  if (!ok)
    std::fprintf(stderr, "twMakeTestPatterns: could not write the patterns\n");
  return ok ? 0 : 1;
}
