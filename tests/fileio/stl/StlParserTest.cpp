// The STL parser on bytes built in the tests: which form a file is read
// as, how far a damaged file is read, and what text it refuses.

#include "StlBytes.h"
#include "twStlParser.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using Form = twStlParser::Form;
using Status = twStlParser::Status;

// Supplies the two words detection looks for, "solid" and "facet", so that a test's body can hold
// loops alone and the text still reads as STL.
std::string Text(const std::string& body) { return "solid t\nfacet normal 0 0 1\n" + body; }

// Starts at "outer loop", without a facet line of its own: callers put one in front, or leave it
// out to test loops that no "facet" precedes.
const std::string kOneLoop =
    "outer loop\n vertex 0 0 0\n vertex 1 0 0\n vertex 0 1 0\nendloop\nendfacet\nendsolid t\n";

// One input with what Detect and Read must report for it. A promised of -1 means no shortfall: the
// records the count asks for are there, or the input is text or no STL at all.
struct FormCase {
  const char* name;
  std::string bytes;
  Form form;
  uint32_t facets;
  // The binary count kept when fewer records follow it.
  int64_t promised = -1;
};

TEST(StlParserTest, TellsTheFormFromTheBytes)
{
  const auto cube = StlBytes::Cube();
  // Twelve records take 84 + 12 * 50 = 684 bytes. Cutting 30 leaves 20 bytes of the last record,
  // so 11 whole ones remain while the count still says 12.
  std::string truncated = StlBytes::Binary(cube, "solid cube");
  truncated.resize(truncated.size() - 30);
  // A count of 0 with no records is a valid empty binary, unlike the header with count 3 further
  // down, which has nothing to back its count and is refused.
  std::string header = StlBytes::Binary({}, "", 0);

  // The binary rows with "solid" in the header pin that the opening word alone does not make a
  // file text. A count below the records wins over the file size: 2 are read, the other 10 are
  // ignored, and nothing is promised.
  const FormCase cases[] = {
      {"exact-size binary", StlBytes::Binary(cube), Form::Binary, 12},
      {"binary whose header starts with solid", StlBytes::Binary(cube, "solid cube"), Form::Binary, 12},
      {"binary whose header says solid and facet", StlBytes::Binary(cube, "solid facet"), Form::Binary, 12},
      {"text from a CAD exporter", StlBytes::CadText(cube), Form::Text, 12},
      {"our own upper-case export",
       "SOLID untitled_1\nFACET NORMAL 0 0 1\nOUTER LOOP\nVERTEX 0 0 0\nVERTEX 1 0 0\nVERTEX 0 1 0\n"
       "ENDLOOP\nENDFACET\nEND SOLID\n",
       Form::Text, 1},
      {"leading blanks and mixed case", " \r\n\t SoLiD x\n FaCeT normal 0 0 1\n" + kOneLoop, Form::Text, 1},
      {"binary without facets", header, Form::Binary, 0},
      {"truncated binary with a solid header", truncated, Form::Binary, 11, 12},
      {"count beyond the records", StlBytes::Binary(cube, "", 1000), Form::Binary, 12, 1000},
      {"count of 2^32 - 1", StlBytes::Binary(cube, "", 0xFFFFFFFFu), Form::Binary, 12, 0xFFFFFFFFll},
      {"count below the records", StlBytes::Binary(cube, "", 2), Form::Binary, 2},
      {"header and part of a record", StlBytes::Binary(cube).substr(0, 84 + 49), Form::None, 0},
      {"header only, count 3", StlBytes::Binary({}, "", 3), Form::None, 0},
      {"empty file", "", Form::None, 0},
      {"a few words", "hello, world\n", Form::None, 0},
      {"solid without any facet", "solid empty\nendsolid empty\n", Form::None, 0},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(twStlParser::Detect(c.bytes), c.form);
    twStlFacets facets;
    const Status status = twStlParser::Read(c.bytes, facets);
    // A refused input must also leave the result fields at their empty values, so the checks below
    // run for every row. For the header with count 3 that means promised stays -1.
    EXPECT_EQ(status, c.form == Form::None ? Status::NotStl : Status::Ok);
    EXPECT_EQ(facets.count, c.facets);
    EXPECT_EQ(facets.binary, c.form == Form::Binary);
    EXPECT_EQ(facets.promised, c.promised);
    EXPECT_EQ(facets.nonFinite, 0u);
  }
}

TEST(StlParserTest, ReadsBinaryCornersAndAttributeWordsInPlace)
{
  // Held in a named string because binary facets point into the bytes, which must outlive the
  // reads below. The word 0x8421 would come out as 0x2184 if its two bytes were swapped.
  const std::string bytes = StlBytes::Binary({StlBytes::Facet(1, 2, 3, 4, 5, 6, 7, 8, -9, 0x8421)}, "solid x");
  twStlFacets facets;
  ASSERT_EQ(twStlParser::Read(bytes, facets), Status::Ok);
  ASSERT_EQ(facets.count, 1u);
  EXPECT_EQ(facets.Corner(0, 0), twVec3f(1, 2, 3));
  EXPECT_EQ(facets.Corner(0, 2), twVec3f(7, 8, -9));
  EXPECT_EQ(facets.Attribute(0), 0x8421);
  // The extremes come from different corners: z is lowest in the third (-9) and highest in the
  // second (6), so a box built from one corner, or from the first and last, would fail.
  EXPECT_EQ(facets.boxMin, twVec3d(1, 2, -9));
  EXPECT_EQ(facets.boxMax, twVec3d(7, 8, 6));
}

TEST(StlParserTest, ReadsTextAsCadExportersWriteIt)
{
  // Mixes CRLF ends, a tab as separator, both cases of the exponent and a leading plus.
  // std::from_chars does not accept that plus, so the parser has to deal with it itself.
  const std::string text =
      "solid part\r\n"
      "  facet normal 0.000000e+00 0.000000e+00 1.0E+00\r\n"
      "    outer loop\r\n"
      "      vertex\t1.0e+01 -2.5E-01 +3\r\n"
      "      vertex 1e1 0 0\r\n"
      "      vertex 1.0e+01 1.0e+01 0.0\r\n"
      "    endloop\r\n"
      "  endfacet\r\n"
      "endsolid part\r\n";
  twStlFacets facets;
  ASSERT_EQ(twStlParser::Read(text, facets), Status::Ok);
  ASSERT_EQ(facets.count, 1u);
  EXPECT_EQ(facets.Corner(0, 0), twVec3f(10.0f, -0.25f, 3.0f));
  EXPECT_EQ(facets.Corner(0, 1), twVec3f(10.0f, 0.0f, 0.0f));
  EXPECT_EQ(facets.Corner(0, 2), twVec3f(10.0f, 10.0f, 0.0f));
  // Text has no attribute word, so the accessor must answer 0 for it.
  EXPECT_EQ(facets.Attribute(0), 0);
}

TEST(StlParserTest, ReadsTextKeywordsWhereverTheyStand)
{
  struct Case {
    const char* name;
    std::string text;
    uint32_t facets;
  };
  // A facet counts once its endloop is reached with three corners read: line breaks do not matter,
  // a missing endloop yields no facet, and extra vertices change nothing. A text can therefore be
  // read with status Ok and still give 0 facets.
  const Case cases[] = {
      {"one facet per line", "solid x facet normal 0 0 1 outer loop vertex 0 0 0 vertex 1 0 0 vertex 0 1 0 endloop\n"
                             "facet normal 0 0 1 outer loop vertex 0 0 0 vertex 1 0 0 vertex 0 1 0 endloop\n", 2},
      {"endloop on a later line", Text("outer loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n\n\nendloop\n"), 1},
      {"a fourth vertex is passed over",
       Text("outer loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nvertex 5 5 5\nendloop\n"), 1},
      {"no endloop", Text("outer loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"), 0},
      {"solid but no facet before the loops", "solid x\n" + kOneLoop + "facet\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    twStlFacets facets;
    // Each text needs "facet" for the form, wherever it stands.
    ASSERT_EQ(twStlParser::Read(c.text, facets), Status::Ok);
    EXPECT_EQ(facets.count, c.facets);
  }
}

TEST(StlParserTest, RefusesVertexLinesWithoutThreeNumbers)
{
  // A comma does not separate numbers, and a second sign or a letter where a number should start
  // or end spoils the line.
  const char* lines[] = {"vertex 1 2", "vertex", "vertex a b c", "vertex 1,2,3", "vertex 1 2 x",
                         "vertex +-1 2 3", "vertex 0x"};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    twStlFacets facets;
    EXPECT_EQ(twStlParser::Read(Text(std::string("outer loop\nvertex 0 0 0\n") + line + "\nvertex 0 1 0\nendloop\n"),
                                facets),
              Status::BadVertex);
    // A good vertex was read before the bad line, so these checks show that a refusal also throws
    // away the corners gathered so far.
    EXPECT_EQ(facets.count, 0u);
    EXPECT_TRUE(facets.textCorners.empty());
  }
}

TEST(StlParserTest, DropsTextFacetsWithCornersThatAreNotFinite)
{
  // Beyond float's range a number reads as "%f" reads it, an infinity; a
  // tiny one as a zero, which is a corner like any other.
  const char* tokens[] = {"nan", "NaN", "-nan", "inf", "-Infinity", "1e39", "-1e39", "1e308", "1e999"};
  // This facet spans 0 to 2 while the dropped ones hold 5s and 9s, so any coordinate leaking from
  // them into the box would show.
  const std::string good = "outer loop\nvertex 0 0 0\nvertex 2 0 0\nvertex 0 2 0\nendloop\n";
  for (const char* token : tokens) {
    SCOPED_TRACE(token);
    for (int corner = 0; corner < 3; ++corner) {
      std::string bad = "outer loop\n";
      for (int k = 0; k < 3; ++k)
        bad += k == corner ? std::string("vertex 5 ") + token + " 5\n" : "vertex 9 9 9\n";
      bad += "endloop\n";
      twStlFacets facets;
      // A bad facet on each side checks that dropping one disturbs neither the facet after it nor
      // the one before. The text is a temporary, gone before the corners are read, so text facets
      // must not depend on their input as binary ones do.
      ASSERT_EQ(twStlParser::Read(Text(bad + good + bad), facets), Status::Ok);
      ASSERT_EQ(facets.count, 1u);
      EXPECT_EQ(facets.nonFinite, 2u);
      EXPECT_EQ(facets.Corner(0, 1), twVec3f(2, 0, 0));
      EXPECT_EQ(facets.boxMin, twVec3d(0, 0, 0)) << "the box holds the kept facet alone";
      EXPECT_EQ(facets.boxMax, twVec3d(2, 2, 0));
    }
  }
  twStlFacets tiny;
  ASSERT_EQ(twStlParser::Read(Text("outer loop\nvertex 1e-50 -1e-50 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\n"), tiny),
            Status::Ok);
  ASSERT_EQ(tiny.count, 1u);
  EXPECT_EQ(tiny.nonFinite, 0u);
  EXPECT_EQ(tiny.Corner(0, 0).x, 0.0f);
  // The sign bit is tested because -0.0f == 0.0f, so a plain comparison would not notice a lost
  // sign.
  EXPECT_TRUE(std::signbit(tiny.Corner(0, 0).y));
}

TEST(StlParserTest, DropsBinaryFacetsWithCornersThatAreNotFinite)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Enough records for the vector pass and its scalar tail, the bad ones
  // first, last and between, each corner of a facet in turn.
  std::vector<StlFacet> records;
  // The attribute words of the good records in file order. Each word equals the record's v, so the
  // loop below can work out the expected corners from it.
  std::vector<uint16_t> keptWords;
  for (int i = 0; i < 40; ++i) {
    const float v = float(i);
    // Bad records are 0, 7, 14, 21, 28, 35 and 39, which leaves 33 of the 40.
    if (i % 7 == 0 || i == 39) {
      float c[9] = {v, v, v, v + 1, v, v, v, v + 1, v};
      // Record 39 gets -inf in its last coordinate. The others move one coordinate on each time,
      // NaN and infinity by turns: for i = 21, i / 7 = 3 puts an infinity in the second corner's
      // x. Their words start at 1000, so one kept by mistake stands out.
      c[i == 39 ? 8 : (i / 7) % 9] = i == 39 ? -inf : ((i / 7) % 2 ? inf : nan);
      records.push_back(StlBytes::Facet(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], uint16_t(1000 + i)));
    } else {
      records.push_back(StlBytes::Facet(v, v, v, v + 1, v, v, v, v + 1, v, uint16_t(i)));
      keptWords.push_back(uint16_t(i));
    }
  }
  const std::string bytes = StlBytes::Binary(records);
  twStlFacets facets;
  ASSERT_EQ(twStlParser::Read(bytes, facets), Status::Ok);
  ASSERT_EQ(facets.count, keptWords.size());
  EXPECT_EQ(facets.nonFinite, records.size() - keptWords.size());
  for (uint32_t i = 0; i < facets.count; ++i) {
    SCOPED_TRACE(i);
    const float v = float(keptWords[i]);
    EXPECT_EQ(facets.Attribute(i), keptWords[i]) << "the kept records keep their words and order";
    EXPECT_EQ(facets.Corner(i, 0), twVec3f(v, v, v));
    EXPECT_EQ(facets.Corner(i, 2), twVec3f(v, v + 1, v));
  }
  // Record 0 is dropped, so the box starts at 1. The last kept record is 38, whose corners reach
  // 39 in x and y but 38 in z.
  EXPECT_EQ(facets.boxMin, twVec3d(1, 1, 1));
  EXPECT_EQ(facets.boxMax, twVec3d(39, 39, 38));

  // A cut file with bad records keeps its count as the promise.
  std::string cut = bytes;
  // Record 39 is now incomplete, leaving 39 whole records: 33 kept and 6 bad. The same facets
  // object is reused, so Read must replace the earlier counts, not add to them.
  cut.resize(cut.size() - 10);
  ASSERT_EQ(twStlParser::Read(cut, facets), Status::Ok);
  EXPECT_EQ(facets.promised, 40);
  EXPECT_EQ(facets.count + facets.nonFinite, 39u);
}

TEST(StlParserTest, ReadsEveryNumberAsFromCharsDoes)
{
  // Random floats and doubles printed the ways exporters print them, a few
  // hand-picked edges among them (float midpoints, subnormals, long
  // digit runs, exponents at the ends of the fast range).
  std::vector<std::string> numbers = {"0.5",
                                      "-0",
                                      ".25",
                                      "7.",
                                      "1e-22",
                                      "1e22",
                                      "9007199254740993",
                                      "16777217",
                                      "16777219",
                                      "0.1000000000000000055511151231257827",
                                      "1.00000005960464477539062500000000001",
                                      "1.000000059604644775390625",
                                      "3.4028235677973366e38",
                                      "1.4e-45",
                                      "1.1754942e-38",
                                      "123456789012345678901234567890",
                                      "1E+00"};
  // A fixed seed and unsigned arithmetic that wraps at 2^64 give the same numbers on every run, so
  // a failure can be repeated.
  uint64_t state = 12345;
  const auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state;
  };
  const char* formats[] = {"%e", "%f", "%.9g", "%.17g", "%.3f", "%.12e"};
  // The widest text is a %.3f of a value just under 2^124: 38 digits, a point, 3 decimals and a
  // sign, 43 characters in all.
  char text[128];
  for (int i = 0; i < 3000; ++i) {
    const uint64_t bits = next();
    // Magnitudes that STL files hold, and a few anywhere in float's range.
    double value = std::ldexp(double(bits >> 11) / double(1ull << 53), int(next() % 40) - 20);
    if (i % 10 == 0)
      value = std::ldexp(double(bits >> 11) / double(1ull << 53), int(next() % 250) - 125);
    if (bits & 1)
      value = -value;
    // Odd turns print the full double and even ones a value that is exactly a float. As i % 6 has
    // the parity of i, %f, %.17g and %.12e get the doubles.
    std::snprintf(text, sizeof text, formats[i % 6], i % 2 ? value : double(float(value)));
    numbers.push_back(text);
  }
  std::string stl = "solid n\nfacet\nouter loop\n";
  // Each number is the x of one vertex, and every third vertex closes its loop. With 17 + 3000
  // numbers the last two stay in an open loop and give no facet, which matches the rounded-down
  // division below.
  for (size_t i = 0; i < numbers.size(); ++i)
    stl += "vertex " + numbers[i] + " 0 0\n" + (i % 3 == 2 ? "endloop\nouter loop\n" : "");
  twStlFacets facets;
  ASSERT_EQ(twStlParser::Read(stl, facets), Status::Ok);
  ASSERT_EQ(facets.count, numbers.size() / 3);
  for (uint32_t i = 0; i < facets.count; ++i)
    for (int k = 0; k < 3; ++k) {
      const std::string& number = numbers[3 * i + k];
      float expected = 0;
      // Parses straight to float, since going through double rounds twice:
      // 1.00000005960464477539062500000000001 would become the exact tie 1 + 2^-24 and then 1,
      // where the right answer is the next float above 1.
      const auto result = std::from_chars(number.data(), number.data() + number.size(), expected);
      ASSERT_EQ(result.ec, std::errc()) << number;
      const float got = facets.Corner(i, k).x;
      // Compares bytes so that "-0" read as +0 fails.
      EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << number << " read as " << got << ", not " << expected;
    }
}

TEST(StlParserTest, CutsLinesAfter4095Bytes)
{
  // The blanks push the keyword past the cut: the vertex line then starts
  // with its numbers, which no keyword precedes.
  const std::string pad(4095 - 3, ' ');
  // The 4092 blanks and "ver" fill 4095 bytes, so the rest, "tex 0 1 0", is not a vertex line. The
  // loop ends with two corners and yields no facet, but no error either.
  const std::string split = "solid x\nfacet\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n" + pad + "vertex 0 1 0\nendloop\n";
  twStlFacets facets;
  ASSERT_EQ(twStlParser::Read(split, facets), Status::Ok);
  EXPECT_EQ(facets.count, 0u);

  const std::string whole = "solid x\nfacet\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n" + pad.substr(10) +
                            "vertex 0 1 0\nendloop\n";
  ASSERT_EQ(twStlParser::Read(whole, facets), Status::Ok);
  EXPECT_EQ(facets.count, 1u);
}

}  // namespace
