// The point-cloud text reader on texts built in the tests: column layouts,
// colour scales and carry-over, count headers, PTS blocks, line skipping,
// the clipping box, and a table of malformed files.

#include "PointCloudTestSupport.h"
#include "twPointCloudTextReader.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Reader = twPointCloudTextReader;
using Status = Reader::Status;

// Feeds texts straight to the reader, without host or module, and checks the status, blocks and
// counts it gives. Columns() and Pts() run one reader over a text and return status and blocks
// together. Only() checks that a single block came back and hands it on, and Xs() reduces a block
// to its x values, so that a table can name points by x alone. Tests that need Counts() build the
// reader themselves, because the helpers drop it after the read.
struct Result {
  Status status;
  std::vector<Reader::Block> blocks;
};

Result Columns(std::string_view text, Reader::Options options = {})
{
  Result result;
  result.status = Reader(text, options).ReadColumns(result.blocks);
  return result;
}

// Gives one block per count line, or a single block when the text starts with points and has no
// count.
Result Pts(std::string_view text, Reader::Options options = {})
{
  Result result;
  result.status = Reader(text, options).ReadPts(result.blocks);
  return result;
}

// Any number is passed on unchecked, also -1 or 99, so that a test can see the reader refuse it.
Reader::Options Layout(int layout)
{
  Reader::Options options;
  options.columnLayout = layout;
  return options;
}

// File order is kept, so a comparison checks the order of the points as well as which were kept.
std::vector<float> Xs(const Reader::Block& block)
{
  std::vector<float> xs;
  for (const twVec3f& p : block.positions)
    xs.push_back(p.x);
  return xs;
}

// The one block a columns file gives.
const Reader::Block& Only(const Result& result)
{
  // EXPECT does not end the function, so something must be returned after a failed check; the
  // static block outlives the call and can be returned by reference.
  static const Reader::Block none;
  EXPECT_EQ(result.status, Status::Read);
  EXPECT_EQ(result.blocks.size(), 1u);
  // The reference points into result. Callers that pass a temporary must copy the block or finish
  // with it in the same expression, as Xs(Only(...)) does.
  return result.blocks.empty() ? none : result.blocks[0];
}

TEST(PointCloudTextReader, NineColumnsGiveColoursInEitherScaleAndNormals)
{
  // No colour component is above 1, so they are fractions: 0.2 * 255 = 51 and 0.4 * 255 = 102. The
  // last three numbers are the normal.
  const Reader::Block fractions = Only(Columns("0.5 0.5 0.5 0.2 0.4 1 0 0 1\n"));
  ASSERT_EQ(fractions.positions.size(), 1u);
  EXPECT_EQ(fractions.positions[0], twVec3f(0.5f, 0.5f, 0.5f));
  ASSERT_EQ(fractions.colours.size(), 1u);
  EXPECT_EQ(Rgba(fractions.colours[0]), Rgba(51, 102, 255, 255));
  ASSERT_EQ(fractions.normals.size(), 1u);
  EXPECT_EQ(fractions.normals[0], twVec3f(0, 0, 1));

  // The same colour as bytes: 51 is above 1, which rules fractions out. Six numbers leave no
  // columns for a normal.
  const Reader::Block bytes = Only(Columns("0.5 0.5 0.5 51 102 255\n"));
  ASSERT_EQ(bytes.colours.size(), 1u);
  EXPECT_EQ(Rgba(bytes.colours[0]), Rgba(51, 102, 255, 255));
  EXPECT_TRUE(bytes.normals.empty());

  const Reader::Block plain = Only(Columns("1 2 3\n4 5 6\n"));
  EXPECT_EQ(plain.positions.size(), 2u);
  EXPECT_TRUE(plain.colours.empty()) << "a first line without colour columns switches colours off";
  EXPECT_TRUE(plain.normals.empty());
}

TEST(PointCloudTextReader, ColourScaleIsDecidedOnceAndResultsAreClamped)
{
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> colours;
  };
  // Results are cut and not rounded: 0.5 gives 127.5 and becomes 127. In the third row the first
  // line settles the scale as fractions, so the 2 on the next line means 510 and is held to 255,
  // and is not taken as byte 2. In the last row the switch-off lasts for the whole block, although
  // the second line has a valid colour.
  const Case cases[] = {
      {"black leaves the scale open, bytes decide it", "0 0 0 0 0 0\n1 1 1 255 128 0\n",
       {Rgba(0, 0, 0, 255), Rgba(255, 128, 0, 255)}},
      {"fractions only when every component is at most 1", "0 0 0 0.5 1 1\n0 0 0 1 1 0.5\n",
       {Rgba(127, 255, 255, 255), Rgba(255, 255, 127, 255)}},
      {"fractions beyond 1 are clamped", "0 0 0 0.5 1 1\n1 1 1 2 -1 0.5\n",
       {Rgba(127, 255, 255, 255), Rgba(255, 0, 127, 255)}},
      {"bytes beyond the range are clamped", "0 0 0 10 20 30\n1 1 1 300 -5 1e9\n",
       {Rgba(10, 20, 30, 255), Rgba(255, 0, 255, 255)}},
      {"a line without colour columns carries the last colour", "0 0 0 10 20 30\n1 1 1\n",
       {Rgba(10, 20, 30, 255), Rgba(10, 20, 30, 255)}},
      {"a negative first colour switches colours off", "0 0 0 -1 5 5\n1 1 1 5 5 5\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reader::Block block = Only(Columns(c.text));
    std::vector<std::string> colours;
    for (TData32 colour : block.colours)
      colours.push_back(Rgba(colour));
    EXPECT_EQ(colours, c.colours);
  }
}

TEST(PointCloudTextReader, FirstNumberLineDecidesBetweenCountHeaderAndPoints)
{
  struct Case {
    const char* name;
    const char* text;
    int layout;
    std::vector<float> xs;
  };
  // A first number line with one or two numbers is a count; one with three or more is already a
  // point. Layout 0 reads on past the count, layout 1 stops at it: with a count of 1 and two point
  // lines, the first gives x = 1 and 4, the second just 1. Layout 4 does not take a comma as a
  // separator, so "1,2,3" holds one number there and makes no point.
  const Case cases[] = {
      {"comment, then comma-separated points from the top", "# x, y, z\n1,2,3\n4,5,6\n", 0, {1, 4}},
      {"count header", "2\n1 2 3\n4 5 6\n", 0, {1, 4}},
      {"column titles and a blank first line are passed over", "\nX Y Z\n1 2 3\n", 0, {1}},
      {"semicolons separate too", "1;2;3\n4;5;6\n", 0, {1, 4}},
      {"carriage returns are blanks", "1 2 3\r\n4 5 6\r\n", 0, {1, 4}},
      {"the nine-column reader runs past a small count", "1\n1 2 3\n4 5 6\n", 0, {1, 4}},
      {"the intensity reader stops at the count", "1\n1 2 3 7\n4 5 6 7\n", 1, {1}},
      {"a header of two numbers is a count", "2 9\n1 2 3\n4 5 6\n7 8 9\n", 1, {1, 4}},
      {"a line with fewer than three numbers makes no point", "1 2 3\n4 5\n6\n7 8 9\n", 0, {1, 7}},
      {"a blank line inside makes no point", "1 2 3\n\n4 5 6\n", 0, {1, 4}},
      {"plain: blanks and semicolons", "1 2 3\n 4;5;6\n\t7 8 9\n", 4, {1, 4, 7}},
      {"plain: a comma ends the line's numbers", "1 2 3\n1,2,3\n", 4, {1}},
      {"plain: text lines are passed over", "x y z\n# c\n1 2 3\n", 4, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Xs(Only(Columns(c.text, Layout(c.layout)))), c.xs);
  }
}

TEST(PointCloudTextReader, CarriedColumnsComeFromTheLineBefore)
{
  // Carrying goes from line to line. The second line has no colour or normal and repeats red and
  // (0, 0, 1); the third gives 0 and 255 for r and g, and its b is the 0 handed on through the
  // second.
  const Reader::Block block = Only(Columns("1 2 3 255 0 0 0 0 1\n4 5 6\n7 8 9 0 255\n"));
  ASSERT_EQ(block.positions.size(), 3u);
  EXPECT_EQ(Rgba(block.colours[1]), Rgba(255, 0, 0, 255));
  EXPECT_EQ(Rgba(block.colours[2]), Rgba(0, 255, 0, 255)) << "r and g replaced, b carried";
  EXPECT_EQ(block.normals[1], twVec3f(0, 0, 1));
}

TEST(PointCloudTextReader, SkipLinesKeepsEveryThirdLineOfTheBlock)
{
  std::string text;
  // Line number and x are the same, so the kept x values name the kept lines. The fourth number is
  // a colour column in layout 0 and the intensity in layout 1.
  for (int line = 1; line <= 10; ++line)
    text += std::to_string(line) + " 0 0 " + std::to_string(line) + "\n";
  Reader::Options options;
  options.skipLines = 2;
  for (int layout : {0, 1}) {
    SCOPED_TRACE(layout);
    options.columnLayout = layout;
    EXPECT_EQ(Xs(Only(Columns(text, options))), (std::vector<float>{3, 6, 9}));
  }
  // Each PTS block counts on its own; the count covers the skipped lines.
  const Result blocks = Pts("4\n1 0 0 1\n2 0 0 2\n3 0 0 3\n4 0 0 4\n3\n5 0 0 5\n6 0 0 6\n7 0 0 7\n", options);
  // The first block keeps its third line and drops the fourth; the second starts counting anew and
  // keeps 7. A counter running on across the blocks would keep 6 instead.
  ASSERT_EQ(blocks.blocks.size(), 2u);
  EXPECT_EQ(Xs(blocks.blocks[0]), (std::vector<float>{3}));
  EXPECT_EQ(Xs(blocks.blocks[1]), (std::vector<float>{7}));

  // This is the largest 32-bit int, so adding 1 to it in an int would overflow. The read still
  // succeeds, with one block that holds no points.
  options.skipLines = 2147483647;
  EXPECT_TRUE(Only(Columns(text, options)).positions.empty()) << "a huge skip keeps nothing and does not overflow";
}

TEST(PointCloudTextReader, ClippingBoxKeepsPointsOnItsFaces)
{
  Reader::Options options;
  options.clipToBox = true;
  for (int axis = 0; axis < 3; ++axis) {
    options.boxMin[axis] = 0.0;
    options.boxMax[axis] = 1.0;
  }
  // Three numbers per line are valid in each of these layouts, so one text tests the clipping of
  // all three.
  for (int layout : {0, 1, 4}) {
    SCOPED_TRACE(layout);
    options.columnLayout = layout;
    // Kept are the point on the face x = 1, the corner 0 0 0 and the point on the edge y = z = 1.
    // The others lie outside by 1.0001 in x, by -0.1 in x and by 2 in z.
    const Reader::Block block =
        Only(Columns("1 0.5 0.5\n1.0001 0.5 0.5\n0 0 0\n-0.1 0.5 0.5\n0.5 0.5 2\n0.5 1 1\n", options));
    EXPECT_EQ(Xs(block), (std::vector<float>{1, 0, 0.5f}));
  }
}

TEST(PointCloudTextReader, PtsBlocksGetColourIndicesFromTheirOwnIntensityRange)
{
  // Indices run from 0 at a block's lowest intensity to 4095 at its highest. The second block has
  // a single value and so no range, and gets 2048.
  const Result result = Pts("2\n0 0 0 10\n1 0 0 30\n1\n2 0 0 20\n");
  ASSERT_EQ(result.status, Status::Read);
  ASSERT_EQ(result.blocks.size(), 2u);
  EXPECT_EQ(Plain(result.blocks[0].colourIndices), (std::vector<uint16_t>{0, 4095}));
  EXPECT_EQ(Plain(result.blocks[1].colourIndices), (std::vector<uint16_t>{2048}));
  EXPECT_TRUE(result.blocks[0].colours.empty());

  // The range comes from the values themselves, negative ones included: -100 maps to 0 and 100 to
  // 4095.
  const Result coloured = Pts("# scan\n2\n0 0 0 -100 255 0 0\n1 0 0 100 0 0 255\n");
  ASSERT_EQ(coloured.blocks.size(), 1u);
  EXPECT_EQ(Plain(coloured.blocks[0].colourIndices), (std::vector<uint16_t>{0, 4095}));
  ASSERT_EQ(coloured.blocks[0].colours.size(), 2u);
  EXPECT_EQ(Rgba(coloured.blocks[0].colours[1]), Rgba(0, 0, 255, 255));

  // Three equal intensities have no range either, so they take the middle index like a single
  // point.
  const Result headerless = Pts("0 0 0 5\n1 0 0 5\n2 0 0 5\n");
  ASSERT_EQ(headerless.blocks.size(), 1u);
  EXPECT_EQ(Plain(headerless.blocks[0].colourIndices), (std::vector<uint16_t>(3, 2048)));

  // Three numbers hold no intensity, so the index array stays empty and is not filled with a
  // default.
  const Result noIntensity = Pts("1 2 3\n");
  ASSERT_EQ(noIntensity.blocks.size(), 1u);
  EXPECT_TRUE(noIntensity.blocks[0].colourIndices.empty());
}

TEST(PointCloudTextReader, PtsLinesWithoutACountOpenNoBlock)
{
  const Result trailing = Pts("1\n0 0 0 1\n\n  \n");
  EXPECT_EQ(trailing.blocks.size(), 1u) << "a trailing blank line starts no empty block";
  // Once a block has its lines, the reader looks for the next count and passes over the blank line
  // and the comment on the way.
  const Result between = Pts("1\n0 0 0 1\n\n# next\n1\n1 0 0 1\n");
  ASSERT_EQ(between.blocks.size(), 2u);
  EXPECT_EQ(Xs(between.blocks[1]), (std::vector<float>{1}));
  const Result empty = Pts("0\n");
  ASSERT_EQ(empty.blocks.size(), 1u) << "a count of 0 is a block, an empty one";
  EXPECT_TRUE(empty.blocks[0].positions.empty());
}

TEST(PointCloudTextReader, NothingToReadIsToldApart)
{
  // NoData means that not even a line of numbers was found. A text such as "1 2\n3\n" is
  // different: it has numbers but no point, and gives Status::Read with one empty block.
  EXPECT_EQ(Columns("").status, Status::NoData);
  EXPECT_EQ(Columns("# only\n# comments\n\n").status, Status::NoData);
  EXPECT_EQ(Columns("x y z\n", Layout(4)).status, Status::NoData);
  EXPECT_EQ(Pts("\n\n").status, Status::NoData);
  // These lie on either side of the layouts 0 to 4. The blocks are checked too, because a refused
  // layout must not leave any behind.
  for (int layout : {-1, 5, 99}) {
    std::vector<Reader::Block> blocks;
    EXPECT_EQ(Reader("1 2 3\n", Layout(layout)).ReadColumns(blocks), Status::UnknownLayout);
    EXPECT_TRUE(blocks.empty());
  }
}

TEST(PointCloudTextReader, NumbersReadAsFromCharsReadsThem)
{
  // Decimals of every length the fast path takes or refuses, and values
  // whose nearest double lies half-way between two floats (2^24 + 1 and
  // 2^24 + 3 round to even).
  std::vector<std::string> tokens = {"16777217", "16777219", "-16777217.0", "0.5", "-0", "-0.000", "3.",
                                     ".25",      "-.75",     "1e3",         "2.5E-2", "123456789012345678",
                                     "1234567890123456789", "12345678901234567890", "0.1234567890123456789012345",
                                     "9007199254740993", "340282346638528859811704183484516925440"};
  // The seed is fixed, so each run tests the same tokens and a failure can be repeated.
  std::mt19937_64 random(2024);
  for (int i = 0; i < 3000; ++i) {
    std::string token = (random() & 1) ? "-" : "";
    const int whole = static_cast<int>(random() % 12), decimals = static_cast<int>(random() % 12);
    for (int d = 0; d < whole; ++d)
      token += static_cast<char>('0' + random() % 10);
    // With no digit before it the point is always written, and the loop below then adds at least
    // one decimal, so that each token has a digit. With whole = 3 and decimals = 0 the token is a
    // plain number such as 123.
    if (whole == 0 || decimals > 0)
      token += '.';
    for (int d = 0; d < (whole == 0 ? decimals + 1 : decimals); ++d)
      token += static_cast<char>('0' + random() % 10);
    tokens.push_back(token);
  }
  // The tokens go into the z column, one per line, so that position i belongs to token i. The
  // first line has three numbers and is therefore a point and not a count.
  std::string text;
  for (size_t i = 0; i < tokens.size(); ++i)
    text += "0 0 " + tokens[i] + "\n";
  const Reader::Block block = Only(Columns(text));
  // The comparison by index below holds only if no token was dropped. The last fixed token is the
  // largest finite float and must still make a point.
  ASSERT_EQ(block.positions.size(), tokens.size());
  for (size_t i = 0; i < tokens.size(); ++i) {
    float expected = 0;
    std::from_chars(tokens[i].data(), tokens[i].data() + tokens[i].size(), expected);
    // Bits are compared because == takes -0 and 0 as equal, and the sign of "-0" and "-0.000" has
    // to survive.
    EXPECT_EQ(std::bit_cast<uint32_t>(block.positions[i].z), std::bit_cast<uint32_t>(expected)) << tokens[i];
  }
}

TEST(PointCloudTextReader, MalformedFilesReadWhatTheyHoldAndNoMore)
{
  // The first three numbers take 5 bytes and the blanks 4090, so the 4095-byte limit falls just
  // before the 4 and cuts the line into two whole points.
  const std::string longBlanks = "1 2 3" + std::string(4090, ' ') + "4 5 6\n";
  // Here the limit falls inside the number. The 905 digits left for the second piece are still far
  // beyond a float, so neither piece makes a point.
  const std::string longNumber = std::string(5000, '1') + " 2 3\n7 8 9\n";
  // The length is given because the literal holds a NUL, at which the plain constructor would
  // stop; 7 bytes of the first line and 6 of the second make 13.
  const std::string withNul = std::string("1 2\0 3\n4 5 6\n", 13);
  std::string garbage;
  // 7919 is odd, so the low byte runs through all 256 values, each 16 times, line ends and NUL
  // among them. The bytes are the same on each run.
  for (int i = 0; i < 4096; ++i)
    garbage += static_cast<char>((i * 7919) & 0xFF);

  struct Case {
    const char* name;
    std::string text;
    bool pts;
    int layout;
    std::vector<std::vector<float>> xs;  // per block
  };
  // {{}} means one block without points, which is not the same as no block. "4 5 6." at the end is
  // a point, since "6." is a complete number, while "4 5" is too short. In the row on signs the
  // third line alone counts: one plus before a number is accepted.
  const Case cases[] = {
      {"truncated last line", "1 2 3\n4 5", false, 0, {{1}}},
      {"truncated inside a number", "1 2 3\n4 5 6.", false, 0, {{1, 4}}},
      {"huge count", "99999999999999999999999\n1 2 3 4\n", true, 0, {{1}}},
      {"huge count, intensity layout", "99999999999999999999999\n1 2 3 4\n", false, 1, {{1}}},
      {"negative count reads no line", "-5\n1 2 3 4\n", false, 1, {{}}},
      {"count larger than the lines", "5\n1 2 3 4\n2 2 3 4\n", true, 0, {{1, 2}}},
      {"short lines only", "1 2\n3\n", false, 0, {{}}},
      {"nan, inf and numbers beyond float make no point", "1 2 3\nnan 1 2\n1 inf 3\n-nan 0 0\n1e39 0 0\n4 5 6\n", false, 0,
       {{1, 4}}},
      {"tiny numbers underflow to zero", "1e-50 2 3\n", false, 0, {{0}}},
      {"a sign alone or doubled is no number", "+-1 2 3\n- 1 2\n+1 +2 +3\n", false, 0, {{1}}},
      {"a line longer than 4095 bytes reads as two", longBlanks, false, 0, {{1, 4}}},
      {"a number longer than the line limit", longNumber, false, 0, {{7}}},
      {"a NUL byte ends the line's numbers", withNul, false, 0, {{4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result = c.pts ? Pts(c.text) : Columns(c.text, Layout(c.layout));
    ASSERT_EQ(result.status, Status::Read);
    std::vector<std::vector<float>> xs;
    for (const Reader::Block& block : result.blocks)
      xs.push_back(Xs(block));
    EXPECT_EQ(xs, c.xs);
  }

  // Bytes that are no text at all: any outcome but a crash, and the arrays
  // of every block agree in length.
  for (const Result& result : {Columns(garbage), Columns(garbage, Layout(1)), Columns(garbage, Layout(4)), Pts(garbage)})
    for (const Reader::Block& block : result.blocks)
      ExpectConsistent(block);
}

TEST(PointCloudTextReader, PointLinesAreWhatTheLayoutSaysAndTheRestIsCounted)
{
  struct Case {
    const char* name;
    std::string text;
    bool pts;
    int layout;
    std::vector<std::vector<float>> xs;  // per block
    // Lines dropped because a coordinate is nan, infinite or beyond a float. The same in a colour,
    // normal or intensity makes the line malformed instead.
    int64_t nonFinite;
    // Lines that hold something but do not fit the layout. Titles before the first numbers,
    // comments and blank lines are not among them.
    int64_t malformed;
    // The count the header gave when the lines fell short of it, otherwise -1, also when there was
    // no header.
    int64_t promised;
  };
  // In "short lines, words and trailing text" the four malformed lines are "4 5", "hello", the one
  // with "# note" and the one ending in x. With a count of 3, two points and one malformed line
  // meet it, so nothing is reported as promised. A PTS block differs: the word "zz" takes no
  // place, and both points are still read, but a point dropped for nan does take one. A PTS
  // promise sums the blocks, 2 + 3 = 5, and 4000000000 is held to 2147483647.
  const Case cases[] = {
      // Nine columns: 3 to 9 numbers, missing ones carried.
      {"titles, comments and blank lines count for nothing", "X Y Z\n# scan\n1 2 3\n\n  \n# more\n4 5 6\n", false, 0,
       {{1, 4}}, 0, 0, -1},
      {"three to nine numbers are points", "1 2 3 0 0 0 0 0 1\n2 2 2 9\n3 3 3 9 9\n4 4 4 9 9 9 0 1\n", false, 0,
       {{1, 2, 3, 4}}, 0, 0, -1},
      {"nan, inf, 1e39 and 1e308 coordinates are dropped",
       "1 2 3\nnan 0 0\n0 inf 0\n0 0 1e39\n-1e308 0 0\n0,-inf,0\n4 5 6\n", false, 0, {{1, 4}}, 5, 0, -1},
      {"a colour or normal that is not finite is malformed", "1 2 3 nan 0 0\n4 5 6 0 0 0 1 inf 0\n7 8 9\n", false, 0,
       {{7}}, 0, 2, -1},
      {"twelve columns are too many", "1 2 3 4 5 6 7 8 9 10 11 12\n4 5 6\n", false, 0, {{4}}, 0, 1, -1},
      {"short lines, words and trailing text", "1 2 3\n4 5\nhello\n6 7 8 # note\n7 8 9 x\n9 9 9\n", false, 0,
       {{1, 9}}, 0, 4, -1},
      {"\"info\" is a word, not an infinity", "1 2 3\ninfo 1 2\n4 5 6\n", false, 0, {{1, 4}}, 0, 1, -1},
      {"a count header the lines fall short of", "5\n1 2 3\n4 5 6\n", false, 0, {{1, 4}}, 0, 0, 5},
      {"a count header met", "2\n1 2 3\n4 5 6\n", false, 0, {{1, 4}}, 0, 0, -1},
      {"malformed lines count as lines of the header", "3\n1 2 3\n4 5\n7 8 9\n", false, 0, {{1, 7}}, 0, 1, -1},
      // Intensities: 3 to 7 numbers.
      {"eight numbers are too many", "1 2 3 4 5 6 7 8\n1 2 3 4\n", false, 1, {{1}}, 0, 1, -1},
      {"intensity count beyond the lines", "3\n1 2 3 4\n", false, 1, {{1}}, 0, 0, 3},
      {"an intensity that is not finite is malformed", "1 2 3 inf\n4 5 6 1\n", false, 1, {{4}}, 0, 1, -1},
      // Plain: exactly x y z, a comma is no separator.
      {"plain: comma lines are malformed", "1 2 3\n1,2,3\n4 5 6\n", false, 4, {{1, 4}}, 0, 1, -1},
      {"plain: four numbers are too many", "1 2 3 4\n5 6 7\n", false, 4, {{5}}, 0, 1, -1},
      {"plain: blanks and semicolons", "x y z\n1;2;3\n 4 5 6 \n", false, 4, {{1, 4}}, 0, 0, -1},
      {"plain: a coordinate that is not finite", "1 2 nan\n4 5 6\n", false, 4, {{4}}, 1, 0, -1},
      // PTS: the promise is the file's, over all its blocks.
      {"pts: the last block cut short", "2\n0 0 0 1\n1 0 0 2\n3\n2 0 0 3\n", true, 0, {{0, 1}, {2}}, 0, 0, 5},
      {"pts: a count of 4e9 in a tiny file", "4000000000\n1 2 3 4\n", true, 0, {{1}}, 0, 0, 2147483647},
      {"pts: a word inside a block takes no place in it", "2\n0 0 0 1\nzz\n1 0 0 2\n1\n5 0 0 1\n", true, 0,
       {{0, 1}, {5}}, 0, 1, -1},
      {"pts: a coordinate that is not finite", "2\n0 0 0 1\n1 nan 0 2\n", true, 0, {{0}}, 1, 0, -1},
      {"pts: words after the last block", "1\n0 0 0 1\nend\n", true, 0, {{0}}, 0, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Reader::Block> blocks;
    // The reader is kept in a variable because Counts() is asked after the read.
    Reader reader(c.text, Layout(c.layout));
    ASSERT_EQ(c.pts ? reader.ReadPts(blocks) : reader.ReadColumns(blocks), Status::Read);
    std::vector<std::vector<float>> xs;
    for (const Reader::Block& block : blocks) {
      ExpectConsistent(block);
      xs.push_back(Xs(block));
    }
    EXPECT_EQ(xs, c.xs);
    EXPECT_EQ(reader.Counts().nonFinite, c.nonFinite);
    EXPECT_EQ(reader.Counts().malformed, c.malformed);
    EXPECT_EQ(reader.Counts().promised, c.promised);
  }
}

TEST(PointCloudTextReader, LinesPassedOverBySkippingAreNotJudged)
{
  // Lines 3, 6 and 9 are read; the others may hold anything.
  Reader::Options options;
  options.skipLines = 2;
  const std::string text = "1 nan 0\n2 0\n3 0 0\n4 0 inf\n5 0 0 0 0 0 0 0 0 0\n6 0 nan\n7 0 0\n8 0 0\n9 0 0\n";
  Reader reader(text, options);
  std::vector<Reader::Block> blocks;
  ASSERT_EQ(reader.ReadColumns(blocks), Status::Read);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(Xs(blocks[0]), (std::vector<float>{3, 9}));
  EXPECT_EQ(reader.Counts().nonFinite, 1) << "line 6";
  EXPECT_EQ(reader.Counts().malformed, 0);
}

}  // namespace
