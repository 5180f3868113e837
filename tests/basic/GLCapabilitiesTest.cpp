/*
 * Checks the whole-word search in extension lists, the cached extension string behind
 * twHasGLExtension, and the probe that fills a twGLCapabilities record. The search works on
 * literal strings, while the cache and the successful probe need a real offscreen context, so
 * driver limits are held to lower bounds instead of exact values. The cached string outlives its
 * context and g_steps outlives a test, so order matters: a null name drops the string, and g_steps
 * is cleared before the steps are compared.
 */
#include "OffscreenContext.h"
#include "twGLCapabilities.h"
#include "twGLContext.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(GLExtensions, WholeWordSearch)
{
  const char* list = "GL_ARB_multitexture_extra GL_EXT_fog_coord GL_NV_fence";
  struct Case {
    const char* why;
    const char* name;
    bool found;
  };
  // A plain substring search would report EXT_fog_coord inside GL_EXT_fog_coord, and would find an
  // empty name everywhere. A match must therefore be bounded on both sides by a space or an end of
  // the list.
  const Case cases[] = {
      {"in the middle", "GL_EXT_fog_coord", true},
      {"at the start", "GL_ARB_multitexture_extra", true},
      {"at the end", "GL_NV_fence", true},
      {"only the start of a longer name", "GL_ARB_multitexture", false},
      {"only the end of a longer name", "EXT_fog_coord", false},
      {"cut short", "GL_NV_fenc", false},
      {"empty", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(twExtensionListHas(list, c.name), c.found) << c.why;
  EXPECT_FALSE(twExtensionListHas(nullptr, "GL_NV_fence"));
  // A later whole-word occurrence is found after a partial one.
  EXPECT_TRUE(twExtensionListHas("GL_A_long GL_A", "GL_A"));
}

TEST(GLExtensions, CurrentContextStringIsCachedUntilReset)
{
  EXPECT_EQ(twHasGLExtension("GL_ARB_multitexture"), 0) << "no context: nothing to search";
  // A null name is the reset request, not a query, and answers 1 even when nothing is cached.
  EXPECT_EQ(twHasGLExtension(nullptr), 1);
  EXPECT_EQ(twHasGLExtension(""), 0);
  EXPECT_EQ(twHasGLExtension("GL_ARB_multitexture GL_EXT_fog_coord"), 0);

  ContextPtr context = MakeCurrentOffscreen();
  ASSERT_TRUE(context);
  EXPECT_EQ(twHasGLExtension("GL_ARB_multitexture"), 1);
  EXPECT_EQ(twHasGLExtension("GL_ARB_multi"), 0);
  EXPECT_EQ(twHasGLExtension("GL_TW_no_such_extension"), 0);

  // The string read from the context outlives it until a reset.
  context.reset();
  EXPECT_EQ(twHasGLExtension("GL_ARB_multitexture"), 1);
  EXPECT_EQ(twHasGLExtension(nullptr), 1);
  EXPECT_EQ(twHasGLExtension("GL_ARB_multitexture"), 0);
}

// Global because the progress callbacks are lambdas without captures, which can reach only
// variables of static storage.
std::vector<int> g_steps;

TEST(GLProbe, RefusesAnUntaggedRecord)
{
  EXPECT_EQ(twProbeGLCapabilities(nullptr, nullptr, 0), 0);
  auto caps = std::make_unique<twGLCapabilities>();
  caps->progress = [](int step) { g_steps.push_back(step); };
  // A tag off by one must be refused before the first progress step and before the vendor text is
  // written.
  caps->tag = twGLCapabilitiesTag + 1;
  EXPECT_EQ(twProbeGLCapabilities(caps.get(), nullptr, 0), 0);
  EXPECT_TRUE(g_steps.empty());
  EXPECT_EQ(caps->vendor[0], '\0');
}

TEST(GLProbe, FillsTheRecordOnATemporaryContext)
{
  ContextPtr context = MakeCurrentOffscreen();
  ASSERT_TRUE(context);
  ASSERT_EQ(twHasGLExtension("GL_ARB_multitexture"), 1);  // cached from this context

  auto caps = std::make_unique<twGLCapabilities>();
  caps->tag = twGLCapabilitiesTag;
  caps->progress = [](int step) { g_steps.push_back(step); };
  g_steps.clear();
  ASSERT_EQ(twProbeGLCapabilities(caps.get(), nullptr, 0), 1);
  EXPECT_EQ(g_steps, std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8, 9}));

  EXPECT_TRUE(twGLIsCurrent(nullptr)) << "the probe leaves no context current";
  // With the cached string kept, this query would still answer 1 after the context is gone, so 0
  // shows that the probe cleared it.
  context.reset();
  EXPECT_EQ(twHasGLExtension("GL_ARB_multitexture"), 0) << "the probe drops the cached string";

  EXPECT_NE(std::strstr(caps->vendor, "Mesa"), nullptr) << caps->vendor;
  EXPECT_NE(caps->renderer[0], '\0');
  EXPECT_NE(std::strstr(caps->version, "Compatibility Profile"), nullptr) << caps->version;
  const std::string extensions = caps->extensions;
  // Strictly less, so that the terminating zero fits in the fixed array too.
  EXPECT_LT(extensions.size(), sizeof caps->extensions);
  EXPECT_EQ(extensions.rfind("GL_", 0), 0u) << "GL_EXTENSIONS come first";
  EXPECT_NE(extensions.find(" EGL_"), std::string::npos) << "then the window-system extensions";

  EXPECT_GE(caps->limits[0], 8) << "GL_MAX_LIGHTS";
  EXPECT_GE(caps->limits[6], 64) << "GL_MAX_TEXTURE_SIZE";
  EXPECT_GT(caps->limits[11], 0) << "GL_MAX_VIEWPORT_DIMS width";
  EXPECT_GT(caps->limits[12], 0) << "GL_MAX_VIEWPORT_DIMS height";
  EXPECT_GE(caps->limits[13], 16) << "GL_MAX_ATTRIB_STACK_DEPTH";
  EXPECT_GE(caps->extensionLimits[0], 2) << "texture units of GL_ARB_multitexture";
  // Only the absent case has a fixed answer; with the extension present the count is the driver's
  // own.
  if (!twExtensionListHas(caps->extensions, "GL_ARB_vertex_blend")) {
    EXPECT_EQ(caps->extensionLimits[1], 1) << "an absent extension counts one vertex unit";
  }
  EXPECT_GT(caps->ranges[4], 0.0f) << "widest line";
  EXPECT_TRUE(caps->state[1]) << "RGBA mode";
  EXPECT_FALSE(caps->state[2]) << "index mode";

  // A separate listing must agree with the record entry by entry, in the same order. The count is
  // asserted first, so the loop does not read entries the probe did not fill.
  const auto formats = twGLListFormats(nullptr, 0);
  ASSERT_EQ(caps->formatCount, static_cast<int>(formats.size()));
  for (size_t i = 0; i < formats.size(); ++i) {
    const twGLFormatEntry& entry = caps->formats[i];
    EXPECT_EQ(entry.colorBits, static_cast<uint32_t>(formats[i].colorBits));
    EXPECT_EQ(entry.depthBits, static_cast<uint32_t>(formats[i].depthBits));
    EXPECT_EQ(entry.stencilBits, static_cast<uint32_t>(formats[i].stencilBits));
    // The software field follows the generic flag, and hardware must be its exact opposite.
    EXPECT_EQ(entry.software, formats[i].generic);
    EXPECT_NE(entry.software, entry.hardware);
    EXPECT_TRUE(entry.supportOpenGL && entry.drawToBitmap);
  }
}

}  // namespace
