// Bitmap-font display lists without a window-system font call: fontconfig
// finds the file for the family, FreeType renders each character to a
// 1-bit bitmap, and one glBitmap per list draws it and moves the raster
// position by the glyph's advance.
//
// glBitmap reads rows bottom-up while FreeType writes them top-down, so
// rows are flipped into a tightly packed buffer.  The pixel-store state is
// pinned while the lists are compiled, because glBitmap copies the bitmap
// into the list through the unpack state in force at that moment.
// Monochrome rendering keeps the pixels identical from run to run.
// Latin-1 characters are their own Unicode code points, which is what
// FreeType's default character map takes.

#include "twGLContext.h"

#include <GL/gl.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string FindFontFile(const char* family, int pixelHeight, int* faceIndex)
{
  std::string path;
  if (!FcInit())
    return path;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  if (!pattern)
    return path;
  FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelHeight);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
      path = reinterpret_cast<const char*>(file);
      if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
        *faceIndex = index;
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return path;
}

// Scalable faces take the pixel height as their em height; bitmap-only
// faces offer fixed strikes, of which the nearest is taken.
bool SetPixelHeight(FT_Face face, int pixelHeight)
{
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight)) == 0)
    return true;
  if (face->num_fixed_sizes <= 0)
    return false;
  int best = 0;
  for (int i = 1; i < face->num_fixed_sizes; ++i) {
    const int distance = std::abs(face->available_sizes[i].height - pixelHeight);
    if (distance < std::abs(face->available_sizes[best].height - pixelHeight))
      best = i;
  }
  return FT_Select_Size(face, best) == 0;
}

// Rows bottom-up, one bit a pixel, most significant bit first, no padding.
std::vector<GLubyte> PackBottomUp(const FT_Bitmap& bitmap)
{
  const unsigned width = bitmap.width, rows = bitmap.rows;
  const unsigned stride = (width + 7) / 8;
  std::vector<GLubyte> packed(static_cast<size_t>(stride) * rows, 0);
  for (unsigned row = 0; row < rows; ++row) {
    const unsigned char* source = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
    GLubyte* target = packed.data() + static_cast<size_t>(rows - 1 - row) * stride;
    for (unsigned x = 0; x < width; ++x) {
      bool on = false;
      if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
        on = (source[x / 8] >> (7 - x % 8)) & 1;
      else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
        on = source[x] >= 128;
      if (on)
        target[x / 8] |= static_cast<GLubyte>(0x80 >> (x % 8));
    }
  }
  return packed;
}

void CompileGlyph(FT_Face face, int character, GLuint list)
{
  glNewList(list, GL_COMPILE);
  // A character the font lacks draws nothing and does not move the
  // raster position: printing the font's missing-glyph box for control
  // characters would put boxes into every label that carries one.
  const FT_UInt glyph = FT_Get_Char_Index(face, static_cast<FT_ULong>(character));
  if (glyph != 0 && FT_Load_Glyph(face, glyph, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO) == 0) {
    const FT_GlyphSlot slot = face->glyph;
    const auto advance = static_cast<GLfloat>((slot->advance.x + 32) >> 6);
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.width > 0 && bitmap.rows > 0 && bitmap.buffer) {
      const std::vector<GLubyte> packed = PackBottomUp(bitmap);
      const auto rows = static_cast<GLsizei>(bitmap.rows);
      glBitmap(static_cast<GLsizei>(bitmap.width), rows, static_cast<GLfloat>(-slot->bitmap_left),
               static_cast<GLfloat>(rows - slot->bitmap_top), advance, 0.0f, packed.data());
    } else {
      glBitmap(0, 0, 0.0f, 0.0f, advance, 0.0f, nullptr);
    }
  }
  glEndList();
}

}  // namespace

bool twGLBuildBitmapFont(const char* family, int pixelHeight, int first, int count, unsigned listBase)
{
  if (!family || pixelHeight <= 0 || count <= 0)
    return false;
  int faceIndex = 0;
  const std::string file = FindFontFile(family, pixelHeight, &faceIndex);
  if (file.empty())
    return false;

  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0)
    return false;
  FT_Face face = nullptr;
  bool built = false;
  if (FT_New_Face(library, file.c_str(), faceIndex, &face) == 0) {
    if (SetPixelHeight(face, pixelHeight)) {
      glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
      glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
      glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
      glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
      glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
      for (int i = 0; i < count; ++i)
        CompileGlyph(face, first + i, listBase + static_cast<unsigned>(i));
      glPopClientAttrib();
      built = true;
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return built;
}
