// The STL writer into memory, read back by the parser.

#include "twChunkWriter.h"
#include "twStlParser.h"
#include "twStlWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

std::string Bytes(const twChunkWriter& out) { return std::string(out.Buffer().begin(), out.Buffer().end()); }

// The first corner is exact in binary and in six decimals. The others are harder: a negative zero,
// 1e-7, which "%f" prints as 0.000000, and values with more digits than a float holds.
const twVec3f kCorners[3] = {{0.5f, -1.25f, 3.0f}, {1e6f, 2.0f, -0.0f}, {1e-7f, 123.456789f, -98765.4321f}};

TEST(StlWriterTest, BinaryHasTheHeaderCountAndRecords)
{
  twChunkWriter out;
  twStlWriter writer(out);
  // The count announced here is one too high for the two facets that follow. SetCount replaces it,
  // which the parser confirms with a count of 2.
  ASSERT_TRUE(writer.BeginBinary(3));
  ASSERT_TRUE(writer.BinaryFacet(twVec3f(0, 0, 1), kCorners));
  ASSERT_TRUE(writer.BinaryFacet(twVec3f(1, 0, 0), kCorners));
  ASSERT_TRUE(writer.SetCount(2));
  const std::string bytes = Bytes(out);
  // An 80-byte header and a 4-byte count make 84. A record takes 12 bytes of normal, 36 of corners
  // and 2 of attribute.
  ASSERT_EQ(bytes.size(), 84u + 2 * 50);
  // The explicit length keeps the NUL after the 15 characters in the comparison.
  EXPECT_EQ(bytes.substr(0, 16), std::string("STLEXP - Binary\0", 16));
  EXPECT_EQ(bytes.substr(16, 64), std::string(64, '\0'));

  twStlFacets facets;
  ASSERT_EQ(twStlParser::Read(bytes, facets), twStlParser::Status::Ok);
  ASSERT_EQ(facets.count, 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(facets.Corner(i, k), kCorners[k]);
    EXPECT_EQ(facets.Attribute(i), 0);
  }
  // The second normal starts at byte 134, which is not aligned for a float, hence the copy.
  float normal[3];
  std::memcpy(normal, bytes.data() + 84 + 50, sizeof normal);
  EXPECT_EQ(twVec3f(normal[0], normal[1], normal[2]), twVec3f(1, 0, 0));
}

TEST(StlWriterTest, TextIsWrittenLineByLineAsPrintfWould)
{
  twChunkWriter out;
  twStlWriter writer(out);
  writer.BeginSolid();
  writer.TextFacet(twVec3f(0, 0, 1), kCorners);
  writer.EndSolid();
  ASSERT_TRUE(out.Ok());

  std::string expected = "SOLID untitled_1\nFACET NORMAL 0.000000 0.000000 1.000000\nOUTER LOOP\n";
  char line[256];
  for (const twVec3f& c : kCorners) {
    std::snprintf(line, sizeof line, "VERTEX %f %f %f\n", c.x, c.y, c.z);
    expected += line;
  }
  expected += "ENDLOOP\nENDFACET\nEND SOLID\n";
  EXPECT_EQ(Bytes(out), expected);

  twStlFacets facets;
  ASSERT_EQ(twStlParser::Read(Bytes(out), facets), twStlParser::Status::Ok);
  ASSERT_EQ(facets.count, 1u);
  // Corners 1 and 2 lose digits in text, so only the exact corner is compared.
  EXPECT_EQ(facets.Corner(0, 0), kCorners[0]);
}

TEST(StlWriterTest, TextNumbersMatchPrintfForEveryKindOfFloat)
{
  // Some entries sit on edges: 5e-7f lies next to the rounding step of the sixth decimal,
  // 999999.9999f is already 1000000 as a float, and 3.4028235e38f needs 39 digits before the
  // point.
  const float values[] = {0.0f, -0.0f, 1.0f / 3.0f, -2.5e-7f, 5e-7f, 123456.789f, 3.4028235e38f, -1.17549435e-38f,
                          std::numeric_limits<float>::infinity(), 16777217.0f, 0.0000005f, 999999.9999f};
  for (float v : values) {
    twChunkWriter out;
    twStlWriter writer(out);
    const twVec3f corners[3] = {{v, v, v}, {v, v, v}, {v, v, v}};
    writer.TextFacet(twVec3f(v, 0, 0), corners);
    char expected[256];
    std::snprintf(expected, sizeof expected, "FACET NORMAL %f %f %f\n", v, 0.0f, 0.0f);
    EXPECT_EQ(Bytes(out).substr(0, std::strlen(expected)), expected) << v;
  }
}

}  // namespace
