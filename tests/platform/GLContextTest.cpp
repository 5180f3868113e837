/*
 * Tests the twGL context layer on offscreen surfaces, using a null display and window 0 as the
 * target. MakeOffscreen picks a format and creates a context, which the test must then make
 * current before it draws or calls PixelAt. ClearTo and PixelAt act on whichever context is
 * current on the calling thread, and that is the state the tests share with the library. Most
 * checks therefore clear or draw known colours and compare the bytes read back, while others
 * follow which context is current through creation, resizing, failure and deletion.
 */
#include "GLContextPtr.h"
#include "twGLContext.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Format 0 means that none was found; it becomes an empty pointer here, which callers test before
// use.
ContextPtr MakeOffscreen(int width, int height)
{
  const int format = twGLChooseFormat(nullptr, 0, 24);
  return ContextPtr(format ? twGLCreateContext(nullptr, 0, format, width, height) : nullptr);
}

// Reads one pixel of the current context's read buffer, with y counted from the bottom row as
// OpenGL does.
std::array<uint8_t, 4> PixelAt(int x, int y)
{
  std::array<uint8_t, 4> rgba{};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

// Alpha is fixed at 1, so a pixel read back after a clear has 255 as its last byte.
void ClearTo(float r, float g, float b)
{
  glClearColor(r, g, b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

using Rgba = std::array<uint8_t, 4>;

TEST(GLFormats, OffscreenFormatsArePbufferFormatsAndTheChoiceIsExact8Bit)
{
  const auto formats = twGLListFormats(nullptr, 0);
  ASSERT_FALSE(formats.empty()) << "the surfaceless platform needs no X server";
  for (size_t i = 0; i < formats.size(); ++i) {
    const twGLFormat& f = formats[i];
    SCOPED_TRACE(f.index);
    // Format indices start at 1, which leaves 0 free to mean no format. That is why a chosen index
    // is reduced by one before it is used on the vector below.
    EXPECT_EQ(f.index, static_cast<int>(i) + 1);
    EXPECT_TRUE(f.supportOpenGL && f.rgba && f.drawToBitmap);
    EXPECT_FALSE(f.drawToWindow || f.doubleBuffer);
    EXPECT_EQ(f.colorBits, f.redBits + f.greenBits + f.blueBits + f.alphaBits);
    // ARGB order from blue up.
    EXPECT_EQ(f.blueShift, 0);
    EXPECT_EQ(f.greenShift, f.blueBits);
    // With 8 bits in each channel the shifts come out as blue 0, green 8 and red 8 + 8 = 16.
    EXPECT_EQ(f.redShift, f.blueBits + f.greenBits);
  }

  const int chosen = twGLChooseFormat(nullptr, 0, 24);
  ASSERT_GE(chosen, 1);
  const twGLFormat& f = formats[static_cast<size_t>(chosen - 1)];
  EXPECT_EQ(f.redBits, 8);
  EXPECT_EQ(f.greenBits, 8);
  EXPECT_EQ(f.blueBits, 8);
  EXPECT_EQ(f.alphaBits, 8) << "the offscreen target offers alpha";
  EXPECT_EQ(f.depthBits, 24);
  EXPECT_EQ(f.redShift, 16);

  const twGLFormat& shallow = formats[static_cast<size_t>(twGLChooseFormat(nullptr, 0, 16) - 1)];
  EXPECT_EQ(shallow.depthBits, 16);
  EXPECT_EQ(shallow.redBits, 8);
}

TEST(GLFormats, AHalfGivenTargetHasNoFormats)
{
  // The pointer only has to be non-null: a display without a window, like a window without a
  // display, is refused.
  int notADisplay = 0;
  EXPECT_TRUE(twGLListFormats(&notADisplay, 0).empty());
  EXPECT_TRUE(twGLListFormats(nullptr, 42).empty());
  EXPECT_EQ(twGLChooseFormat(nullptr, 42, 24), 0);

  // Failed creation is reported on standard output, so the output is captured around both calls.
  // Only the message for format 0 is checked.
  testing::internal::CaptureStdout();
  EXPECT_EQ(twGLCreateContext(nullptr, 42, 1, 0, 0), nullptr);
  EXPECT_EQ(twGLCreateContext(nullptr, 0, 0, 0, 0), nullptr);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("no format 0"), std::string::npos) << printed;
}

TEST(GLContext, OffscreenContextClearsAndReadsBackExactBytes)
{
  ContextPtr context = MakeOffscreen(64, 32);
  ASSERT_TRUE(context);
  EXPECT_TRUE(twGLIsOffscreen(context.get()));
  EXPECT_EQ(twGLGetFormatIndex(context.get()), twGLChooseFormat(nullptr, 0, 24));
  EXPECT_TRUE(twGLIsCurrent(nullptr)) << "creation does not make current";

  ASSERT_TRUE(twGLMakeCurrent(context.get()));
  EXPECT_TRUE(twGLIsCurrent(context.get()));
  // OpenGL sets the viewport to the surface size when a context is first made current, so this
  // reads the size the pbuffer really got.
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 64);
  EXPECT_EQ(viewport[3], 32);

  ClearTo(1.0f, 0.5f, 0.0f);
  // 0.5 * 255 is 127.5, which is stored as 128.
  EXPECT_EQ(PixelAt(0, 0), (Rgba{255, 128, 0, 255}));
  // The last column and row of the 64 by 32 surface, to show that the clear covered all of it.
  EXPECT_EQ(PixelAt(63, 31), (Rgba{255, 128, 0, 255}));
  EXPECT_TRUE(twGLSwapBuffers(context.get())) << "nothing to present offscreen";
  EXPECT_TRUE(twGLSwapBuffers(nullptr)) << "the current pbuffer";
  EXPECT_EQ(PixelAt(0, 0), (Rgba{255, 128, 0, 255})) << "a swap leaves the pbuffer alone";

  ASSERT_TRUE(twGLMakeCurrent(nullptr));
  EXPECT_TRUE(twGLIsCurrent(nullptr));
  EXPECT_FALSE(twGLSwapBuffers(nullptr)) << "nothing current";
  EXPECT_TRUE(twGLMakeCurrent(nullptr)) << "releasing twice is harmless";
}

TEST(GLContext, NonPositiveSizeGives640By480)
{
  // Only the width is out of range, yet the height of 100 is not kept either: the default replaces
  // both.
  ContextPtr context = MakeOffscreen(0, 100);
  ASSERT_TRUE(context);
  ASSERT_TRUE(twGLMakeCurrent(context.get()));
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 640);
  EXPECT_EQ(viewport[3], 480);
}

TEST(GLContext, DeletingTheCurrentContextLeavesNoneCurrent)
{
  ContextPtr other = MakeOffscreen(8, 8);
  // Ownership is released because the test deletes this context by hand; a ContextPtr would delete
  // it a second time.
  twGLContext* context = MakeOffscreen(16, 16).release();
  ASSERT_TRUE(other && context);
  ASSERT_TRUE(twGLMakeCurrent(context));
  twGLDeleteContext(context);
  EXPECT_TRUE(twGLIsCurrent(nullptr));
  EXPECT_EQ(glGetString(GL_VERSION), nullptr) << "GL calls must have no context to reach";

  // Deleting a context that is not current leaves the current one alone.
  ASSERT_TRUE(twGLMakeCurrent(other.get()));
  // The temporary context gives up ownership in the same expression, so this call is its only
  // deletion.
  twGLDeleteContext(MakeOffscreen(8, 8).release());
  EXPECT_TRUE(twGLIsCurrent(other.get()));
  twGLDeleteContext(nullptr);
}

TEST(GLContext, ResizeGivesANewPbufferAndKeepsTheContextCurrent)
{
  ContextPtr context = MakeOffscreen(32, 32);
  ASSERT_TRUE(context);
  ASSERT_TRUE(twGLMakeCurrent(context.get()));
  GLuint list = glGenLists(1);  // a GL object must survive the new surface
  glNewList(list, GL_COMPILE);
  glEndList();

  ASSERT_TRUE(twGLResizeOffscreen(context.get(), 300, 200));
  EXPECT_TRUE(twGLIsCurrent(context.get()));
  EXPECT_TRUE(glIsList(list));
  // A resize does not go through a first make-current, so the test sets the viewport itself. The
  // clear does not depend on it, as glClear ignores the viewport.
  glViewport(0, 0, 300, 200);
  ClearTo(0.0f, 1.0f, 0.0f);
  // Pixel (299, 199) lies outside the old 32 by 32 surface, so green here can only come from the
  // new one.
  EXPECT_EQ(PixelAt(299, 199), (Rgba{0, 255, 0, 255})) << "the far corner of the new size";

  // Not current: resized, still not current; the new size is there when it
  // is made current again.
  ASSERT_TRUE(twGLMakeCurrent(nullptr));
  ASSERT_TRUE(twGLResizeOffscreen(context.get(), 20, 10));
  EXPECT_TRUE(twGLIsCurrent(nullptr));
  ASSERT_TRUE(twGLMakeCurrent(context.get()));
  glViewport(0, 0, 20, 10);
  ClearTo(0.0f, 0.0f, 1.0f);
  EXPECT_EQ(PixelAt(19, 9), (Rgba{0, 0, 255, 255}));

  // A size of zero is refused here, whereas creation replaces it with a default.
  EXPECT_FALSE(twGLResizeOffscreen(context.get(), 0, 10));
  EXPECT_FALSE(twGLResizeOffscreen(nullptr, 10, 10));
}

TEST(GLContext, MakeCurrentFailureIsPrintedWithTheEGLError)
{
  ContextPtr context = MakeOffscreen(8, 8);
  ASSERT_TRUE(context);
  ASSERT_TRUE(twGLMakeCurrent(context.get()));
  // A context current on one thread cannot be made current on another.
  bool made = true;
  testing::internal::CaptureStdout();
  // The result starts as true, so a false afterwards was written by the thread. Joining before the
  // capture ends makes sure that its output is included.
  std::thread([&] { made = twGLMakeCurrent(context.get()); }).join();
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(made);
  // The whole output is compared, so the message must appear once and with nothing around it.
  // 12290 is 0x3002 in hexadecimal.
  EXPECT_EQ(printed, "wglMakeCurrent failed 12290\n") << "EGL_BAD_ACCESS";
  // The failed attempt on the other thread must not take the context away from this one.
  EXPECT_TRUE(twGLIsCurrent(context.get()));
}

TEST(GLContext, ProcAddressAndWindowSystemExtensions)
{
  ContextPtr context = MakeOffscreen(8, 8);
  ASSERT_TRUE(context);
  ASSERT_TRUE(twGLMakeCurrent(context.get()));
  EXPECT_NE(twGLGetProcAddress("glLockArraysEXT"), nullptr);
  // An EGL function is found through the same lookup as the OpenGL one above.
  EXPECT_NE(twGLGetProcAddress("eglGetDisplayDriverName"), nullptr);
  EXPECT_EQ(twGLGetProcAddress(""), nullptr);
  EXPECT_EQ(twGLGetProcAddress(nullptr), nullptr);

  const std::string extensions = twGLGetWindowSystemExtensions(context.get());
  EXPECT_NE(extensions.find("EGL_KHR_create_context"), std::string::npos) << extensions;
  EXPECT_TRUE(twGLGetWindowSystemExtensions(nullptr).empty());
}

TEST(GLContext, CompatibilityProfileAndIdenticalPixelsAcrossContexts)
{
  // Immediate mode must work, and two contexts drawing the same scene must
  // read back the same bytes: the rasteriser has no state of its own.
  auto render = [] {
    // The context lives only for one call of the lambda, so the second rendering starts from a new
    // context and shares nothing with the first through it.
    ContextPtr context = MakeOffscreen(48, 40);
    EXPECT_TRUE(context && twGLMakeCurrent(context.get()));
    ClearTo(0.1f, 0.2f, 0.3f);
    glBegin(GL_TRIANGLES);
    glColor3f(1.0f, 0.0f, 0.0f), glVertex2f(-0.9f, -0.8f);
    glColor3f(0.0f, 1.0f, 0.0f), glVertex2f(0.7f, -0.6f);
    glColor3f(0.0f, 0.0f, 1.0f), glVertex2f(-0.2f, 0.9f);
    glEnd();
    std::vector<uint8_t> pixels(48 * 40 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 48, 40, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return pixels;
  };
  const auto first = render();
  const auto second = render();
  EXPECT_EQ(first, second);
  // Compares the red bytes of two pixels: the corner (0, 0), which is background, and (20, 20),
  // which lies inside the triangle. The latter starts at byte (20 * 48 + 20) * 4 = 3920.
  EXPECT_NE(first[0 * 4 + 0], first[(20 * 48 + 20) * 4 + 0]) << "the triangle was drawn";
}

TEST(GLContext, FrontBufferAndXorDrawingReadBackOffscreen)
{
  ContextPtr context = MakeOffscreen(16, 16);
  ASSERT_TRUE(context);
  ASSERT_TRUE(twGLMakeCurrent(context.get()));
  ClearTo(1.0f, 0.0f, 0.0f);

  // A pbuffer has one colour buffer: front and back name the same pixels.
  glDrawBuffer(GL_FRONT);
  glColor3f(0.0f, 0.0f, 1.0f);
  // With the default identity matrices, -1 to 0 covers pixels 0 to 7 on each axis of the 16-pixel
  // surface. So (2, 2) turns blue and (12, 12) stays red.
  glRectf(-1.0f, -1.0f, 0.0f, 0.0f);  // the lower-left quarter
  glFinish();
  glReadBuffer(GL_FRONT);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(PixelAt(2, 2), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(PixelAt(12, 12), (Rgba{255, 0, 0, 255}));
  glReadBuffer(GL_BACK);
  EXPECT_EQ(PixelAt(2, 2), (Rgba{0, 0, 255, 255}));

  // XOR twice restores what was there.
  glEnable(GL_COLOR_LOGIC_OP);
  glLogicOp(GL_XOR);
  // glColor3f sets alpha to 1, so the XOR mask is 255 in all four bytes. Red (255, 0, 0, 255)
  // becomes (0, 255, 255, 0), alpha included.
  glColor3f(1.0f, 1.0f, 1.0f);
  glRectf(-1.0f, -1.0f, 1.0f, 1.0f);
  EXPECT_EQ(PixelAt(12, 12), (Rgba{0, 255, 255, 0}));
  glRectf(-1.0f, -1.0f, 1.0f, 1.0f);
  glDisable(GL_COLOR_LOGIC_OP);
  EXPECT_EQ(PixelAt(12, 12), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(PixelAt(2, 2), (Rgba{0, 0, 255, 255}));
}

}  // namespace
