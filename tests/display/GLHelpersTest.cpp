// The drawing helpers every shader shares, and front-buffer drawing, on an
// offscreen context of the platform layer.

#include "twGLContext.h"
#include "twShaderAdaptor.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>

namespace {

class Helpers : public twShaderAdaptor {
public:
  void Draw(twShaderData*, int) override {}
};

class GLHelpersTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    context_ = twGLCreateContext(nullptr, 0, twGLChooseFormat(nullptr, 0, 24), 64, 64);
    ASSERT_NE(context_, nullptr);
    ASSERT_TRUE(twGLMakeCurrent(context_));
  }
  void TearDown() override { twGLDeleteContext(context_); }

  static std::array<int, 3> Pixel(GLenum buffer, int x, int y)
  {
    unsigned char rgba[4] = {0, 0, 0, 0};
    glReadBuffer(buffer);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
  }

  twGLContext* context_ = nullptr;
};

TEST_F(GLHelpersTest, OverlaysRestoreWhatTheyFound)
{
  Helpers helpers;
  const struct {
    bool lighting, depthTest, colorMaterial, overlayDepthTest;
  } cases[] = {
      {true, true, false, false},  // the scene's depth test comes back on
      {false, false, true, true},  // and stays off when it was off
      {true, true, true, true},
  };
  for (const auto& c : cases) {
    c.lighting ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
    c.depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    c.colorMaterial ? glEnable(GL_COLOR_MATERIAL) : glDisable(GL_COLOR_MATERIAL);
    glDepthMask(GL_TRUE);
    glLineWidth(3.0f);

    helpers.BeginOverlay(c.overlayDepthTest);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, c.overlayDepthTest);
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_FALSE(mask);
    glLineWidth(1.0f);
    helpers.EndOverlay();

    EXPECT_EQ(glIsEnabled(GL_LIGHTING) == GL_TRUE, c.lighting);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, c.depthTest);
    EXPECT_EQ(glIsEnabled(GL_COLOR_MATERIAL) == GL_TRUE, c.colorMaterial);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_TRUE(mask);
    float width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_FLOAT_EQ(width, 3.0f);
  }
}

TEST_F(GLHelpersTest, AWireBoxDrawsItsEdgesOnly)
{
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 64, 0, 64, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor3ub(255, 255, 255);
  twShaderAdaptor::DrawWireBox(twBox3d(twVec3d(10.5, 10.5, -1), twVec3d(50.5, 40.5, 1)));
  glFinish();
  EXPECT_EQ(Pixel(GL_BACK, 30, 10), (std::array<int, 3>{255, 255, 255})) << "bottom edge";
  EXPECT_EQ(Pixel(GL_BACK, 50, 25), (std::array<int, 3>{255, 255, 255})) << "right edge";
  EXPECT_EQ(Pixel(GL_BACK, 30, 25), (std::array<int, 3>{0, 0, 0})) << "inside";
}

// Incremental passes draw straight into the front buffer between glFinish
// calls.  The offscreen surface has a single colour buffer that both names
// reach: what is drawn into the front is read back from either, and a swap
// changes nothing.
TEST_F(GLHelpersTest, FrontBufferDrawingOnTheOffscreenSurface)
{
  glDrawBuffer(GL_FRONT);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glFinish();
  GLint drawBuffer = 0;
  glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
  EXPECT_EQ(drawBuffer, GL_FRONT);
  EXPECT_EQ(Pixel(GL_FRONT, 5, 5), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(Pixel(GL_BACK, 5, 5), (std::array<int, 3>{0, 0, 255}));
  glDrawBuffer(GL_BACK);
  EXPECT_TRUE(twGLSwapBuffers(context_));
  EXPECT_EQ(Pixel(GL_BACK, 5, 5), (std::array<int, 3>{0, 0, 255}));
}

}  // namespace
