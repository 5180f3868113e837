/*
 * Checks how twGLFormatChooser settles on one pixel format number, using hand-built records, so no
 * GL context or window is needed. Rows of Shape become numbered formats, which go in one at a time
 * through Offer or as a whole list through the hardware and software scans, and the chosen number
 * is compared with the expected one. A chooser carries its choice and its fallback maps from one
 * call to the next, so each row that offers or scans starts with a fresh chooser.
 */
#include "twGLFormatChooser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A window format: double-buffered RGBA, accelerated unless asked.
struct Shape {
  int color;  // red + green + blue
  int depth;
  int alpha = 0;
  bool generic = false;
  int overlay = 0;
};

twGLFormat Make(int index, const Shape& shape)
{
  twGLFormat f;
  f.index = index;
  // 16 is the one size split unevenly, as 5 + 6 + 5. The others divide by three, 24 into 8 each
  // and 30 into 10 each, so a new size must be a multiple of three or the channels will not add up
  // to it.
  if (shape.color == 16)
    f.redBits = 5, f.greenBits = 6, f.blueBits = 5;
  else
    f.redBits = f.greenBits = f.blueBits = shape.color / 3;
  f.alphaBits = shape.alpha;
  // Alpha is counted in here: {24, 32, 8} gives 32, while red, green and blue still add up to 24.
  f.colorBits = shape.color + shape.alpha;
  f.depthBits = shape.depth;
  f.supportOpenGL = f.drawToWindow = f.doubleBuffer = f.rgba = true;
  f.generic = shape.generic;
  f.overlayPlanes = shape.overlay;
  return f;
}

// Formats numbered 1..N in the given order.
std::vector<twGLFormat> List(const std::vector<Shape>& shapes)
{
  std::vector<twGLFormat> formats;
  // The size is read before the push, so the first shape gets number 1 and a row can name its
  // winner by position.
  for (const Shape& shape : shapes)
    formats.push_back(Make(static_cast<int>(formats.size()) + 1, shape));
  return formats;
}

int OfferAll(const std::vector<Shape>& shapes)
{
  twGLFormatChooser chooser;
  for (const twGLFormat& f : List(shapes))
    chooser.Offer(f);
  return chooser.ChosenIndex();
}

TEST(GLFormatChooser, OfferRules)
{
  struct Case {
    const char* name;
    std::vector<Shape> offered;  // in offer order, numbered from 1
    int chosen;
  };
  // Depth is compared before alpha: {24, 16, 8} loses to {24, 24, 0} although alpha drops from 8
  // to 0. Colour is not a plain maximum: 24 replaces 16 only with depth above 8, and 30 does not
  // replace 16, yet it holds against 24 when it came first.
  const Case cases[] = {
      {"the first candidate is taken", {{16, 0}}, 1},
      {"more alpha wins at equal colour and depth", {{24, 24, 0}, {24, 24, 8}}, 2},
      {"less alpha loses at equal colour and depth", {{24, 24, 8}, {24, 24, 0}}, 1},
      {"a tie keeps the earlier", {{24, 24, 8}, {24, 24, 8}}, 1},
      {"more depth wins at equal colour", {{24, 16, 8}, {24, 24, 0}}, 2},
      {"less depth loses even with alpha", {{24, 24, 0}, {24, 16, 8}}, 1},
      {"16 bits give way to 24 with depth above 8", {{16, 16}, {24, 16}}, 2},
      {"16 bits stay against 24 with depth 8", {{16, 16}, {24, 8}}, 1},
      {"never upwards past 24 bits", {{16, 16}, {30, 24}}, 1},
      {"a first 30-bit candidate stays against 24 bits", {{30, 16}, {24, 32, 8}}, 1},
      {"a first 30-bit candidate gives way to more depth", {{30, 16}, {30, 24}}, 2},
      {"a first 30-bit candidate gives way to more alpha", {{30, 24, 0}, {30, 24, 2}}, 2},
      {"fewer colour bits never win", {{24, 16}, {16, 32, 8}}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OfferAll(c.offered), c.chosen) << c.name;
}

TEST(GLFormatChooser, ChosenBitsAreRedGreenBlueWithAlphaApart)
{
  twGLFormatChooser chooser;
  EXPECT_FALSE(chooser.HasChoice());
  EXPECT_EQ(chooser.ChosenIndex(), -1);
  // Number 7 on a first offer shows that the format's own index is reported, not its place among
  // the offers.
  chooser.Offer(Make(7, {24, 32, 8}));
  EXPECT_EQ(chooser.ChosenIndex(), 7);
  EXPECT_EQ(chooser.ChosenColorBits(), 24);
  EXPECT_EQ(chooser.ChosenDepthBits(), 32);
  EXPECT_EQ(chooser.ChosenAlphaBits(), 8);
}

TEST(GLFormatChooser, FallbacksKeep24BitCandidatesByDepth)
{
  twGLFormatChooser chooser;
  // Only colour of exactly 24 without alpha is kept, so 4 and 6 drop out, while 7 stays although
  // its colorBits is 32. Depth 32 goes to the deep map, 24 and 31 to the shallow one, and 3 with
  // depth 16 to neither.
  for (const twGLFormat& f : List({{24, 24}, {24, 32}, {24, 16}, {16, 32}, {24, 31}, {30, 32}, {24, 24, 8}}))
    chooser.Offer(f);
  auto keys = [](const std::map<int, twGLFormat>& map) {
    std::vector<int> indices;
    for (const auto& [index, format] : map)
      indices.push_back(index);
    return indices;
  };
  EXPECT_EQ(keys(chooser.DeepFallbacks()), std::vector<int>({2}));
  EXPECT_EQ(keys(chooser.ShallowFallbacks()), std::vector<int>({1, 5, 7}));
  EXPECT_EQ(chooser.FallbackOrder(), std::vector<int>({2, 1, 5, 7})) << "deep first, each ascending";

  // An index met again overwrites its entry; the maps never shrink.
  twGLFormat again = Make(5, {24, 31, 8});
  chooser.Offer(again);
  EXPECT_EQ(chooser.ShallowFallbacks().at(5).alphaBits, 8);
  // A 16-bit format does not qualify as a fallback, and offering it under a number already stored
  // leaves the old entry in place.
  chooser.Offer(Make(5, {16, 16}));
  EXPECT_EQ(chooser.ShallowFallbacks().count(5), 1u);
}

TEST(GLFormatChooser, BaseCandidateDependsOnTheTarget)
{
  const twGLFormat window = Make(1, {24, 24});
  twGLFormat pbuffer = window;
  pbuffer.drawToWindow = pbuffer.doubleBuffer = false;
  pbuffer.drawToBitmap = true;

  struct Case {
    const char* name;
    twGLFormat format;
    bool onWindow, offscreen;
  };
  // The format is taken by value, so clearing one field leaves window and pbuffer intact for the
  // other rows.
  auto without = [](twGLFormat f, bool twGLFormat::*field) {
    f.*field = false;
    return f;
  };
  const Case cases[] = {
      {"window format", window, true, false},
      {"pbuffer format", pbuffer, false, true},
      {"single-buffered", without(window, &twGLFormat::doubleBuffer), false, false},
      {"not for windows", without(window, &twGLFormat::drawToWindow), false, false},
      {"no OpenGL", without(pbuffer, &twGLFormat::supportOpenGL), false, false},
      {"colour index", without(window, &twGLFormat::rgba), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(twGLFormatChooser::IsBaseCandidate(c.format, false), c.onWindow) << c.name;
    EXPECT_EQ(twGLFormatChooser::IsBaseCandidate(c.format, true), c.offscreen) << c.name;
  }
}

TEST(GLFormatChooser, HardwareScanPasses)
{
  std::vector<twGLFormat> skipped = List({{24, 24}, {24, 32}});
  // The second format has the greater depth and would win if it were offered, so a result of 1
  // proves it was skipped.
  skipped[1].doubleBuffer = false;
  std::vector<twGLFormat> unusable = List({{24, 24}});
  unusable[0].doubleBuffer = false;

  struct Case {
    const char* name;
    std::vector<twGLFormat> formats;
    int chosen;
  };
  // A tie keeps the format offered first, so with equal formats the chosen number reveals the
  // direction: 2 means the scan began at the end, 1 that it began at the start.
  const Case cases[] = {
      // Equal formats: the pass direction decides.
      {"pass 1 runs from the last index down", List({{24, 24}, {24, 24}}), 2},
      {"pass 2 (overlay planes) runs from the first index up", List({{24, 24, 0, false, 1}, {24, 24, 0, false, 1}}), 1},
      {"pass 3 (generic) runs from the last index down", List({{24, 24, 0, true}, {24, 24, 0, true}}), 2},
      {"a pass-1 choice ends the scan before better overlay formats", List({{24, 32, 8, false, 1}, {16, 16}}), 2},
      {"accelerated formats shut generic ones out", List({{24, 32, 8, true}, {16, 16}}), 2},
      {"formats failing the base test are skipped", skipped, 1},
      {"nothing usable chooses nothing", unusable, -1},
  };
  for (const Case& c : cases) {
    twGLFormatChooser chooser;
    chooser.ScanHardware(c.formats, false);
    EXPECT_EQ(chooser.ChosenIndex(), c.chosen) << c.name;
  }

  twGLFormatChooser chosen;
  chosen.Offer(Make(9, {16, 16}));
  // Offered directly, 24/24 would replace 16/16, so 9 can only remain because the scan does
  // nothing.
  chosen.ScanHardware(List({{24, 24}}), false);
  EXPECT_EQ(chosen.ChosenIndex(), 9) << "no scan once a format is chosen";
}

TEST(GLFormatChooser, SoftwareScanTakesGenericFormatsOnly)
{
  std::vector<twGLFormat> formats = List({{24, 32, 8}, {24, 24, 0, true}, {16, 16, 0, true}, {24, 16}});
  twGLFormatChooser chooser;
  chooser.ScanSoftware(formats, false);
  EXPECT_EQ(chooser.ChosenIndex(), 2) << "the accelerated 24/32 format is passed over";

  // Generic accelerated counts as generic.
  formats[0].genericAccelerated = true;
  twGLFormatChooser withAccelerated;
  withAccelerated.ScanSoftware(formats, false);
  EXPECT_EQ(withAccelerated.ChosenIndex(), 1);
}

TEST(GLFormatChooser, OffscreenScansUsePbufferFormats)
{
  std::vector<twGLFormat> formats = List({{24, 24, 8, true}, {24, 32, 8, true}, {16, 32, 0, true}});
  for (twGLFormat& f : formats)
    f.drawToWindow = f.doubleBuffer = false, f.drawToBitmap = true;
  twGLFormatChooser onWindow;
  onWindow.ScanSoftware(formats, false);
  EXPECT_FALSE(onWindow.HasChoice());
  twGLFormatChooser offscreen;
  // All three are generic, so the last pass takes them from the end: 3 is taken first, 2 replaces
  // it with 24 colour bits over 16, and 1 loses with depth 24 against 32.
  offscreen.ScanHardware(formats, true);
  EXPECT_EQ(offscreen.ChosenIndex(), 2);
}

TEST(GLFormatChooser, ChooseFixesANumberEvenWithoutAFormat)
{
  twGLFormatChooser chooser;
  twGLFormat unknown;
  // Zero must count as a choice, so a chooser has to test for -1 and not for a positive number.
  unknown.index = 0;
  chooser.Choose(unknown);
  EXPECT_TRUE(chooser.HasChoice());
  EXPECT_EQ(chooser.ChosenIndex(), 0);
  EXPECT_TRUE(chooser.FallbackOrder().empty());

  unknown.index = -1;
  chooser.Choose(unknown);
  EXPECT_FALSE(chooser.HasChoice()) << "-1 means none";
}

}  // namespace
