#include "GLContextPtr.h"
#include "twGLContext.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 64, kHeight = 48;
constexpr int kPenX = 20, kPenY = 16;

// A current offscreen context with a pixel-exact 2-D projection.
class GLBitmapFont : public testing::Test {
protected:
  void SetUp() override
  {
    context_.reset(twGLCreateContext(nullptr, 0, twGLChooseFormat(nullptr, 0, 24), kWidth, kHeight));
    ASSERT_TRUE(context_ && twGLMakeCurrent(context_.get()));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }

  // Lit pixels (white on black) after drawing `text` at the pen position.
  std::vector<bool> Draw(const char* text, unsigned base)
  {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    glRasterPos2i(kPenX, kPenY);
    glListBase(base);
    glCallLists(static_cast<GLsizei>(std::char_traits<char>::length(text)), GL_UNSIGNED_BYTE, text);
    std::vector<uint8_t> red(kWidth * kHeight);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RED, GL_UNSIGNED_BYTE, red.data());
    std::vector<bool> lit(red.size());
    for (size_t i = 0; i < red.size(); ++i)
      lit[i] = red[i] > 127;
    return lit;
  }

  static int RowCount(const std::vector<bool>& lit, int y)
  {
    int count = 0;
    for (int x = 0; x < kWidth; ++x)
      count += lit[static_cast<size_t>(y * kWidth + x)];
    return count;
  }

  std::unique_ptr<twGLContext, ContextDeleter> context_;
};

TEST_F(GLBitmapFont, BuildsOneListPerCharacterAtBothBases)
{
  ASSERT_TRUE(twGLBuildBitmapFont("sans-serif:bold", 13, 0, 255, 1000));
  ASSERT_TRUE(twGLBuildBitmapFont("Arial", 12, 0, 256, 2000));
  for (GLuint list = 1000; list <= 1254; ++list)
    ASSERT_TRUE(glIsList(list)) << list;
  for (GLuint list = 2000; list <= 2255; ++list)
    ASSERT_TRUE(glIsList(list)) << list;
  EXPECT_FALSE(glIsList(999));
  EXPECT_FALSE(glIsList(1255));
  EXPECT_FALSE(glIsList(2256));

  EXPECT_FALSE(twGLBuildBitmapFont(nullptr, 12, 0, 4, 3000));
  EXPECT_FALSE(twGLBuildBitmapFont("Arial", 0, 0, 4, 3000));
  EXPECT_FALSE(glIsList(3000)) << "no list is made when the font cannot be built";
}

TEST_F(GLBitmapFont, GlyphsStandUprightOnTheBaselineAndAdvance)
{
  ASSERT_TRUE(twGLBuildBitmapFont("Arial", 12, 0, 256, 2000));

  // 'T' sits on the baseline with its bar on top: the widest row is the
  // highest lit one and the lowest lit row is the pen's.
  const auto tee = Draw("T", 2000);
  int top = -1, bottom = -1, widest = -1, widestCount = 0;
  for (int y = 0; y < kHeight; ++y) {
    const int count = RowCount(tee, y);
    if (!count)
      continue;
    bottom = bottom < 0 ? y : bottom;
    top = y;
    if (count > widestCount)
      widest = y, widestCount = count;
  }
  ASSERT_GE(top, 0) << "the glyph drew nothing";
  EXPECT_EQ(bottom, kPenY);
  EXPECT_EQ(widest, top) << "rows must be flipped for glBitmap";
  EXPECT_GE(top - bottom, 6);

  // 'p' reaches below the baseline.
  const auto pee = Draw("p", 2000);
  bool below = false;
  for (int y = 0; y < kPenY; ++y)
    below = below || RowCount(pee, y) > 0;
  EXPECT_TRUE(below);

  // A space draws nothing but moves the raster position; a character the
  // font lacks does neither.
  const auto space = Draw(" ", 2000);
  int litCount = 0;
  for (const bool on : space)
    litCount += on;
  EXPECT_EQ(litCount, 0);
  GLfloat position[4] = {};
  glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
  EXPECT_GT(position[0], kPenX);
  const char control[] = {'\x01', '\0'};
  Draw(control, 2000);
  glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
  EXPECT_EQ(position[0], kPenX);

  // Drawing is the same every time.
  EXPECT_EQ(Draw("Ag", 2000), Draw("Ag", 2000));
}

}  // namespace
