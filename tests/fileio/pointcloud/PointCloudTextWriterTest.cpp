// The writer's lines against printf's own formatting of the same values,
// and its failure reports: a file that cannot be made, a disk that is full.

#include "FileSizeLimit.h"
#include "PointCloudTestSupport.h"
#include "twPointCloudTextWriter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Each test gets a folder of its own under /tmp, made before it and removed with all its contents
// after it, so a directory listing shows just what that test left there.
class PointCloudTextWriterTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // mkdtemp overwrites the six X's in place, so the pattern has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/twPointCloudWriterXXXXXX";
    folder_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
};

// The expected text for one line. snprintf cuts at 511 characters; a value near -FLT_MAX takes up
// to 47 in %f, so six of them with colours and spaces stay below 300.
std::string Printf(const char* format, auto... values)
{
  char line[512];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

TEST_F(PointCloudTextWriterTest, LinesReadAsPrintfWouldPrintThem)
{
  // Ties at the sixth decimal (1/128 = 0.0078125), negative zero, the
  // float range's ends and values that are not numbers.
  const float values[] = {0.0f, -0.0f, 1.0f / 128, -1.0f / 128, 0.1f, 123.456789f, -45.678901f, 1e-7f,
                          1e30f, -FLT_MAX, FLT_MIN, NAN, -INFINITY, 2048.0005f};
  TData32 colour;
  colour.rgba = {255, 0, 128, 255};
  const fs::path file = folder_ / "lines.txt";
  std::string expected;
  {
    twPointCloudTextWriter writer;
    ASSERT_TRUE(writer.Open(file.string()));
    writer.Count(42);
    expected += "42\n";
    for (float v : values) {
      const twVec3f p(v, -v, v * 0.5f);
      // Widening a float to double is exact, so printf sees the float's own value: 1/128 is
      // exactly 0.0078125 and prints as 0.007812, the tie going to the even digit.
      const double x = p.x, y = p.y, z = p.z;
      writer.Point(p);
      expected += Printf("%f %f %f\n", x, y, z);
      writer.PointColour(p, colour);
      expected += Printf("%f %f %f %d %d %d\n", x, y, z, 255, 0, 128);
      writer.PointNormal(p, p);
      expected += Printf("%f %f %f %f %f %f\n", x, y, z, x, y, z);
      writer.PointColourNormal(p, colour, p);
      expected += Printf("%f %f %f %d %d %d %f %f %f\n", x, y, z, 255, 0, 128, x, y, z);
      writer.PointIntensity(p, -2048);
      expected += Printf("%f %f %f %d\n", x, y, z, -2048);
      writer.PointIntensityColour(p, 2047, colour);
      expected += Printf("%f %f %f %d %d %d %d\n", x, y, z, 2047, 255, 0, 128);
      writer.SlicePoint(p.x, p.y, p.z);
      expected += Printf("%.3f %.3f %.3f\n", x, y, z);
    }
    writer.VertexListHead(1);
    writer.VertexListPoint(0, twVec3f(1.5f, -2.25f, 0.0078125f));
    writer.VertexListTail();
    expected += "Named object: \"TWI_Cloud_Data\"\nTri-mesh, Vertices: 1     Faces: 0\nVertex list:\n";
    expected += Printf("Vertex %d:  X: %f     Y: %f     Z: %f\n", 0, 1.5, -2.25, 0.0078125);
    expected += "Face list:\n";
    EXPECT_TRUE(writer.Close());
  }
  EXPECT_EQ(ReadFile(file), expected);
}

TEST_F(PointCloudTextWriterTest, LongOutputArrivesWhole)
{
  const fs::path file = folder_ / "long.txt";
  twPointCloudTextWriter writer;
  ASSERT_TRUE(writer.Open(file.string()));
  const int count = 100000;
  // About 3.2 MB of text in total. Whole numbers up to 99999 are exact in a float, so the last
  // line is known to the digit.
  for (int i = 0; i < count; ++i)
    writer.Point(twVec3f(float(i), 0.5f, -1.0f));
  ASSERT_TRUE(writer.Close());
  const std::string text = ReadFile(file);
  // The newline count shows lines lost or doubled on the way; the check of the ending shows a tail
  // that was not flushed.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), count);
  EXPECT_TRUE(text.ends_with("\n99999.000000 0.500000 -1.000000\n"));
}

TEST_F(PointCloudTextWriterTest, FailuresAreReportedNotSwallowed)
{
  twPointCloudTextWriter writer;
  // The parent folder does not exist. The same writer is opened again below, so a failed Open must
  // leave it usable.
  EXPECT_FALSE(writer.Open((folder_ / "missing" / "x.xyz").string()));
  EXPECT_FALSE(writer.Close()) << "nothing open, nothing written";

  // A full disk: the export says so, and the file the user had stays.
  const fs::path file = folder_ / "full.xyz";
  WriteFile(file, "1\n0.000000 0.000000 0.000000\n");
  ASSERT_TRUE(writer.Open(file.string()));
  writer.Count(1);
  writer.Point(twVec3f(1, 2, 3));
  {
    // The limit is in force only around Close. The pending text is 2 + 27 = 29 bytes, more than
    // the 8 allowed, so it cannot be written out whole.
    const FileSizeLimit full(8);
    EXPECT_FALSE(writer.Close()) << "the disk was full: the export must say so";
  }
  EXPECT_EQ(ReadFile(file), "1\n0.000000 0.000000 0.000000\n");
  // One entry means that the failed export left no partial or temporary file beside the user's.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

}  // namespace
