// The scan dump against the independent VRD byte builder and the real
// reader: what the scanner writes must be what the format says and what
// twVRDFileIO reads back, frame by frame, with the counts and times patched.

#include "FileSizeLimit.h"
#include "ScopedEnv.h"
#include "twVrdDumpWriter.h"

#include "VrdFixture.h"
#include "twStringConv.h"
#include "twTaskDataOstrelZnvControl.h"
#include "twVrdParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <optional>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using Record = twTaskDataOstrelZnvControl;
using Point = twZnv::ScanPoint;

constexpr int32_t kStepsPerTurn = 3200;
// Offsets in the file: the header's machine name and firmware number, and
// the first record's scan time.
constexpr size_t kMachineAt = 258;
constexpr size_t kFirmwareAt = 278;
constexpr size_t kFirstRecordAt = 294;
constexpr size_t kTimeInRecord = 164;

class ScratchFolder {
public:
  ScratchFolder()
  {
    char pattern[] = "/tmp/twVrdDumpTestXXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~ScratchFolder() { fs::remove_all(path_); }
  const std::string& Path() const { return path_; }

private:
  std::string path_;
};

void SetText(char16_t (&field)[Record::kTextUnits], const std::string& text)
{
  std::fill(std::begin(field), std::end(field), u'\0');
  const std::u16string units = twWideToUtf16(twUtf8ToWide(text));
  std::copy(units.begin(), units.end(), field);
}

std::string GetText(const char16_t (&field)[Record::kTextUnits])
{
  return twWideToUtf8(twUtf16ToWide(std::u16string(field)));
}

std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

int32_t I32At(const std::string& bytes, size_t at)
{
  uint32_t v = 0;
  for (int k = 3; k >= 0; --k)
    v = (v << 8) | static_cast<unsigned char>(bytes.at(at + k));
  return static_cast<int32_t>(v);
}

// The frame values the builder writes into every record.
twVrdDumpWriter::FrameHeader BuilderFrame(int32_t position)
{
  twVrdDumpWriter::FrameHeader frame;
  std::copy_n(std::array{1000, 1000, 1000}.begin(), 3, frame.resolution);
  std::copy_n(std::array{-4000, -3000, 0, 4000, 3000, 0}.begin(), 6, frame.limits);
  frame.stepsPerTurn = kStepsPerTurn;
  frame.frameAngleSteps = position;
  frame.widthPitchSteps = frame.heightPitchSteps = 10;
  frame.widthMinSteps = -4000;
  frame.heightMinSteps = -3000;
  frame.widthMaxSteps = 4000;
  frame.heightMaxSteps = 3000;
  // Replaced by the measured time: the builder expects 12.
  frame.estimatedSeconds = 40;
  return frame;
}

// A planar line as the driver delivers it: width along x, depth in y,
// the line's height in z; every thirteenth point unmeasured, with the
// driver's far-away marker coordinate.
std::vector<Point> Line(int line, int count)
{
  std::vector<Point> points;
  for (int i = 0; i < count; ++i) {
    if (i % 13 == 5)
      points.push_back({twZnv::kInvalidCoordinate, twZnv::kInvalidCoordinate, line * 10, 0});
    else
      points.push_back({i * 10 - 500, 300 + i % 7, line * 10, 1});
  }
  return points;
}

// What the format stores for a driver point of a frame at turntable
// position `position`, the record's resolutions being equal: the point
// turned by the position's angle, rounded to the nearest step.
void AddExpected(VrdRecord& record, const Point& p, int32_t position)
{
  const double angle = double(position) / kStepsPerTurn * 2.0 * std::numbers::pi;
  const double c = std::cos(angle), s = std::sin(angle);
  const double u = double(p.x), w = -double(p.y);
  const auto steps = [](double v) {
    return v >= 2147483647.0 ? INT32_MAX : v <= -2147483648.0 ? INT32_MIN : int32_t(std::lround(v));
  };
  const int32_t a = steps(u * c - w * s), b = p.z, cc = steps(u * s + w * c);
  if (p.valid)
    record.Valid(a, b, cc);
  else
    record.Invalid(a, b, cc);
}

// Triangles between neighbouring lines by their dump numbers, as the
// meshing names them through each vertex's dump number.
std::vector<int32_t> Strip(int32_t first, int32_t next, int32_t count)
{
  std::vector<int32_t> corners;
  for (int32_t i = 0; i + 1 < count; ++i)
    corners.insert(corners.end(), {first + i, first + i + 1, next + i});
  return corners;
}

class VrdDumpWriterTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    record_ = std::make_unique<Record>();
    record_->scanKind = twZnv::kModePlanar;
    SetText(record_->filePath, dir_.Path());
    SetText(record_->fileBaseFileName, "Scan1");
  }

  twVrdDumpWriter::Clock Clock()
  {
    return [this] { return now_; };
  }

  // One frame: its lines (lengths), the seconds it takes and its faces.
  void Frame(twVrdDumpWriter& writer, int32_t position, const std::vector<int>& lengths, int64_t seconds,
             std::vector<int32_t> corners, VrdRecord* expected)
  {
    const auto frame = BuilderFrame(position);
    ASSERT_TRUE(writer.BeginRecord(frame));
    if (expected) {
      expected->stepsPerTurn = kStepsPerTurn;
      expected->position = position;
    }
    for (size_t line = 0; line < lengths.size(); ++line) {
      const auto points = Line(int(line), lengths[line]);
      ASSERT_TRUE(writer.WriteVrdScanLine(points));
      if (expected) {
        expected->Line();
        for (const Point& p : points)
          AddExpected(*expected, p, position);
      }
    }
    now_ += seconds;
    ASSERT_TRUE(writer.EndRecord(corners));
    if (expected)
      for (size_t k = 0; k + 2 < corners.size(); k += 3)
        expected->Triangle(corners[k], corners[k + 1], corners[k + 2]);
  }

  std::string DumpPath() const { return GetText(record_->dumpFileName); }

  ScratchFolder dir_;
  std::unique_ptr<Record> record_;
  int64_t now_ = 1765000000;
};

TEST_F(VrdDumpWriterTest, PlanarScanIsByteForByteTheFormatAndReadsBack)
{
  VrdRecord first, second;
  {
    twVrdDumpWriter writer(Clock());
    ASSERT_TRUE(writer.Open(*record_, "ZNV-2", "120 ZNV-2"));
    std::vector<int32_t> faces = Strip(0, 100, 100);
    const auto upper = Strip(100, 220, 90);
    faces.insert(faces.end(), upper.begin(), upper.end());
    Frame(writer, 0, {100, 120, 90}, 12, faces, &first);
    // A turned frame: the file holds its points turned back to position 0.
    Frame(writer, 800, {40, 40}, 12, Strip(0, 40, 40), &second);
    EXPECT_EQ(writer.RecordCount(), 2);
    ASSERT_TRUE(writer.Close());
    EXPECT_FALSE(writer.IsOpen());
  }
  const std::string bytes = ReadFile(dir_.Path() + "/Scan1.vrd");
  EXPECT_EQ(DumpPath(), dir_.Path() + "/Scan1.vrd");

  EXPECT_EQ(I32At(bytes, kFirstRecordAt + 180), 310) << "vertex count patched, invalid points included";
  EXPECT_EQ(bytes, VrdBinary({first, second}, {.namesBlock = true}));

  twVrdDocument document;
  ASSERT_EQ(twVrdParser::Parse(bytes, document), twVrdParser::Status::Ok);
  ASSERT_EQ(document.scans.size(), 2u);
  const twVrdScan& scan = document.scans[0];
  ASSERT_EQ(scan.points.size(), 310u);
  EXPECT_EQ(scan.triangles.size(), 99u + 89u);
  // Point 1 of line 0: x -490, depth 301, height 0, in inches as (x, z, -y).
  EXPECT_NEAR(scan.points[1].x, -0.490f, 1e-6f);
  EXPECT_NEAR(scan.points[1].y, 0.0f, 1e-6f);
  EXPECT_NEAR(scan.points[1].z, -0.301f, 1e-6f);
  EXPECT_EQ(document.scans[1].turntablePosition, 800);
  EXPECT_EQ(document.scans[1].points.size(), 80u);
}

TEST_F(VrdDumpWriterTest, ATurnedFrameReadsBackAsTheTurnedPointWhateverTheResolutions)
{
  // The planar mode's resolutions: a width step is an eighth of a depth
  // step.  A point 1 inch across and 1 inch deep in a frame a quarter turn
  // round reads back 1 inch along x and 1 inch along z.
  twVrdDumpWriter writer(Clock());
  ASSERT_TRUE(writer.Open(*record_, "ZNV-2", "120 ZNV-2"));
  twVrdDumpWriter::FrameHeader frame = BuilderFrame(kStepsPerTurn / 4);
  std::copy_n(std::array{2032, 254, 254}.begin(), 3, frame.resolution);
  ASSERT_TRUE(writer.BeginRecord(frame));
  const std::vector<twZnv::ScanPoint> line = {{2032, 254, 127, 1}};
  ASSERT_TRUE(writer.WriteVrdScanLine(line));
  ASSERT_TRUE(writer.EndRecord({}));
  ASSERT_TRUE(writer.Close());

  twVrdDocument document;
  ASSERT_EQ(twVrdParser::Parse(ReadFile(DumpPath()), document), twVrdParser::Status::Ok);
  ASSERT_EQ(document.scans.size(), 1u);
  ASSERT_EQ(document.scans[0].points.size(), 1u);
  const twVec3f p = document.scans[0].points[0];
  EXPECT_NEAR(p.x, 1.0f, 1e-3f);
  EXPECT_NEAR(p.y, 0.5f, 1e-3f);
  EXPECT_NEAR(p.z, 1.0f, 1e-3f);
  // Both turned axes in the finer width steps: the record's resolutions
  // (the values after "OSER", 16 bytes into the first record) say so.
  const std::string bytes = ReadFile(DumpPath());
  constexpr size_t kResolutions = 294 + 16 + 4;
  EXPECT_EQ(I32At(bytes, kResolutions), 2032);
  EXPECT_EQ(I32At(bytes, kResolutions + 4), 254);
  EXPECT_EQ(I32At(bytes, kResolutions + 8), 2032);
}

TEST_F(VrdDumpWriterTest, AFrameOfManyFacesKeepsEveryFaceInOrder)
{
  // More faces than the writer encodes at once.
  VrdRecord big;
  {
    twVrdDumpWriter writer(Clock());
    ASSERT_TRUE(writer.Open(*record_, "ZNV-2", "120"));
    std::vector<int32_t> faces = Strip(0, 9000, 9000);
    const auto upper = Strip(9000, 18000, 9000);
    faces.insert(faces.end(), upper.begin(), upper.end());
    Frame(writer, 1600, {9000, 9000, 9000}, 12, faces, &big);
  }
  EXPECT_EQ(big.facesAdded, 2 * 8999);
  EXPECT_EQ(ReadFile(DumpPath()), VrdBinary({big}, {.namesBlock = true}));
}

TEST_F(VrdDumpWriterTest, ScanTimeIsTheMeasuredOneWhateverTheClockDoes)
{
  struct Case {
    const char* name;
    int64_t seconds;
    int32_t stored;
  } cases[] = {{"a frame of 75 seconds", 75, 75}, {"the clock stepped back", -30, 0}};
  for (const Case& c : cases) {
    SetText(record_->fileBaseFileName, std::string("Time") + std::to_string(c.stored));
    {
      twVrdDumpWriter writer(Clock());
      ASSERT_TRUE(writer.Open(*record_, "ZNV-2", "120"));
      Frame(writer, 0, {3}, c.seconds, {}, nullptr);
    }
    EXPECT_EQ(I32At(ReadFile(DumpPath()), kFirstRecordAt + kTimeInRecord), c.stored) << c.name;
  }
}

TEST_F(VrdDumpWriterTest, HeaderNamesTheMachineAndFirmware)
{
  struct Case {
    const char* name;
    std::string machine, firmware;
    std::string storedMachine;
    int32_t storedFirmware;
  } cases[] = {
      {"model after the number", " ZNV-2", "105 ZNV-2", std::string(" ZNV-2\0\0\0\0\0\0\0\0\0\0", 16), 105},
      {"long model cut to 15", "ZNV-2 with a long name", "7", std::string("ZNV-2 with a lo\0", 16), 7},
      {"no scanner answered", "", "", std::string(16, '\0'), 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SetText(record_->fileBaseFileName, "Head" + std::to_string(n++));
    twVrdDumpWriter writer(Clock());
    ASSERT_TRUE(writer.Open(*record_, c.machine, c.firmware));
    ASSERT_TRUE(writer.Close());
    const std::string bytes = ReadFile(DumpPath());
    EXPECT_EQ(bytes.substr(0, 49), "Ostrel Tessaryn Works Dr.VELMO Document\r\nBINARY\r\n") << c.name;
    EXPECT_EQ(bytes.substr(kMachineAt, 16), c.storedMachine) << c.name;
    EXPECT_EQ(I32At(bytes, kFirmwareAt), c.storedFirmware) << c.name;
  }
}

TEST_F(VrdDumpWriterTest, FramesWithoutPointsLeaveNoRecord)
{
  VrdRecord kept;
  {
    twVrdDumpWriter writer(Clock());
    ASSERT_TRUE(writer.Open(*record_, "ZNV-2", "120"));
    Frame(writer, 0, {}, 5, {}, nullptr);
    Frame(writer, 800, {6, 6}, 12, Strip(0, 6, 6), &kept);
    Frame(writer, 1600, {}, 5, {}, nullptr);
    EXPECT_EQ(writer.RecordCount(), 1);
  }
  const std::string bytes = ReadFile(DumpPath());
  EXPECT_EQ(bytes, VrdBinary({kept}, {.namesBlock = true})) << "one record, named once";
}

TEST_F(VrdDumpWriterTest, ClosingMidFrameKeepsTheLinesReadable)
{
  // A scanner re-initialisation closes the dump while a frame runs.
  VrdRecord partial;
  twVrdDumpWriter writer(Clock());
  ASSERT_TRUE(writer.Open(*record_, "ZNV-2", "120"));
  const auto frame = BuilderFrame(0);
  ASSERT_TRUE(writer.BeginRecord(frame));
  partial.stepsPerTurn = kStepsPerTurn;
  for (int line = 0; line < 2; ++line) {
    const auto points = Line(line, 20);
    ASSERT_TRUE(writer.WriteVrdScanLine(points));
    partial.Line();
    for (const Point& p : points)
      AddExpected(partial, p, 0);
  }
  now_ += 12;
  ASSERT_TRUE(writer.Close());
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_EQ(ReadFile(DumpPath()), VrdBinary({partial}, {.namesBlock = true}));
  EXPECT_TRUE(writer.WriteVrdScanLine(Line(2, 20))) << "lines after the close are dropped quietly";
}

TEST_F(VrdDumpWriterTest, ScanStartsKeepOrReplaceTheDump)
{
  twVrdDumpWriter writer(Clock());
  record_->deleteDumppedModel = true;
  ASSERT_TRUE(writer.Open(*record_, "ZNV-2", "120"));
  Frame(writer, 0, {4}, 1, {}, nullptr);

  // Later frames of the same scan keep the dump and its first settings.
  record_->frameIndex = 1;
  record_->deleteDumppedModel = false;
  ASSERT_TRUE(writer.Open(*record_, "ZNV-2", "120"));
  EXPECT_EQ(writer.FileName(), dir_.Path() + "/Scan1.vrd");
  EXPECT_TRUE(writer.DeleteDumpedModels());
  Frame(writer, 800, {4}, 1, {}, nullptr);

  // A new scan never appends to a dump that a stop left open.
  record_->frameIndex = 0;
  ASSERT_TRUE(writer.Open(*record_, "ZNV-2", "120"));
  EXPECT_EQ(writer.FileName(), dir_.Path() + "/Scan1-2.vrd");
  EXPECT_EQ(DumpPath(), dir_.Path() + "/Scan1-2.vrd");
  EXPECT_FALSE(writer.DeleteDumpedModels());
  twVrdDocument earlier;
  ASSERT_EQ(twVrdParser::Parse(ReadFile(dir_.Path() + "/Scan1.vrd"), earlier), twVrdParser::Status::Ok);
  EXPECT_EQ(earlier.scans.size(), 2u);
}

TEST(VrdDumpWriter, OnlyPlanarScansAreDumped)
{
  struct Case {
    const char* name;
    int32_t kind;
    bool autoSave;
    bool dumped;
  } cases[] = {{"planar", twZnv::kModePlanar, true, true},
               {"rotary", twZnv::kModeRotary, true, false},
               {"planar without auto-save", twZnv::kModePlanar, false, false},
               {"no mode", 7, true, false}};
  for (const Case& c : cases) {
    auto record = std::make_unique<Record>();
    record->scanKind = c.kind;
    record->autoSaveInOriginalFileFormat = c.autoSave;
    EXPECT_EQ(twVrdDumpWriter::WantsDump(*record), c.dumped) << c.name;
  }
}

TEST_F(VrdDumpWriterTest, NamesFollowFolderAndBaseName)
{
  ScopedEnv xdg("XDG_DATA_HOME", (dir_.Path() + "/xdg").c_str());
  ScopedEnv home("HOME", (dir_.Path() + "/home").c_str());
  struct Case {
    const char* name;
    std::string folder, base;
    std::string want;
  } cases[] = {
      {"folder and base name", dir_.Path(), "Scan1", dir_.Path() + "/Scan1.vrd"},
      {"backslashes become slashes", dir_.Path() + "\\sub", "Scan1", dir_.Path() + "/sub/Scan1.vrd"},
      {"no base name: the time", dir_.Path(), "", dir_.Path() + "/twZnvScan1765000000.vrd"},
      {"no folder: the shared scan folder", "", "Scan1", dir_.Path() + "/xdg/Corvane/Scans/Scan1.vrd"},
      {"a slash in the base name", dir_.Path(), "up/Scan1", ""},
      {"a backslash in the base name", dir_.Path(), "up\\Scan1", ""},
  };
  for (const Case& c : cases) {
    SetText(record_->filePath, c.folder);
    SetText(record_->fileBaseFileName, c.base);
    SetText(record_->dumpFileName, "");
    twVrdDumpWriter writer(Clock());
    EXPECT_EQ(writer.DumpName(*record_), c.want) << c.name;
    EXPECT_EQ(writer.Open(*record_, "ZNV-2", "120"), !c.want.empty()) << c.name;
    EXPECT_EQ(DumpPath(), c.want) << c.name;
    if (!c.want.empty()) {
      EXPECT_TRUE(fs::is_regular_file(c.want)) << c.name;
    }
  }
  struct stat info {};
  ASSERT_EQ(stat((dir_.Path() + "/xdg/Corvane/Scans").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_FALSE(fs::exists(dir_.Path() + "/up"));
}

TEST_F(VrdDumpWriterTest, TakenNamesAreNeverOverwritten)
{
  std::ofstream(dir_.Path() + "/Scan1.vrd") << "mine";
  std::ofstream(dir_.Path() + "/Scan1-2.vrd") << "mine too";
  twVrdDumpWriter writer(Clock());
  ASSERT_TRUE(writer.Open(*record_, "ZNV-2", "120"));
  EXPECT_EQ(DumpPath(), dir_.Path() + "/Scan1-3.vrd");
  EXPECT_EQ(ReadFile(dir_.Path() + "/Scan1.vrd"), "mine");
  EXPECT_EQ(ReadFile(dir_.Path() + "/Scan1-2.vrd"), "mine too");
  struct stat info {};
  ASSERT_EQ(stat(DumpPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "the scan is private to the user";
}

TEST_F(VrdDumpWriterTest, AFolderThatCannotBeMadeFailsTheOpen)
{
  std::ofstream(dir_.Path() + "/file") << "x";
  SetText(record_->filePath, dir_.Path() + "/file/Scans");
  twVrdDumpWriter writer(Clock());
  EXPECT_FALSE(writer.Open(*record_, "ZNV-2", "120"));
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_TRUE(writer.WriteVrdScanLine(Line(0, 4))) << "no dump, nothing to write";
}

TEST_F(VrdDumpWriterTest, AFullDiskIsReportedOnceAndTheScanGoesOn)
{
  twVrdDumpWriter writer(Clock());
  ASSERT_TRUE(writer.Open(*record_, "ZNV-2", "120"));
  VrdRecord whole;
  Frame(writer, 0, {30}, 12, Strip(0, 0, 0), &whole);
  const size_t kept = ReadFile(DumpPath()).size();

  int failures = 0;
  {
    FileSizeLimit limit(kept + 600);
    ASSERT_TRUE(writer.BeginRecord(BuilderFrame(800)));
    for (int line = 0; line < 40; ++line)
      failures += !writer.WriteVrdScanLine(Line(line, 200));
    failures += !writer.EndRecord(Strip(0, 200, 200));
  }
  EXPECT_EQ(failures, 1) << "reported once, so the scan page hears of it once";
  EXPECT_FALSE(writer.IsOpen());

  // The rest of the scan runs without a dump: no new file for later frames.
  record_->frameIndex = 2;
  EXPECT_TRUE(writer.Open(*record_, "ZNV-2", "120"));
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_TRUE(writer.Close());

  // The frame written before the disk filled is still there and readable;
  // the broken-off record is cut.
  const std::string bytes = ReadFile(dir_.Path() + "/Scan1.vrd");
  EXPECT_EQ(bytes, VrdBinary({whole}));
  twVrdDocument document;
  ASSERT_EQ(twVrdParser::Parse(bytes, document), twVrdParser::Status::Ok);
  ASSERT_EQ(document.scans.size(), 1u);
  EXPECT_EQ(document.scans[0].points.size(), 30u);

  // The next scan dumps again.
  record_->frameIndex = 0;
  ASSERT_TRUE(writer.Open(*record_, "ZNV-2", "120"));
  EXPECT_TRUE(writer.IsOpen());
  EXPECT_EQ(DumpPath(), dir_.Path() + "/Scan1-2.vrd");
}

}  // namespace
