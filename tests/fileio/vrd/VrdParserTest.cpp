// The VRD reader on files built from the format's layout: the binary
// document field by field, the two text layouts, and the damaged files the
// reader must refuse or read only as far as they go.

#include "VrdFixture.h"
#include "twVrdParser.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Status = twVrdParser::Status;
using Triangles = std::vector<std::array<int32_t, 3>>;

// A wrong status is recorded as a failure but does not stop the test, and the document is returned
// either way. Callers therefore check sizes with ASSERT or reach scans through at() before looking
// inside, or a refused file would lead them to index an empty vector.
twVrdDocument Read(const std::string& bytes, Status expected = Status::Ok)
{
  twVrdDocument document;
  EXPECT_EQ(twVrdParser::Parse(bytes, document), expected);
  return document;
}

// Compares each axis on its own. At 1000 steps per inch one step is 0.001, so the default
// tolerance is far below a single step and a value off by one step fails.
void ExpectNear(const twVec3f& got, const twVec3f& want, float tolerance = 1e-6f)
{
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

// Two lines of three points an inch apart, two triangles.
VrdRecord SmallRecord()
{
  VrdRecord record;
  for (int line = 0; line < 2; ++line) {
    record.Line();
    for (int column = 0; column < 3; ++column)
      record.Valid(column * 1000, line * 1000, 0);
  }
  // The two triangles share the diagonal 0-4 and fill the square 0, 1, 4, 3. Vertices 2 and 5
  // belong to no face, yet the scan must still hold all six points.
  record.Triangle(0, 1, 4);
  record.Triangle(0, 4, 3);
  return record;
}

}  // namespace

// --- Binary documents -------------------------------------------------------------------

TEST(VrdBinaryTest, RecordsStartAfterEitherHeaderAndReadTheSame)
{
  const std::vector<VrdRecord> records = {SmallRecord(), SmallRecord()};
  std::vector<twVrdDocument> read;
  // The four combinations of the two optional header parts must give equal scans, so the loops
  // only collect documents and the checks below run on each of them.
  for (const bool secondBackground : {true, false}) {
    for (const bool names : {false, true}) {
      VrdLayoutOptions options;
      options.secondBackground = secondBackground;
      options.namesBlock = names;
      const std::string bytes = VrdBinary(records, options);
      const size_t first = VrdFirstRecordOffset(options);
      // The second background colour accounts for the 16 bytes between the two offsets. The names
      // block does not move the first record, so the expected offset depends on one option alone.
      EXPECT_EQ(first, secondBackground ? 294u : 278u);
      // Checks the fixture before the reader: if the offset missed the record tag, a failure
      // further on would say nothing about the reader.
      ASSERT_EQ(bytes.substr(first, 4), "{CSR");
      read.push_back(Read(bytes));
    }
  }
  for (const twVrdDocument& document : read) {
    ASSERT_EQ(document.layout, twVrdLayout::Binary);
    ASSERT_EQ(document.scans.size(), 2u);
    for (const twVrdScan& scan : document.scans) {
      ASSERT_EQ(scan.points.size(), 6u);
      ExpectNear(scan.points[4], {1.0f, 1.0f, 0.0f});
      EXPECT_EQ(scan.triangles, (Triangles{{0, 1, 4}, {0, 4, 3}}));
    }
  }
}

TEST(VrdBinaryTest, StepsBecomeInchesByEachAxisResolution)
{
  VrdRecord cartesian;
  // The three resolutions differ so that a mixed-up axis shows: 1000 / 1000 = 1, 250 / 500 = 0.5
  // and -500 / 250 = -2.
  cartesian.resolution[0] = 1000, cartesian.resolution[1] = 500, cartesian.resolution[2] = 250;
  cartesian.Line();
  cartesian.Valid(1000, 250, -500);

  // Cylindrical: the first value is an angle in steps of 360 / r0 degrees,
  // the third a radius.
  VrdRecord cylindrical;
  // Kind 1 makes the reader take the values as angle, height and radius. The angle runs from +z
  // towards +x, with x = radius x sin and z = radius x cos: 900 x 360 / 3600 = 90 degrees at
  // radius 2 gives x = 2, z = 0, and 180 degrees at radius 1 gives z = -1.
  cylindrical.kind = 1;
  cylindrical.resolution[0] = 3600, cylindrical.resolution[1] = 100, cylindrical.resolution[2] = 1000;
  cylindrical.Line();
  cylindrical.Valid(900, 100, 2000);   // 90 degrees, radius 2
  cylindrical.Valid(1800, 50, 1000);   // 180 degrees, radius 1

  const twVrdDocument document = Read(VrdBinary({cartesian, cylindrical}));
  ASSERT_EQ(document.scans.size(), 2u);
  ExpectNear(document.scans[0].points[0], {1.0f, 0.5f, -2.0f});
  ExpectNear(document.scans[1].points[0], {2.0f, 1.0f, 0.0f});
  ExpectNear(document.scans[1].points[1], {0.0f, 0.5f, -1.0f});
}

TEST(VrdBinaryTest, InvalidEntriesKeepTheirNumberAndTheLastValidPosition)
{
  VrdRecord record;
  record.Line();
  // Invalid entries must stay in the numbering because faces name vertices by entry; dropping them
  // would shift every later corner. Their own values (7, 7, 7) must not appear in the result.
  record.Invalid(7, 7, 7);  // before any valid vertex: the origin
  record.Valid(1000, 0, 0);
  record.Invalid(9, 9, 9);
  // A new scan line takes no number and does not reset the last valid position: entry 3, first on
  // this line, still repeats entry 1 from the line before.
  record.Line();
  record.stream.push_back({'Q', 5, 5, 5});  // an unknown marker counts as invalid
  record.Valid(2000, 1000, 0);
  record.Triangle(1, 4, 0);
  // A face may name invalid entries. This one uses 2 and 3, which both lie at (1, 0, 0), and it is
  // kept although it has no area.
  record.Triangle(2, 3, 4);

  const twVrdDocument document = Read(VrdBinary({record}));
  const twVrdScan& scan = document.scans.at(0);
  ASSERT_EQ(scan.points.size(), 5u);
  ExpectNear(scan.points[0], {0, 0, 0});
  ExpectNear(scan.points[1], {1, 0, 0});
  ExpectNear(scan.points[2], {1, 0, 0});
  ExpectNear(scan.points[3], {1, 0, 0});
  ExpectNear(scan.points[4], {2, 1, 0});
  EXPECT_EQ(scan.triangles, (Triangles{{1, 4, 0}, {2, 3, 4}}));
}

TEST(VrdBinaryTest, QuadsAreSplitAndColourWordsAreNoEntries)
{
  VrdRecord record;
  record.Line();
  record.Valid(0, 0, 0);
  record.Valid(1000, 0, 0);
  record.Line();
  record.Valid(1000, 2000, 0);
  record.Valid(0, 2000, 0);
  record.Colour(0x00FF0000);
  record.Quad(0, 1, 2, 3);
  // Two colour words in a row must both be passed over. Taken for a face entry, either would be
  // read as a corner count and put the rest of the list out of step.
  record.Colour(0x0000FF00);
  record.Colour(0x000000FF);
  record.Triangle(0, 1, 3);

  const twVrdScan scan = Read(VrdBinary({record})).scans.at(0);
  // The quad 0, 1, 2, 3 is split along the diagonal 0-2, and both halves keep the winding of the
  // quad.
  EXPECT_EQ(scan.triangles, (Triangles{{0, 1, 2}, {2, 3, 0}, {0, 1, 3}}));
  // The quad's four outer edges (1 + 2 + 1 + 2) and the triangle's three.
  EXPECT_EQ(scan.edgeCount, 7);
  // The diagonal made by the split is not measured. Edge 0-1 belongs to both faces and is counted
  // for each: 6 for the quad, then 1 + sqrt(5) + 2 for the triangle.
  EXPECT_NEAR(scan.edgeLengthSum, 6.0 + 1.0 + std::sqrt(5.0) + 2.0, 1e-6);
}

TEST(VrdBinaryTest, GridPlacesCountColumnsAndLinesFromTheLast)
{
  VrdRecord record;
  // The lines hold vertices 0 to 3, 4 to 7 and 8 to 9. The short last line shows that places
  // follow the line markers rather than a division by a fixed length.
  const int lengths[3] = {4, 4, 2};
  for (const int length : lengths) {
    record.Line();
    for (int column = 0; column < length; ++column)
      record.Valid(column, 0, 0);
  }
  // Extra "S" words after the last vertex are passed over.
  record.Line();
  // Were these two markers counted as lines, the line count would be 5 and every place would be
  // two lines further from the last.
  record.Line();

  const twVrdScan scan = Read(VrdBinary({record})).scans.at(0);
  EXPECT_EQ(scan.gridLineLength, 4);
  EXPECT_EQ(scan.gridLineCount, 3);
  ASSERT_EQ(scan.gridPlaces.size(), 10u);
  EXPECT_EQ(scan.gridPlaces[0], 0u << 16 | 2u);
  EXPECT_EQ(scan.gridPlaces[3], 3u << 16 | 2u);
  EXPECT_EQ(scan.gridPlaces[4], 0u << 16 | 1u);
  EXPECT_EQ(scan.gridPlaces[9], 1u << 16 | 0u);
}

TEST(VrdBinaryTest, TurntableValuesAreKeptPerRecord)
{
  const twVrdDocument document =
      Read(VrdBinary({VrdScannerFrame(2, 4, 10, 0, 3600, 0), VrdScannerFrame(2, 4, 10, 0, 3600, 1200)}));
  ASSERT_EQ(document.scans.size(), 2u);
  // The second record stands at 1200 of 3600 steps, a third of a turn. Only the stored values are
  // checked here, not where the points end up.
  EXPECT_EQ(document.scans[1].stepsPerTurn, 3600);
  EXPECT_EQ(document.scans[1].turntablePosition, 1200);
}

TEST(VrdBinaryTest, DamagedFiles)
{
  const VrdRecord good = SmallRecord();
  const std::string whole = VrdBinary({good});
  const size_t record = VrdFirstRecordOffset({});
  // The fixed part of a record is 184 bytes, so the vertex stream starts here. In it a line marker
  // takes 4 bytes and a vertex 16, the marker and three 32-bit values; the cut at 4 + 16 + 16 + 8
  // therefore leaves two whole vertices and half of a third.
  const size_t stream = record + 184;

  VrdRecord zeroResolution = good;
  // One bad axis is enough for refusal, as steps are divided by the resolution. In the table this
  // record follows a good one, which shows that a malformed document gives up the scans already
  // read too.
  zeroResolution.resolution[1] = 0;
  VrdRecord negativeResolution = good;
  negativeResolution.resolution[2] = -1000;
  VrdRecord positionWithoutTurn = good;
  // With 0 steps per turn, 900 steps cannot be turned into an angle.
  positionWithoutTurn.position = 900;
  VrdRecord fiveCorners = good;
  fiveCorners.faceWords.insert(fiveCorners.faceWords.end(), {5, 0, 1, 2, 3, 4});
  // The words are appended directly, so the number of faces has to be raised by hand. Otherwise
  // the record would state two faces and the entry of five corners would lie beyond the count.
  ++fiveCorners.facesAdded;
  VrdRecord badIndices = good;
  // The record holds vertices 0 to 5, so 6 is the first number outside and -1 lies below the
  // range. Both faces are dropped whole, which leaves the two good triangles and an Ok status.
  badIndices.Triangle(0, 1, 6);
  badIndices.Quad(0, -1, 2, 3);
  VrdRecord hugeVertexCount = good;
  hugeVertexCount.statedVertices = INT32_MAX;
  VrdRecord negativeVertexCount;
  negativeVertexCount.statedVertices = -5;
  VrdRecord hugeFaceCount = good;
  hugeFaceCount.statedFaces = INT32_MAX;
  VrdRecord negativeFaceCount = good;
  // The words are cleared along with the negative count so that no face data follows it; the six
  // points must survive.
  negativeFaceCount.faceWords.clear();
  negativeFaceCount.statedFaces = -2;
  VrdRecord tooManyLines;
  // Runs 65537 times, one line more than the 16 bits of a grid place can number.
  for (int line = 0; line <= 65536; ++line)
    tooManyLines.Line();
  // Markers after the last vertex are passed over, so without this vertex at the end the lines
  // would not count and the limit would not be reached.
  tooManyLines.Valid(0, 0, 0);
  VrdLayoutOptions noMark;
  noMark.byteOrder = "MMMM";

  struct Case {
    const char* name;
    std::string bytes;
    Status status;
    size_t scans;
    size_t points;
    size_t triangles;
  };
  const Case cases[] = {
      {"no byte-order mark at offset 50", VrdBinary({good}, noMark), Status::Malformed, 0, 0, 0},
      {"cut inside the header", whole.substr(0, record - 10), Status::Malformed, 0, 0, 0},
      {"cut inside the fixed part of a record", whole.substr(0, record + 100), Status::Ok, 0, 0, 0},
      {"cut inside the vertex stream", whole.substr(0, stream + 4 + 16 + 16 + 8), Status::Ok, 1, 2, 0},
      {"cut inside the face list", whole.substr(0, whole.size() - 20), Status::Ok, 1, 6, 1},
      {"zero resolution", VrdBinary({good, zeroResolution}), Status::Malformed, 0, 0, 0},
      {"negative resolution", VrdBinary({negativeResolution}), Status::Malformed, 0, 0, 0},
      {"turntable position without a turn", VrdBinary({positionWithoutTurn}), Status::Malformed, 0, 0, 0},
      {"face entry of five corners", VrdBinary({good, fiveCorners}), Status::Malformed, 0, 0, 0},
      {"faces naming vertices outside the record", VrdBinary({badIndices}), Status::Ok, 1, 6, 2},
      {"huge vertex count", VrdBinary({hugeVertexCount}), Status::Ok, 1, 0, 0},
      {"negative vertex count", VrdBinary({negativeVertexCount}), Status::Ok, 1, 0, 0},
      {"huge face count", VrdBinary({hugeFaceCount}), Status::Malformed, 0, 0, 0},
      {"negative face count", VrdBinary({negativeFaceCount}), Status::Ok, 1, 6, 0},
      {"more lines than the grid holds", VrdBinary({tooManyLines}), Status::Malformed, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    twVrdDocument document;
    // Calls the binary reader directly, so the result does not depend on the choice of layout by
    // the first lines.
    ASSERT_EQ(twVrdParser::ParseBinary(c.bytes, document), c.status);
    ASSERT_EQ(document.scans.size(), c.scans);
    if (c.scans == 0)
      continue;
    const twVrdScan& scan = document.scans.front();
    // A huge count reads on into the bytes after the stream: only that it
    // stops at the end of them matters.
    if (std::string(c.name) != "huge vertex count") {
      EXPECT_EQ(scan.points.size(), c.points);
      EXPECT_EQ(scan.triangles.size(), c.triangles);
    }
    EXPECT_EQ(scan.gridPlaces.size(), scan.points.size());
    // The cast turns a negative corner into a huge number, so one comparison checks both ends of
    // the range.
    for (const auto& triangle : scan.triangles)
      for (const int32_t corner : triangle)
        EXPECT_LT(size_t(corner), scan.points.size());
  }
}

TEST(VrdBinaryTest, CutRecordsKeepWhatTheyHoldAndTellWhatWasPromised)
{
  const VrdRecord good = SmallRecord();  // two lines of three, two triangles
  const std::string one = VrdBinary({good});
  const std::string two = VrdBinary({good, good});
  // The second record begins exactly where the file with one record ends, because a further record
  // is simply appended and this layout carries no names block. The next line confirms it.
  const size_t second = one.size();
  ASSERT_EQ(two.substr(second, 4), "{CSR");
  const size_t stream = VrdFirstRecordOffset({}) + 184;
  VrdRecord hugeCount = good;
  hugeCount.statedVertices = INT32_MAX;

  struct Case {
    const char* name;
    std::string bytes;
    size_t scans;
    // stated and read vertices, stated and read face entries, records cut
    // before their counts
    std::array<int64_t, 5> tally;
  };
  // Stated numbers grow only by what was actually reached. A record cut in its fixed part adds
  // nothing but a cut record, so that file still tallies 6 of 6 vertices; a cut in the stream
  // leaves both face numbers at 0.
  const Case cases[] = {
      {"whole", two, 2, {12, 12, 4, 4, 0}},
      {"second record cut in its fixed part", two.substr(0, second + 100), 1, {6, 6, 2, 2, 1}},
      {"cut in the second line of the stream", one.substr(0, stream + 4 + 3 * 16 + 4 + 16), 1, {6, 4, 0, 0, 0}},
      {"cut in the face list", one.substr(0, one.size() - 20), 1, {6, 6, 2, 1, 0}},
      {"a vertex count beyond the file", VrdBinary({hugeCount}), 1, {INT32_MAX, -1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    twVrdDocument document;
    ASSERT_EQ(twVrdParser::ParseBinary(c.bytes, document), Status::Ok);
    ASSERT_EQ(document.scans.size(), c.scans);
    EXPECT_EQ(document.statedVertices, c.tally[0]);
    // A tally of -1 marks a number that is not fixed: with a huge count the reader takes bytes
    // after the stream for entries, so only a shortfall against the stated count can be expected.
    if (c.tally[1] >= 0)
      EXPECT_EQ(document.readVertices, c.tally[1]);
    else
      EXPECT_LT(document.readVertices, document.statedVertices);
    EXPECT_EQ(document.statedFaces, c.tally[2]);
    EXPECT_EQ(document.readFaces, c.tally[3]);
    EXPECT_EQ(document.cutRecords, c.tally[4]);
    EXPECT_EQ(document.nonFiniteVertices, 0);
  }

  // A record cut in its stream still lays its points out on a grid: the
  // lines that came, counted from the last.
  twVrdDocument cut;
  // Uses the case by its position in the table, so a case inserted before it would change what is
  // checked here.
  ASSERT_EQ(twVrdParser::ParseBinary(cases[2].bytes, cut), Status::Ok);
  const twVrdScan& scan = cut.scans.at(0);
  EXPECT_EQ(scan.gridLineLength, 3);
  EXPECT_EQ(scan.gridLineCount, 2);
  EXPECT_EQ(scan.gridPlaces, (std::vector<uint32_t>{0u << 16 | 1, 1u << 16 | 1, 2u << 16 | 1, 0u << 16 | 0}));
}

// --- Layout dispatch ----------------------------------------------------------------------

TEST(VrdLayoutTest, FirstLinesChooseTheReader)
{
  VrdLayoutOptions project;
  project.firstLine = "Ostrel Tessaryn Works Dr.VELMO Project";
  // Copied after the first line of project is set, so it differs from the accepted project file
  // only in its second line.
  VrdLayoutOptions asciiProject = project;
  asciiProject.secondLine = "ASCII";
  VrdLayoutOptions stranger;
  stranger.firstLine = "Some other scanner document";

  EXPECT_EQ(Read(VrdBinary({SmallRecord()}, project)).scans.size(), 1u);
  // A project is read only as binary, while the same second line is accepted for a document
  // further down.
  EXPECT_TRUE(Read(VrdBinary({SmallRecord()}, asciiProject), Status::Unrecognised).scans.empty());
  EXPECT_TRUE(Read(VrdBinary({SmallRecord()}, stranger), Status::Unrecognised).scans.empty());
  // Too little text to tell the layout counts as Malformed; Unrecognised is for first lines that
  // are complete but name no known layout.
  Read("", Status::Malformed);
  Read(" \r\n\r\n", Status::Malformed);
  Read("Ostrel Tessaryn Works Dr.VELMO Document\r\n", Status::Malformed);
  // Leading blanks do not hide the version line, and the empty line in the next case is passed
  // over when the second line is looked for.
  EXPECT_EQ(Read(VrdLines({"  VERSION=6"})).layout, twVrdLayout::AsciiV6);
  EXPECT_EQ(Read(VrdLines({"Ostrel Tessaryn Works Dr.VELMO Document", "", "ASCII"})).layout,
            twVrdLayout::AsciiDocument);
}

// --- Text layout "VERSION=6" -------------------------------------------------------------

TEST(VrdAsciiV6Test, LinesAreBroughtToTheLengthTheWindowGives)
{
  // Five points per line: ceil((4 - 0) / 1) + 1.
  const std::string text = VrdLines({
      "VERSION=6", "CustomColors", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15",
      "16", "FaceColor", "255", "128", "L", "3", "X", "1.0", "Y", "7.5", "W", "0,0,4,0", "Machine", "Su", "S",
      "T", "99", "S", "TriangleMesh",
      // Seven points along x, unevenly spaced, with a skipped "A" line.
      "S", "0,0,0", "0.5,1,0", "1,2,0", "A 12", "2,4,0", "2.5,5,0", "3.5,7,0", "4,8,0",
      // Already five points: kept as they stand.
      "Scan", "0,1,9", "1,1,9", "2,1,9", "3,1,9", "4,1,9",
      // All at one x: spread by point order instead of dividing by zero.
      "S", "2,0,0", "2,0,4",
      // One point cannot be spread: the line keeps its place, empty.
      "S", "1,1,1", "B", "3,3,3"});
  const twVrdDocument document = Read(text);
  ASSERT_EQ(document.layout, twVrdLayout::AsciiV6);
  // These are the numbers of points read, before the lines are brought to one length. The single
  // point of the fourth line is counted although it adds nothing to the scan, which holds 3 x 5
  // points.
  EXPECT_EQ(document.lineReadCounts, (std::vector<int32_t>{7, 5, 2, 1}));
  const twVrdScan& scan = document.scans.at(0);
  EXPECT_EQ(scan.gridLineLength, 5);
  EXPECT_EQ(scan.gridLineCount, 3);
  ASSERT_EQ(scan.points.size(), 15u);

  // y rises twice as fast as x in the first line, so the resampled points
  // stay on it.
  for (int j = 0; j < 5; ++j)
    ExpectNear(scan.points[j], {float(j), 2.0f * j, 0.0f});
  for (int j = 0; j < 5; ++j)
    ExpectNear(scan.points[5 + j], {float(j), 1.0f, 9.0f});
  // The two points at x = 2 have z = 0 and z = 4; spread by order, the five results step evenly
  // through 0, 1, 2, 3, 4.
  for (int j = 0; j < 5; ++j)
    ExpectNear(scan.points[10 + j], {2.0f, 0.0f, float(j)});

  ASSERT_EQ(scan.gridPlaces.size(), 15u);
  EXPECT_EQ(scan.gridPlaces[0], 0u);
  EXPECT_EQ(scan.gridPlaces[7], 1u << 16 | 2u);
  EXPECT_EQ(scan.gridPlaces[14], 2u << 16 | 4u);
}

TEST(VrdAsciiV6Test, DamagedFiles)
{
  struct Case {
    const char* name;
    std::string text;
    Status status;
  };
  // The order of the settings matters: pitch, then window, then scan lines, since the length of a
  // line is worked out from the first two. A window of 100 at a pitch of 0.001 would need 100001
  // columns, more than 16 bits can number.
  const Case cases[] = {
      {"zero pitch", VrdLines({"VERSION=6", "X", "0", "W", "0,0,4,0", "S", "1,2,3"}), Status::Malformed},
      {"negative pitch", VrdLines({"VERSION=6", "X", "-0.5"}), Status::Malformed},
      {"window before pitch", VrdLines({"VERSION=6", "W", "0,0,4,0", "X", "1"}), Status::Malformed},
      {"window backwards", VrdLines({"VERSION=6", "X", "1", "W", "4,0,0,0"}), Status::Malformed},
      {"window wider than the grid", VrdLines({"VERSION=6", "X", "0.001", "W", "0,0,100,0"}), Status::Malformed},
      {"scan line before the window", VrdLines({"VERSION=6", "S", "1,2,3"}), Status::Malformed},
      {"short point line", VrdLines({"VERSION=6", "X", "1", "W", "0,0,1,0", "S", "0,0,0", "1,0"}),
       Status::Malformed},
      {"point that is not a number", VrdLines({"VERSION=6", "X", "1", "W", "0,0,1,0", "S", "0,x,0"}),
       Status::Malformed},
      {"huge line count", VrdLines({"VERSION=6", "L", "2147483647", "X", "1", "W", "0,0,1,0", "S", "0,0,0", "1,0,0"}),
       Status::Ok},
      {"negative line count", VrdLines({"VERSION=6", "L", "-4", "X", "1", "W", "0,0,1,0", "S", "0,0,0", "1,0,0"}),
       Status::Ok},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    twVrdDocument document;
    ASSERT_EQ(twVrdParser::Parse(c.text, document), c.status);
    // In both accepted cases the window from 0 to 1 at pitch 1 gives two points per line, and the
    // stated line count, huge or negative, must not change that.
    if (c.status == Status::Malformed)
      EXPECT_TRUE(document.scans.empty());
    else
      EXPECT_EQ(document.scans.at(0).points.size(), 2u);
  }
}

TEST(VrdAsciiV6Test, PointsThatAreNotFiniteAreLeftOutAndCounted)
{
  // Point lines begin with a digit: "nan" or "inf" there ends the scan
  // line by the format's own rule; numbers beyond float's range do not.
  const std::string text = VrdLines({"VERSION=6", "L", "1", "X", "1", "W", "0,0,2,0", "S", "0,0,0", "1e39,0,0", "1,0,0",
                                     "1,-1e308,0", "2,0,0", "2,0,1e999"});
  const twVrdDocument document = Read(text);
  // 1e39 and -1e308 fit a double but not a float, and 1e999 fits neither. A check made before the
  // narrowing to float would miss the first two.
  EXPECT_EQ(document.nonFiniteVertices, 3);
  // Points left out are not counted as read. The three that remain already match the length the
  // window gives and stay as they are.
  EXPECT_EQ(document.lineReadCounts, (std::vector<int32_t>{3}));
  const twVrdScan& scan = document.scans.at(0);
  ASSERT_EQ(scan.points.size(), 3u);
  for (int j = 0; j < 3; ++j)
    ExpectNear(scan.points[j], {float(j), 0, 0});
}

TEST(VrdAsciiV6Test, ManyEmptyLinesCannotInflateTheGrid)
{
  // Each line of two points is spread over the whole window: the output
  // is bounded by the input, not by the stated sizes.
  std::string text = VrdLines({"VERSION=6", "L", "60000", "X", "1", "W", "0,0,65535,0"});
  // Each line of 14 bytes would grow to 65536 points, about 65 million for the thousand. One such
  // line just fits the grid, so the refusal must come from the total.
  for (int line = 0; line < 1000; ++line)
    text += "S\n0,0,0\n1,0,0\n";
  twVrdDocument document;
  EXPECT_EQ(twVrdParser::Parse(text, document), Status::Malformed);
  EXPECT_TRUE(document.scans.empty());
}

// --- Text document ("ASCII") ---------------------------------------------------------------

namespace {

std::vector<std::string> RectScan(const std::string& resolution, const std::string& rotate,
                                  std::initializer_list<std::string> vertices, std::initializer_list<std::string> faces)
{
  std::vector<std::string> lines = {"RectScan{", "CoordSys=0,0", "Resolution=" + resolution, "Area=1,2,3",
                                    "RotateAxis=" + rotate};
  // The nine filler lines put "Vertices{" on the tenth line after the axis, the place where the
  // reader expects it.
  for (int k = 1; k <= 9; ++k)
    lines.push_back("Skipped" + std::to_string(k));
  lines.push_back("Vertices{");
  // The first string given is the stated vertex count. For the faces the first is the count and
  // the second a line the reader ignores, so entries begin with the third.
  lines.insert(lines.end(), vertices);
  lines.push_back("}");
  lines.push_back("Faces{");
  lines.insert(lines.end(), faces);
  lines.push_back("}");
  lines.push_back("}");
  return lines;
}

std::string Document(const std::vector<std::vector<std::string>>& scans, int version = 310)
{
  std::string text =
      VrdLines({"Ostrel Tessaryn Works Dr.VELMO Document", "ASCII", "Version=" + std::to_string(version), "Header{"});
  // The header has ten lines from version 310 on and nine before. Each filler begins like a scan,
  // so a reader that skipped the wrong number of lines or searched too early would find scans that
  // are not there.
  for (int k = 1; k <= (version >= 310 ? 10 : 9); ++k)
    text += "RectScan{ in the header " + std::to_string(k) + "\n";
  text += VrdLines({"}", "Name{", "Num=2", "Surface-1", "Plane-1", "Surface-2", "Plane-1", "}"});
  for (const auto& scan : scans)
    for (const std::string& line : scan)
      text += line + "\r\n";
  return text;
}

}  // namespace

TEST(VrdAsciiDocumentTest, ScansCarryTheirVerticesFacesAndTurntable)
{
  const auto first = RectScan("1000,1000,1000", "2,3600,900",
                              {"5", "S", "0,0,0", "1000,0,0", "E", "S", "0,2000,0", "1000,2000,500"},
                              {"3", "ignored", "3,0,1,4", "4,0,1,4,3", "5,0,1,2,3,4", "3,0,1,99", "x"});
  const auto second = RectScan("100,100,100", "2,3600,0", {"1", "100,200,300"}, {"0", "ignored"});
  // The same scans are read under both header lengths and must come out alike.
  for (const int version : {310, 300}) {
    SCOPED_TRACE(version);
    const twVrdDocument document = Read(Document({first, second}, version));
    ASSERT_EQ(document.layout, twVrdLayout::AsciiDocument);
    ASSERT_EQ(document.scans.size(), 2u);
    const twVrdScan& a = document.scans[0];
    ASSERT_EQ(a.points.size(), 5u);
    ExpectNear(a.points[2], {1, 0, 0});  // the empty vertex repeats the one before
    ExpectNear(a.points[4], {1, 2, 0.5f});
    // The quad gives the last two triangles. The third stated entry has five corners and is passed
    // over, where a binary document would be refused; the entry naming vertex 99 lies beyond the
    // stated three.
    EXPECT_EQ(a.triangles, (Triangles{{0, 1, 4}, {0, 1, 4}, {4, 3, 0}}));
    EXPECT_EQ(a.stepsPerTurn, 3600);
    EXPECT_EQ(a.turntablePosition, 900);
    ASSERT_EQ(document.scans[1].points.size(), 1u);
    ExpectNear(document.scans[1].points[0], {1, 2, 3});
  }
}

TEST(VrdAsciiDocumentTest, VerticesAnywhereButTheTenthLineAfterTheAxisAreNone)
{
  auto scan = RectScan("1000,1000,1000", "2,0,0", {"1", "1000,0,0"}, {"0", "ignored"});
  // Index 5 is the first line after the axis, so the added line pushes "Vertices{" from the tenth
  // place to the eleventh. The scan itself is still returned, without points.
  scan.insert(scan.begin() + 5, "one line too many");
  const twVrdDocument document = Read(Document({scan}));
  ASSERT_EQ(document.scans.size(), 1u);
  EXPECT_TRUE(document.scans[0].points.empty());
}

TEST(VrdAsciiDocumentTest, VerticesThatAreNotFiniteGoWithTheirFaces)
{
  // Entries 1 and 3 are left out; the faces keep naming the others by
  // entry, so they land on the points that remain.
  const auto scan = RectScan("1000,1000,1000", "2,0,0",
                             {"5", "S", "0,0,0", "nan,0,0", "1000,0,0", "0,1e39,0", "E", "0,1000,0"},
                             {"3", "x", "3,0,2,5", "3,0,1,2", "4,0,2,4,5", "3,3,4,5"});
  const twVrdDocument document = Read(Document({scan}));
  EXPECT_EQ(document.nonFiniteVertices, 2);
  const twVrdScan& a = document.scans.at(0);
  ASSERT_EQ(a.points.size(), 4u);
  ExpectNear(a.points[1], {1, 0, 0});
  ExpectNear(a.points[2], {1, 0, 0});  // the empty entry repeats the last kept vertex
  ExpectNear(a.points[3], {0, 1, 0});
  // Entries 0, 2, 4 and 5 become points 0, 1, 2 and 3. So 0,2,5 turns into 0,1,3 and the quad
  // 0,2,4,5 into 0,1,2 and 2,3,0, while the face 0,1,2 goes because entry 1 was left out.
  EXPECT_EQ(a.triangles, (Triangles{{0, 1, 3}, {0, 1, 2}, {2, 3, 0}}));
}

TEST(VrdAsciiDocumentTest, DamagedFiles)
{
  struct Case {
    const char* name;
    std::vector<std::string> scan;
    Status status;
    size_t points;
  };
  // Counts that do not fit the text are no reason for refusal: with 2147483647 or -7 stated, the
  // single vertex line is still read, and the closing brace ends the list.
  const Case cases[] = {
      {"zero resolution", RectScan("0,1000,1000", "2,0,0", {"1", "1,2,3"}, {"0", "x"}), Status::Malformed, 0},
      {"missing resolution", RectScan("", "2,0,0", {"1", "1,2,3"}, {"0", "x"}), Status::Malformed, 0},
      {"turntable position without a turn", RectScan("1,1,1", "2,0,45", {"1", "1,2,3"}, {"0", "x"}),
       Status::Malformed, 0},
      {"short vertex line", RectScan("1,1,1", "2,0,0", {"2", "1,2,3", "4,5"}, {"0", "x"}), Status::Malformed, 0},
      {"huge vertex count", RectScan("1,1,1", "2,0,0", {"2147483647", "1,2,3"}, {"2147483647", "x"}), Status::Ok,
       1},
      {"negative counts", RectScan("1,1,1", "2,0,0", {"-7", "1,2,3"}, {"-7", "x", "3,0,0,0"}), Status::Ok, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    twVrdDocument document;
    ASSERT_EQ(twVrdParser::Parse(Document({c.scan}), document), c.status);
    if (c.status == Status::Malformed) {
      EXPECT_TRUE(document.scans.empty());
      continue;
    }
    EXPECT_EQ(document.scans.at(0).points.size(), c.points);
  }

  // Cut anywhere, a document reads without failing or naming a vertex it
  // does not hold.
  const std::string whole =
      Document({RectScan("1000,1000,1000", "2,3600,900", {"4", "S", "0,0,0", "1000,0,0", "0,1000,0", "1000,1000,0"},
                         {"2", "x", "3,0,1,2", "4,0,1,3,2"})});
  // Starts at "Version=" because both lines that choose the layout are complete from there on. A
  // cut may then give Ok or Malformed, but never Unrecognised. The last round reads the whole
  // text.
  for (size_t length = whole.find("Version="); length <= whole.size(); ++length) {
    twVrdDocument document;
    const Status status = twVrdParser::Parse(whole.substr(0, length), document);
    ASSERT_NE(status, Status::Unrecognised) << length;
    for (const twVrdScan& scan : document.scans)
      for (const auto& triangle : scan.triangles)
        for (const int32_t corner : triangle)
          ASSERT_LT(size_t(corner), scan.points.size()) << length;
  }
}
