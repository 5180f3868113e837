/*
 * Builds scanner files in memory and checks the points that come out of an import. A record is
 * filled entry by entry, either by a test or by the two frame builders; VrdBinary then wraps the
 * records in a fixed header, tags and counts. The stated counts are worked out from the entries
 * unless a record overrides them, which lets a test write a file that contradicts itself.
 * VrdFirstRecordOffset repeats the header sizes as plain numbers, so it must change together with
 * VrdBinary. On the way back, live points are gathered from a set and matched with the expected
 * ones in any order.
 */
#include "VrdFixture.h"

#include "twImportExportData.h"
#include "twPointSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

class Bytes {
public:
  void Text(const std::string& text) { out_ += text; }
  void Tag(const char* tag) { out_.append(tag, 4); }
  void I32(int32_t value)
  {
    // Shifting an unsigned value puts the low byte first whatever the byte order of the host: 310
    // is 0x136 and becomes 36 01 00 00.
    const auto v = static_cast<uint32_t>(value);
    const char bytes[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    out_.append(bytes, 4);
  }
  void F64(double value)
  {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    for (int k = 0; k < 8; ++k)
      out_.push_back(char(bits >> (8 * k)));
  }
  void Tagged(const char* tag, std::initializer_list<int32_t> values)
  {
    Tag(tag);
    for (int32_t v : values)
      I32(v);
  }
  std::string& Out() { return out_; }

private:
  std::string out_;
};

int32_t EntryWord(char marker)
{
  // The marker fills the low byte of a 4-byte word. Going through unsigned char keeps a marker
  // above 127 from being sign-extended into the other three.
  return static_cast<int32_t>(static_cast<unsigned char>(marker));
}

}  // namespace

void VrdRecord::Triangle(int32_t p, int32_t q, int32_t r)
{
  // An entry is the corner count followed by the vertex numbers, counted from 0.
  faceWords.insert(faceWords.end(), {3, p, q, r});
  ++facesAdded;
}

void VrdRecord::Quad(int32_t p, int32_t q, int32_t r, int32_t s)
{
  faceWords.insert(faceWords.end(), {4, p, q, r, s});
  ++facesAdded;
}

void VrdRecord::Colour(int32_t rgb)
{
  int32_t tag;
  // The tag is stored as an integer because faceWords holds nothing else; on a little-endian host
  // I32 writes its letters back in order. facesAdded stays as it is, so the stated count covers
  // faces alone.
  std::memcpy(&tag, "RLOC", 4);
  faceWords.insert(faceWords.end(), {tag, rgb});
}

size_t VrdFirstRecordOffset(const VrdLayoutOptions& options)
{
  // The sum is 278 bytes, or 294 with the second background, whose block adds 16.
  size_t offset = 54 + 8 + 4 + 3 * 16;
  offset += options.secondBackground ? 16 + 4 + 64 : 4 + 64;
  return offset + 28 + 28 + 20 + 8 + 8 + 4;
}

std::string VrdBinary(const std::vector<VrdRecord>& records, const VrdLayoutOptions& options)
{
  Bytes out;
  // Cutting and padding to fixed widths keeps the places that follow constant: 39 + 2 + 6 + 2 + 1
  // = 50 for the byte-order mark, and 54 for the first tag.
  out.Text(options.firstLine.substr(0, 39));
  out.Out().resize(39, ' ');
  out.Text("\r\n");
  out.Text(options.secondLine.substr(0, 6));
  out.Out().resize(47, ' ');
  out.Text("\r\n");
  out.Out().push_back('\0');
  out.Text(options.byteOrder.substr(0, 4));
  out.Out().resize(54, '\0');

  out.Tagged("SREV", {310});
  out.Tag("{RDH");
  out.Tagged("RLCR", {0, 128, 255});
  out.Tagged("RLCF", {0, 0, 0});
  out.Tagged("RLCB", {160, 160, 160});
  if (options.secondBackground)
    out.Tagged("1LCB", {240, 240, 240});
  out.Tag("RLCC");
  for (int k = 0; k < 16; ++k)
    out.I32(0x00FFFFFF);
  out.Tag("TORE");
  for (double d : {60.0, 0.0, -30.0})
    out.F64(d);
  out.Tag("TORO");
  for (double d : {90.0, 0.0, 0.0})
    out.F64(d);
  out.Tag("HCAM");
  // The length is given because the text would otherwise end at the first NUL, 11 bytes short of
  // the field.
  out.Text(std::string("ZNV-2\0\0\0\0\0\0\0\0\0\0\0", 16));
  out.Tagged("RVIF", {120});
  out.Tagged("SMRT", {0});
  out.Tag("RDH}");

  for (const VrdRecord& record : records) {
    out.Tag("{CSR");
    out.Tagged("SSDC", {record.kind, 0});
    out.Tagged("OSER", {record.resolution[0], record.resolution[1], record.resolution[2]});
    out.Tagged("PCDH", {-4000, -3000, 0, 4000, 3000, 0});
    out.Tagged("XATR", {2, record.stepsPerTurn, record.position});
    out.Tagged("LTTS", {4600});
    out.Tagged("RDCS", {0});
    out.Tagged("CSMS", {0});
    out.Tagged("PUZS", {1000});
    out.Tagged("PPUZ", {0, 0});
    out.Tagged("HCIP", {10, 10});
    out.Tagged("AERA", {-4000, -3000, -3000, 4000, 3000, 3000});
    out.Tagged("EMIT", {12});
    out.Tagged("DNIK", {0});
    int32_t vertices = 0;
    // Line markers are part of the stream but not of the vertex count.
    for (const VrdEntry& e : record.stream)
      vertices += e.marker != 'S';
    out.Tagged("{TRV", {record.statedVertices.value_or(vertices)});
    for (const VrdEntry& e : record.stream) {
      out.I32(EntryWord(e.marker));
      if (e.marker != 'S')
        for (int32_t v : {e.a, e.b, e.c})
          out.I32(v);
    }
    out.Tag("TRV}");
    out.Tagged("{ECF", {record.statedFaces.value_or(record.facesAdded)});
    for (int32_t word : record.faceWords)
      out.I32(word);
    out.Tag("ECF}");
    out.Tag("CSR}");
  }

  if (options.namesBlock) {
    out.Tagged("EMAN", {static_cast<int32_t>(records.size())});
    for (size_t k = 0; k < records.size(); ++k) {
      const std::string surface = "Surface-" + std::to_string(k + 1);
      // Names are stored as a length byte and the characters, without an end mark: "Surface-1"
      // follows a 9 and "Plane-1" a 7.
      out.Out().push_back(char(surface.size()));
      out.Text(surface);
      out.Out().push_back(char(7));
      out.Text("Plane-1");
    }
  }
  return out.Out();
}

VrdRecord VrdScannerFrame(int lines, int columns, int32_t pitch, int32_t depth, int32_t stepsPerTurn,
                          int32_t position)
{
  VrdRecord record;
  record.stepsPerTurn = stepsPerTurn;
  record.position = position;
  // The writer turns in single precision.
  const float theta = stepsPerTurn > 0 ? float(position) / float(stepsPerTurn) * 2.0f * 3.14159265f : 0.0f;
  const float c = std::cos(theta), s = std::sin(theta);
  for (int line = 0; line < lines; ++line) {
    record.Line();
    for (int column = 0; column < columns; ++column) {
      // Turns the point about the y axis and drops the fraction, so x and z can each lose almost
      // one step. Readers of the frame have to allow for that.
      const float u = float(column * pitch), v = float(line * pitch), w = float(depth);
      record.Valid(int32_t(std::trunc(u * c - w * s)), int32_t(std::trunc(v)), int32_t(std::trunc(u * s + w * c)));
    }
  }
  for (int line = 0; line + 1 < lines; ++line)
    for (int column = 1; column + 2 < columns; ++column) {
      const int32_t p = line * columns + column;
      const int32_t q = p + 1, r = p + columns, t = r + 1;
      record.Triangle(p, q, t);
      record.Triangle(p, t, r);
    }
  return record;
}

VrdCleanupScan VrdCleanupScanFrame()
{
  constexpr int kQuads = 16;
  constexpr int32_t kStep = 100;
  constexpr int32_t kDepth = 500;
  VrdCleanupScan scan;
  VrdRecord& record = scan.record;
  std::vector<twVec3f> corners;
  // Stream and corners grow together, so the index returned is also the vertex number in the file.
  const auto vertex = [&](int32_t u, int32_t v) {
    record.Valid(u, v, kDepth);
    corners.emplace_back(u * 0.001f, v * 0.001f, kDepth * 0.001f);
    return static_cast<int32_t>(corners.size() - 1);
  };
  // The centre of each face is kept with its part, so faces can be told apart by position even if
  // an import renumbers the vertices.
  const auto face = [&](std::vector<twVec3f>& part, int32_t p, int32_t q, int32_t r) {
    record.Triangle(p, q, r);
    part.push_back((corners[p] + corners[q] + corners[r]) * (1.0f / 3.0f));
  };
  // Quads (p, q, t, r) counter-clockwise from the lower left, split along
  // p-t as the scanner's frames are.
  const auto quad = [&](std::vector<twVec3f>& part, int32_t p, int32_t q, int32_t t, int32_t r) {
    face(part, p, q, t);
    face(part, p, t, r);
  };

  record.Line();
  const auto grid = [](int column, int line) { return line * (kQuads + 1) + column; };
  for (int line = 0; line <= kQuads; ++line)
    for (int column = 0; column <= kQuads; ++column)
      vertex(column * kStep, line * kStep);
  scan.bodyVertices = (kQuads + 1) * (kQuads + 1);
  constexpr int kInnerColumn = 8, kInnerLine = 8;
  for (int line = 0; line < kQuads; ++line)
    for (int column = 0; column < kQuads; ++column) {
      const int32_t p = grid(column, line), q = grid(column + 1, line);
      const int32_t r = grid(column, line + 1), t = grid(column + 1, line + 1);
      if (column != kInnerColumn || line != kInnerLine) {
        quad(scan.body, p, q, t, r);
        continue;
      }
      // A vertex just above the quad's lower edge: the sliver under it
      // and three sound faces fill the quad.
      const int32_t m = vertex(column * kStep + kStep / 2, line * kStep + 2);
      // Three body faces use this vertex as well, so it counts as a body vertex. The rim apexes
      // below belong to slivers alone.
      ++scan.bodyVertices;
      face(scan.slivers, p, q, m);
      face(scan.body, p, m, r);
      face(scan.body, m, q, t);
      face(scan.body, m, t, r);
    }
  // Below the rim, the lower edge of a bottom quad taken the other way
  // round with an apex 2 steps out.
  for (const int column : {1, 3, 5, 7}) {
    const int32_t apex = vertex(column * kStep + kStep / 2, -2);
    ++scan.sliverVertices;
    face(scan.slivers, grid(column + 1, 0), grid(column, 0), apex);
  }
  // The same shape as the rim slivers but 8 steps out, and counted as body: over a base of 100 its
  // flat angles are about 9 degrees, against 2.3 for an apex 2 steps out.
  const int32_t blunt = vertex(10 * kStep + kStep / 2, -8);
  ++scan.bodyVertices;
  face(scan.body, grid(11, 0), grid(10, 0), blunt);

  // Two quads well apart from the body.
  std::vector<int32_t> apart;
  // The piece starts at x = 2000 while the body ends at 1600, so they share no vertex.
  for (int line = 0; line < 2; ++line)
    for (int column = 0; column < 3; ++column)
      apart.push_back(vertex((kQuads + 4 + column) * kStep, line * kStep));
  scan.pieceVertices = static_cast<int>(apart.size());
  for (int column = 0; column < 2; ++column)
    quad(scan.piece, apart[column], apart[column + 1], apart[column + 4], apart[column + 3]);
  return scan;
}

std::vector<twVec3f> VrdPatch::FacedPoints(float unit)
{
  std::vector<twVec3f> points;
  // The outer columns are left out because no face of VrdScannerFrame uses them.
  for (int line = 0; line < kLines; ++line)
    for (int column = 1; column + 1 < kColumns; ++column)
      points.emplace_back(column * kPitch * 0.001f * unit, line * kPitch * 0.001f * unit, kDepth * 0.001f * unit);
  return points;
}

std::vector<twVec3f> VrdLivePoints(twPointSet& set)
{
  std::vector<twVec3f> points;
  for (int i = 0; i < set.GetNumElements(); ++i)
    if (set.IsElementUsed(i))
      points.push_back(*set.GetPoint(i));
  return points;
}

void VrdExpectSamePoints(const std::vector<twVec3f>& got, const std::vector<twVec3f>& want, float tolerance)
{
  ASSERT_EQ(got.size(), want.size());
  // A wanted point can be matched once, so with equal sizes a duplicate in one list cannot hide a
  // gap in the other. The first match is taken, which needs a tolerance well below the spacing of
  // the points.
  std::vector<bool> taken(want.size(), false);
  for (const twVec3f& p : got) {
    bool found = false;
    for (size_t k = 0; k < want.size() && !found; ++k)
      if (!taken[k] && (p - want[k]).Length() < tolerance)
        taken[k] = found = true;
    EXPECT_TRUE(found) << p.x << ", " << p.y << ", " << p.z;
  }
}

std::string VrdLines(std::initializer_list<std::string> lines)
{
  std::string text;
  for (const std::string& line : lines)
    text += line + "\r\n";
  return text;
}

void VrdAsMesh(twImportExportData& request) { request.asMesh = 1; }
void VrdAsPoints(twImportExportData& request) { request.asPointCloud = 1; }
