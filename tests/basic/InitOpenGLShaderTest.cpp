// The init-GL pass on offscreen views.  The context module's selection
// state lives for the whole process, as it does in the program; ctest runs
// every test in a process of its own, so each starts from a fresh module.

#include "twGLContextFactory.h"
#include "twInitOpenGLShader.h"
#include "twShaderDataContext.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The record owns the context that the pass leaves in renderContext, so a context lives as long as
// its view. Clearing initialised is what makes the pass take the record: with it set to 1, Draw
// prints nothing and creates nothing.
struct View : twShaderDataContext {
  View() { initialised = 0; }
  // Also reached with a null context, when the pass has left the record alone.
  ~View() override { twGLDeleteContext(Context()); }
  twGLContext* Context() const { return static_cast<twGLContext*>(renderContext); }
};

// Runs the pass on the view and answers what it printed.
std::string Open(View& view, int mode, int width = 0, int height = 0)
{
  // The mode picks the creator: -3 is the generic one, -2 software, -1 hardware, and 0 or more is
  // taken as a format number.
  view.contextMode = mode;
  view.width = width;
  view.height = height;
  testing::internal::CaptureStdout();
  // Each call uses a new shader object, so whatever carries over from one view to the next, such
  // as the finished scan or a fixed format number, is not held in that object.
  twInitOpenGLShader shader;
  shader.Draw(&view, 0);
  return testing::internal::GetCapturedStdout();
}

int Count(const std::string& text, const std::string& what)
{
  int count = 0;
  // Moving on by one character, not by the length of the match, counts overlapping hits too: "aa"
  // occurs twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// Format numbers start at 1, the list at 0. Number 0 would wrap to the largest size_t, and at()
// then throws instead of reading outside the list.
twGLFormat OffscreenFormat(int index) { return twGLListFormats(nullptr, 0).at(static_cast<size_t>(index - 1)); }

// The two listing lines of a format, as the creators print them.
std::string ListingOf(const twGLFormat& f)
{
  const unsigned flags = twGLFormatFlags(f);
  char text[512];
  // The bits are printed as masked, not as 0 or 1: flags of 0x25 give "25", db(1), dw(4), bmp(0)
  // and ogl(32). HA is the inverse of generic.
  std::snprintf(text, sizeof text,
                "Visual: %d, %x, db(%u) st(0) dw(%u) bmp(%u) gdi(0) ogl(%u) se(0) sc(0) sl(0) ac(0) sd(0)\n"
                "CD%d R%d(%d) G%d(%d) B%d(%d) A%d(%d) Z%d ACC0, ST%d AUX0, HA%d OL0 UL0\n",
                f.index, flags, flags & 1u, flags & 4u, flags & 8u, flags & 32u, f.colorBits, f.redBits, f.redShift,
                f.greenBits, f.greenShift, f.blueBits, f.blueShift, f.alphaBits, f.alphaShift, f.depthBits,
                f.stencilBits, f.generic ? 0 : 1);
  return text;
}

TEST(InitOpenGLShader, OffscreenViewGetsAReadyContext)
{
  View view;
  const std::string printed = Open(view, -3);
  // Fatal, because the rest of the test queries GL state and needs a current context.
  ASSERT_NE(view.Context(), nullptr) << printed;
  EXPECT_TRUE(twGLIsCurrent(view.Context())) << "left current";
  // The view asked for 0 by 0; the pass puts its default size in place of that and writes it back
  // to the record.
  EXPECT_EQ(view.width, 640);
  EXPECT_EQ(view.height, 480);
  EXPECT_EQ(view.redBits, 8);
  EXPECT_EQ(view.greenBits, 8);
  EXPECT_EQ(view.blueBits, 8);
  EXPECT_TRUE(view.capabilityFlag);
  EXPECT_TRUE(twIsRedShift16());
  // Fatal as well: both pointers are called further down.
  ASSERT_NE(view.lockArrays, nullptr);
  ASSERT_NE(view.unlockArrays, nullptr);

  GLint value = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &value);
  EXPECT_EQ(value, GL_LEQUAL);
  GLfloat clearDepth = 0;
  glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
  EXPECT_EQ(clearDepth, 1.0f);
  glGetIntegerv(GL_PACK_ALIGNMENT, &value);
  EXPECT_EQ(value, 1);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
  EXPECT_EQ(value, 1);
  glGetIntegerv(GL_READ_BUFFER, &value);
  EXPECT_EQ(value, GL_BACK);
  for (const GLenum capability : {GL_DEPTH_TEST, GL_LIGHTING, GL_COLOR_LOGIC_OP, GL_MAP2_VERTEX_4, GL_TEXTURE_GEN_T,
                                  GL_STENCIL_TEST, GL_NORMALIZE})
    EXPECT_FALSE(glIsEnabled(capability)) << std::hex << capability;
  // glGetError hands back a recorded error and clears it, so this check covers the pass and the
  // queries above, and the one after the array calls speaks for those calls alone.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the reset sequence is valid on a pbuffer";

  // Both bitmap fonts, and a working lock entry point.
  EXPECT_TRUE(glIsList(1000) && glIsList(1254) && !glIsList(1255));
  // The first font fills 255 lists, 1000 to 1254, and the second 256, 2000 to 2255. Probing one
  // past each end catches a font that runs on too far.
  EXPECT_TRUE(glIsList(2000) && glIsList(2255) && !glIsList(2256));
  const GLfloat vertices[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  glEnableClientState(GL_VERTEX_ARRAY);
  // GL keeps the pointer and makes no copy here, so the array has to outlive the lock. With three
  // packed floats to a vertex, lockArrays(0, 3) covers vertices 0 to 2.
  glVertexPointer(3, GL_FLOAT, 0, vertices);
  view.lockArrays(0, 3);
  view.unlockArrays();
  glDisableClientState(GL_VERTEX_ARRAY);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  EXPECT_EQ(twSwapGLBuffers(nullptr), 1);
  // Releasing the context changes the swap's answer from 1 to 0. The view still owns the context
  // and deletes it at the end of the test.
  twGLMakeCurrent(nullptr);
  EXPECT_EQ(twSwapGLBuffers(nullptr), 0) << "nothing current to present";
}

TEST(InitOpenGLShader, OffscreenViewTakesTheRecordSize)
{
  View view;
  Open(view, -3, 200, 150);
  ASSERT_NE(view.Context(), nullptr);
  EXPECT_EQ(view.width, 200);
  EXPECT_EQ(view.height, 150);
}

TEST(InitOpenGLShader, RecordsThatAskForNothingAreLeftAlone)
{
  View view;
  view.initialised = 1;
  // Lowered beforehand so that a write would show: in a fresh module the pass raises this flag on
  // the view it opens.
  view.capabilityFlag = false;
  EXPECT_EQ(Open(view, -3, 100, 100), "");
  EXPECT_EQ(view.renderContext, nullptr);
  EXPECT_EQ(view.width, 100);
  EXPECT_FALSE(view.capabilityFlag);
  EXPECT_TRUE(twGLIsCurrent(nullptr));

  twInitOpenGLShader shader;
  twShaderData other(5);
  shader.Draw(&other, 0);
  shader.Draw(nullptr, 0);
  EXPECT_TRUE(twGLContextFactory::Module().IsFirstScan()) << "no creator ran";
}

TEST(InitOpenGLShader, GenericModeAnnouncesEveryView)
{
  const twGLFormat chosen = OffscreenFormat(twGLChooseFormat(nullptr, 0, 24));
  // Both views live to the end of the test, so the second context is created while the first still
  // exists.
  View first, second;
  const std::string printed = Open(first, -3);
  ASSERT_NE(first.Context(), nullptr);

  // Searching backwards from position 0 can match only at the very start, which makes this a test
  // for a prefix.
  EXPECT_EQ(printed.rfind("OpenGL Render\nBuild Date  ", 0), 0u) << printed;
  EXPECT_TRUE(Has(printed, "\nVerder name Mesa"));
  EXPECT_TRUE(Has(printed, "\nVersion "));
  EXPECT_TRUE(Has(printed, "\nDriver Name "));
  // One extension a line, GL's first, then the window system's.
  const size_t extensions = printed.find("\nExtensions GL_");
  ASSERT_NE(extensions, std::string::npos);
  const size_t listing = printed.find("\nVisual: ", extensions);
  ASSERT_NE(listing, std::string::npos);
  const std::string names = printed.substr(extensions, listing - extensions);
  EXPECT_TRUE(Has(names, "\nGL_ARB_multitexture\n"));
  EXPECT_TRUE(Has(names, "\nEGL_"));
  // The single space left is the one after "Extensions". Finding the same position from both ends
  // shows that there is no second one.
  EXPECT_EQ(names.find(' '), names.rfind(' ')) << "spaces become line feeds";
  // Only the chosen format is listed, and nothing is printed after it.
  EXPECT_EQ(printed.substr(listing + 1), ListingOf(chosen));
  EXPECT_EQ(twGLGetFormatIndex(first.Context()), chosen.index);

  // Nothing was scanned: the next view announces itself again and gets the
  // driver's choice again.
  EXPECT_TRUE(twGLContextFactory::Module().IsFirstScan());
  const std::string again = Open(second, -3);
  ASSERT_NE(second.Context(), nullptr);
  EXPECT_EQ(Count(again, "Build Date  "), 1);
  EXPECT_EQ(twGLGetFormatIndex(second.Context()), chosen.index);
}

TEST(InitOpenGLShader, SoftwareModeScansOnceAndLaterViewsReuseTheChoice)
{
  const auto formats = twGLListFormats(nullptr, 0);
  View first, second, third;
  const std::string printed = Open(first, -2);
  ASSERT_NE(first.Context(), nullptr) << printed;
  const int chosen = twGLGetFormatIndex(first.Context());
  const twGLFormat& format = formats.at(static_cast<size_t>(chosen - 1));

  EXPECT_EQ(printed.rfind("Software OpenGL Render\nBuild Date  ", 0), 0u);
  // The "Visual select: " line does not add to the count, since the pattern wants the colon right
  // after "Visual".
  EXPECT_EQ(Count(printed, "\nVisual: "), static_cast<int>(formats.size())) << "every format, 1 to N";
  EXPECT_TRUE(Has(printed, ListingOf(formats.front())));
  EXPECT_TRUE(Has(printed, ListingOf(formats.back())));
  const std::string select = "Visual select: " + std::to_string(chosen) + " (Color 24, Z " +
                             std::to_string(format.depthBits) + ")\n";
  EXPECT_TRUE(Has(printed, select)) << printed;
  EXPECT_TRUE(format.generic);
  EXPECT_EQ(format.redBits + format.greenBits + format.blueBits, 24);
  EXPECT_FALSE(twGLContextFactory::Module().IsFirstScan());

  // Later views: no banner, no listing, the same format.
  EXPECT_EQ(Open(second, -2), select);
  EXPECT_EQ(twGLGetFormatIndex(second.Context()), chosen);
  // With the flag down the generic creator refuses and the hardware one
  // applies the choice silently.
  EXPECT_EQ(Open(third, -3), "");
  EXPECT_EQ(twGLGetFormatIndex(third.Context()), chosen);
}

TEST(InitOpenGLShader, HardwareModePrintsTheScanResult)
{
  const auto formats = twGLListFormats(nullptr, 0);
  View view;
  const std::string printed = Open(view, -1);
  ASSERT_NE(view.Context(), nullptr) << printed;
  // Read after the pass has run, because the chosen index and depth are results of its scan.
  const twGLFormatChooser& chooser = twGLContextFactory::Module().Chooser();
  EXPECT_EQ(twGLGetFormatIndex(view.Context()), chooser.ChosenIndex());

  EXPECT_EQ(printed.rfind("Hardware OpenGL Render\nBuild Date  ", 0), 0u);
  EXPECT_EQ(Count(printed, "\nVisual: "), static_cast<int>(formats.size()));
  const std::string total = "Total PixelFormat " + std::to_string(formats.size()) + "\n";
  const std::string select = "PixelFormat select: " + std::to_string(chooser.ChosenIndex()) + " (Color 24, Z " +
                             std::to_string(chooser.ChosenDepthBits()) + ")\n";
  // Joined into one string, so the select line has to follow the total directly.
  EXPECT_TRUE(Has(printed, total + select)) << printed;
}

TEST(InitOpenGLShader, FormatModeFixesTheFirstNumberForEveryView)
{
  // A 5-6-5 format keeps red at bit 11: the BGR report of the next view
  // goes down.
  int shallow = 0;
  // The first match is kept. Numbers start at 1, so 0 can stand for "none found".
  for (const twGLFormat& f : twGLListFormats(nullptr, 0))
    if (f.redBits == 5 && f.depthBits >= 16 && !shallow)
      shallow = f.index;
  ASSERT_NE(shallow, 0);

  View first, second;
  const std::string printed = Open(first, shallow);
  ASSERT_NE(first.Context(), nullptr) << printed;
  const std::string index = std::to_string(shallow);
  EXPECT_EQ(printed.rfind("Special OpenGL Render " + index + "\nBuild Date  ", 0), 0u);
  EXPECT_TRUE(Has(printed, "\nVisual select: " + index + "\n"));
  EXPECT_EQ(twGLGetFormatIndex(first.Context()), shallow);
  EXPECT_EQ(first.redBits, 5);
  EXPECT_EQ(first.greenBits, 6);
  EXPECT_TRUE(first.capabilityFlag) << "reports the creation before this one";
  EXPECT_FALSE(twIsRedShift16());

  // The second view asks for another format and still gets the first one's number, with no new
  // banner.
  EXPECT_EQ(Open(second, twGLChooseFormat(nullptr, 0, 24)), "Visual select: " + index + "\n");
  EXPECT_EQ(twGLGetFormatIndex(second.Context()), shallow);
  // The flag lags one view behind: the first view saw the state of a fresh module, and this one
  // sees the 5-6-5 format that the first view created.
  EXPECT_FALSE(second.capabilityFlag);
}

TEST(InitOpenGLShader, AnUnknownFormatEndsAtTheLastFallback)
{
  // Number 0 names no format: the format creator fails, and the hardware
  // creator, with no fallbacks recorded, asks for 24-bit colour and 16-bit
  // depth.
  View view;
  // Unlike the negative modes, 0 counts as a format number, so it takes the format creator's path
  // and prints that banner before the fallback starts.
  const std::string printed = Open(view, 0);
  ASSERT_NE(view.Context(), nullptr) << printed;
  EXPECT_TRUE(Has(printed, "Special OpenGL Render 0\n"));
  EXPECT_TRUE(Has(printed, "Visual select: 0\n"));
  EXPECT_EQ(twGLGetFormatIndex(view.Context()), twGLChooseFormat(nullptr, 0, 16));
  EXPECT_FALSE(twIsRedShift16()) << "an unknown number describes as zeros";
  EXPECT_EQ(view.blueBits, 8);
}

}  // namespace
