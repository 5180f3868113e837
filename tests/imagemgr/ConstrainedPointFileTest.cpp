// The constrained-point side files of map baking as the passes and fillers
// meet them: created whole and exclusively in a scratch folder, written by
// the rasterizer's level mode through a real image of the module, read back
// byte by byte.

#include "twConstrainedPointFile.h"
#include "twImageImpl.h"
#include "twRasterContext.h"
#include "twRasterVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace constrainedPointFileTest {

namespace fs = std::filesystem;

class ScratchFolder {
public:
  ScratchFolder()
  {
    std::string pattern = (fs::temp_directory_path() / "twcpXXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~ScratchFolder()
  {
    std::error_code ignored;
    if (!path_.empty())
      fs::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  bool Ok() const { return !path_.empty(); }

private:
  std::string path_;
};

std::vector<uint8_t> ReadBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t at)
{
  return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
         uint32_t(bytes[at + 3]) << 24;
}

float FloatAt(const std::vector<uint8_t>& bytes, size_t at)
{
  const uint32_t word = WordAt(bytes, at);
  float f;
  std::memcpy(&f, &word, 4);
  return f;
}

// A face's corner k placed as the passes place it: UV (u, v) at
// (W u - 0.5, H v - 0.5), the corner's barycentric weights as (s, t).
twRasterVertex Corner(float u, float v, int k, int width, int height)
{
  twRasterVertex r;
  r.x = width * u - 0.5f;
  r.y = height * v - 0.5f;
  r.s = k == 0 ? 1.0f : 1e-8f;
  r.t = k == 1 ? 1.0f : 1e-8f;
  return r;
}

class ConstrainedPointFileTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(scratch_.Ok()); }
  ScratchFolder scratch_;
};

TEST_F(ConstrainedPointFileTest, ANewFileHoldsItsHeaderAndEveryRecordEmpty)
{
  const std::string path = scratch_.File("x_base.cp");
  twConstrainedPointFile file;
  ASSERT_TRUE(file.Create(path, 4, 3));
  EXPECT_TRUE(file.IsOpen());
  EXPECT_TRUE(file.Matches(4, 3));
  EXPECT_FALSE(file.Matches(3, 4));
  file.Close();

  std::vector<uint8_t> expected(128 + 20 * 12, 0);
  expected[0] = 4;
  expected[4] = 3;
  for (size_t r = 0; r < 12; ++r)
    expected[128 + 20 * r] = 0xFF;
  EXPECT_EQ(ReadBytes(path), expected);

  // A file of many megabytes is written in several calls, some of which
  // end inside a record: every record is still empty and whole.
  const std::string large = scratch_.File("y_base.cp");
  const int W = 1021, H = 997;
  ASSERT_TRUE(file.Create(large, W, H));
  file.Close();
  std::vector<uint8_t> whole(128 + 20 * size_t(W) * H, 0);
  whole[0] = uint8_t(W & 0xFF);
  whole[1] = uint8_t(W >> 8);
  whole[4] = uint8_t(H & 0xFF);
  whole[5] = uint8_t(H >> 8);
  for (size_t r = 0; r < size_t(W) * H; ++r)
    whole[128 + 20 * r] = 0xFF;
  EXPECT_TRUE(ReadBytes(large) == whole);
}

// The level pass's first triangle of a 4 x 3 map: the face (0, 0), (1, 0),
// (0, 1) in UV.  Its covered pixels hold {3, mesh 7, face 5, s, t} with
// s, t the weights of the first two corners at the pixel centre; the others
// stay empty.  Pixels are white at span ends, black inside.
TEST_F(ConstrainedPointFileTest, OneLevelPassTriangleGivesTheGoldenRecords)
{
  const int W = 4, H = 3;
  const std::string path = scratch_.File("x_0.cp");
  twConstrainedPointFile file;
  ASSERT_TRUE(file.Create(path, W, H));
  twImageImpl image(nullptr, W, H, 4);
  image.Fill(0);
  twRasterContext context(nullptr);
  context.SetLevelPointFile(&file);
  context.SetCurrentMesh(7);
  context.SetCurrentFace(5);
  image.RasterizeTriangle(context, 0, Corner(0, 0, 0, W, H), Corner(1, 0, 1, W, H), Corner(0, 1, 2, W, H));
  file.Close();

  // Covered: rows 0..2 from column 0 to floor of the slanted edge.
  const int lastColumn[H] = {2, 1, 0};
  const std::vector<uint8_t> bytes = ReadBytes(path);
  ASSERT_EQ(bytes.size(), 128u + 20u * W * H);
  EXPECT_EQ(WordAt(bytes, 0), uint32_t(W));
  EXPECT_EQ(WordAt(bytes, 4), uint32_t(H));
  for (size_t i = 8; i < 128; ++i)
    ASSERT_EQ(bytes[i], 0) << "header byte " << i;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
      const size_t at = 128 + 20 * size_t(y * W + x);
      const bool covered = x <= lastColumn[y];
      EXPECT_EQ(bytes[at], covered ? 3 : 0xFF);
      EXPECT_EQ(bytes[at + 1], 0);
      EXPECT_EQ(bytes[at + 2], 0);
      EXPECT_EQ(bytes[at + 3], 0);
      if (!covered) {
        for (size_t k = 4; k < 20; ++k)
          EXPECT_EQ(bytes[at + k], 0);
        EXPECT_EQ(image.Word(size_t(y * W + x)), 0u);
        continue;
      }
      EXPECT_EQ(WordAt(bytes, at + 4), 7u);
      EXPECT_EQ(WordAt(bytes, at + 8), 5u);
      const double u = (x + 0.5) / W, v = (y + 0.5) / H;
      EXPECT_NEAR(FloatAt(bytes, at + 12), 1.0 - u - v, 1e-6);
      EXPECT_NEAR(FloatAt(bytes, at + 16), u, 1e-6);
      const bool spanEnd = x == 0 || x == lastColumn[y];
      EXPECT_EQ(image.Word(size_t(y * W + x)), spanEnd ? 0xFFFFFFFFu : 0xFF000000u);
    }
}

TEST_F(ConstrainedPointFileTest, AFileKeepsItsLengthWhenDrawnOver)
{
  const int W = 512, H = 512;
  const std::string path = scratch_.File("m_base.cp");
  const uintmax_t length = 128 + 20ull * W * H;
  twConstrainedPointFile file;
  ASSERT_TRUE(file.Create(path, W, H));
  EXPECT_EQ(fs::file_size(path), length);
  twImageImpl image(nullptr, W, H, 4);
  twRasterContext context(nullptr);
  context.SetLevelPointFile(&file);
  context.SetCurrentMesh(0);
  // The whole square, and a triangle reaching far outside it.
  context.SetCurrentFace(0);
  image.RasterizeTriangle(context, 0, Corner(0, 0, 0, W, H), Corner(1, 0, 1, W, H), Corner(1, 1, 2, W, H));
  context.SetCurrentFace(1);
  image.RasterizeTriangle(context, 0, Corner(-1, -1, 0, W, H), Corner(2, 1, 1, W, H), Corner(0, 3, 2, W, H));
  file.Close();
  EXPECT_EQ(fs::file_size(path), length);
  const std::vector<uint8_t> bytes = ReadBytes(path);
  EXPECT_EQ(bytes[128 + 20 * (W - 1)], 3) << "pixel (511, 0) covered by the first triangle";
}

TEST_F(ConstrainedPointFileTest, AFileTheRunDidNotMakeIsNeitherOverwrittenNorDeleted)
{
  const std::string path = scratch_.File("x_base.cp");
  const std::vector<uint8_t> theirs = {'k', 'e', 'e', 'p'};
  WriteBytes(path, theirs);
  twConstrainedPointFile file;
  EXPECT_FALSE(file.Create(path, 4, 3));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(file.Remove());
  EXPECT_EQ(ReadBytes(path), theirs);

  // Opened for reading it is not the run's either.
  twConstrainedPointFile reader;
  EXPECT_FALSE(reader.Open(path)) << "shorter than a header";
  EXPECT_FALSE(reader.Remove());
  EXPECT_TRUE(fs::exists(path));
}

TEST_F(ConstrainedPointFileTest, RemoveDeletesWhatCreateMadeAndNothingThatTookItsName)
{
  const std::string path = scratch_.File("x_1.cp");
  {
    twConstrainedPointFile file;
    ASSERT_TRUE(file.Create(path, 2, 2));
    EXPECT_TRUE(file.Remove());
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(file.Remove()) << "once only";
  }
  twConstrainedPointFile file;
  ASSERT_TRUE(file.Create(path, 2, 2));
  file.Close();
  fs::remove(path);
  WriteBytes(path, {'n', 'e', 'w'});
  EXPECT_FALSE(file.Remove());
  EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{'n', 'e', 'w'}));
}

TEST_F(ConstrainedPointFileTest, ASizeThatIsNotPositiveOrAMissingFolderCreatesNothing)
{
  twConstrainedPointFile file;
  EXPECT_FALSE(file.Create(scratch_.File("a.cp"), 0, 3));
  EXPECT_FALSE(file.Create(scratch_.File("b.cp"), 3, -1));
  EXPECT_FALSE(file.Create(scratch_.File("no/such/c.cp"), 3, 3));
  EXPECT_FALSE(fs::exists(scratch_.File("a.cp")));
  EXPECT_FALSE(fs::exists(scratch_.File("b.cp")));
}

TEST_F(ConstrainedPointFileTest, RecordsGoFieldByFieldAndReadBackWithinTheFileOnly)
{
  const std::string path = scratch_.File("r.cp");
  twConstrainedPointFile file;
  ASSERT_TRUE(file.Create(path, 3, 2));
  ConstrainedPoint face;
  face.kind = 3;
  face.meshId = 0x01020304;
  face.element = -2;
  face.face = {0.25f, -0.5f};
  file.Write(4, face);
  ConstrainedPoint edge;
  edge.kind = 2;
  edge.meshId = 1;
  edge.element = 9;
  edge.edge = {8, 0.75f};
  file.Write(5, edge);
  file.Write(6, face);  // past the records: ignored
  file.Write(size_t(-1), face);

  ConstrainedPoint back;
  ASSERT_TRUE(file.Read(4, &back));
  EXPECT_EQ(back.kind, 3);
  EXPECT_EQ(back.meshId, 0x01020304);
  EXPECT_EQ(back.element, -2);
  EXPECT_EQ(back.face.u, 0.25f);
  EXPECT_EQ(back.face.v, -0.5f);
  ASSERT_TRUE(file.Read(5, &back));
  EXPECT_EQ(back.edge.vertex, 8);
  EXPECT_EQ(back.edge.t, 0.75f);
  EXPECT_FALSE(file.Read(0, &back)) << "empty record";
  EXPECT_FALSE(file.Read(6, &back));
  file.Close();

  const std::vector<uint8_t> bytes = ReadBytes(path);
  ASSERT_EQ(bytes.size(), 128u + 20u * 6);
  const size_t at = 128 + 20 * 4;
  const std::vector<uint8_t> record(bytes.begin() + at, bytes.begin() + at + 20);
  const std::vector<uint8_t> expected = {3, 0, 0, 0, 0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF,
                                         0, 0, 0x80, 0x3E, 0, 0, 0, 0xBF};
  EXPECT_EQ(record, expected);

  twConstrainedPointFile reader;
  ASSERT_TRUE(reader.Open(path));
  EXPECT_TRUE(reader.Matches(3, 2));
  ASSERT_TRUE(reader.Read(4, &back));
  EXPECT_EQ(back.meshId, 0x01020304);
  reader.Write(0, face);  // read-only: ignored
  EXPECT_FALSE(reader.Read(0, &back));
}

// What a reader meets in a damaged or foreign file: it opens what has a
// header, but only a header and length that fit the image pass Matches,
// and reads never leave the records the file holds.
TEST_F(ConstrainedPointFileTest, ShortOrMismatchedFilesDoNotMatch)
{
  auto header = [](int32_t w, int32_t h, size_t records) {
    std::vector<uint8_t> bytes(128 + 20 * records, 0);
    std::memcpy(bytes.data(), &w, 4);
    std::memcpy(bytes.data() + 4, &h, 4);
    for (size_t r = 0; r < records; ++r)
      bytes[128 + 20 * r] = 3;
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool opens;
    size_t readable;  // records Read accepts
  };
  std::vector<uint8_t> longer = header(4, 3, 12);
  longer.push_back(0);
  const Case cases[] = {
      {"empty", {}, false, 0},
      {"shorter than a header", std::vector<uint8_t>(127, 0), false, 0},
      {"header only", header(4, 3, 0), true, 0},
      {"records missing", header(4, 3, 11), true, 11},
      {"a byte past the records", longer, true, 12},
      {"other width", header(3, 4, 12), true, 12},
      {"negative size", header(-4, -3, 12), true, 0},
      {"huge size", header(0x7FFFFFFF, 0x7FFFFFFF, 2), true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = scratch_.File("fuzz.cp");
    WriteBytes(path, c.bytes);
    twConstrainedPointFile file;
    EXPECT_EQ(file.Open(path), c.opens);
    EXPECT_FALSE(file.Matches(4, 3));
    ConstrainedPoint p;
    for (size_t i = 0; i < 14; ++i)
      EXPECT_EQ(file.Read(i, &p), i < c.readable) << "record " << i;
    file.Close();
    fs::remove(path);
  }
  const std::string path = scratch_.File("fits.cp");
  WriteBytes(path, header(4, 3, 12));
  twConstrainedPointFile file;
  ASSERT_TRUE(file.Open(path));
  EXPECT_TRUE(file.Matches(4, 3));
}

}  // namespace constrainedPointFileTest
