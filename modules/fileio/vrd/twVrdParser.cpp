// VRD reader.  The binary layout is positional: after 50 bytes of text
// and the byte-order mark comes a header of fixed blocks (one optional
// colour block), then scan records that are found by reading 4-byte words
// until "{CSR".  Each record has a fixed part of tagged values, the
// vertex stream of 4-byte markers ("S" starts a scan line, "V" a valid
// vertex, anything else an invalid one that keeps its place in the
// numbering) and a face list of counted entries.  All binary reads go
// through the bounds-checked chunk reader, so a count can never take a
// read past the end of the bytes.
//
// The text layouts are read line by line with the format's own line rules
// (leading blanks skipped, so blank lines vanish; a line ends at CR or
// LF; at most 4095 characters) and numbers are taken with from_chars,
// which is locale-independent and does not allocate.
//
// Invariants the reader keeps:
// - A Malformed answer leaves `out` empty: the caller builds from a
//   complete parse or not at all.
// - No reservation exceeds what the remaining bytes could hold (a vertex
//   entry takes 16 bytes, a face entry at least 16, a text line at least
//   2), and a "VERSION=6" file, whose lines are resampled to a stated
//   length, may not produce more than a fixed number of points per byte.
// - Grid places fit their 16-bit halves, so no two points share a place
//   by overflow.

#include "twVrdParser.h"

#include "twChunkReader.h"
#include "twFloatBeyondRange.h"
#include "twTextLineReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

namespace {

using Status = twVrdParser::Status;

constexpr std::string_view kDocumentLine = "Ostrel Tessaryn Works Dr.VELMO Document";
constexpr std::string_view kProjectLine = "Ostrel Tessaryn Works Dr.VELMO Project";

// --- Binary layout ---------------------------------------------------------------
constexpr uint64_t kByteOrderOffset = 50;
// "SREV" and the version, "{RDH", the colour blocks "RLCR", "RLCF", "RLCB".
constexpr uint64_t kHeaderLead = 8 + 4 + 3 * 16;
// Three colour values and the tag word that follows them.
constexpr uint64_t kSecondBackground = 12 + 4;
constexpr uint64_t kCustomColours = 16 * 4;
// "TORE" and "TORO" (3 doubles each), "HCAM" (16 bytes), "RVIF", "SMRT",
// "RDH}".
constexpr uint64_t kHeaderTail = 28 + 28 + 20 + 8 + 8 + 4;
// The first record follows the header at 294, or at 278 without the
// second background colour.
static_assert(kByteOrderOffset + 4 + kHeaderLead + 4 + kSecondBackground + kCustomColours + kHeaderTail == 294);
static_assert(kByteOrderOffset + 4 + kHeaderLead + 4 + kCustomColours + kHeaderTail == 278);

// The fixed part of a record after its "{CSR" tag, up to the vertex count,
// and the places of the values read from it (offsets within that part).
constexpr size_t kRecordFixed = 180;
constexpr size_t kKindAt = 4;
constexpr size_t kResolutionAt = 16;
constexpr size_t kStepsPerTurnAt = 64;
constexpr size_t kTurntableAt = 68;
constexpr size_t kVertexCountAt = 176;
// The vertex stream starts 184 bytes after the record's tag.
static_assert(4 + kRecordFixed == 184);

constexpr uint64_t kVertexEntryBytes = 16;
constexpr uint64_t kFaceEntryMinBytes = 16;

// Grid places keep line and column in 16 bits each.
constexpr int64_t kGridPlaces = 65536;

// A "VERSION=6" line of k points is brought to the stated line length
// whatever k is, so its output is bounded by the input only through this
// ratio (a real scan gives about one point per 12 bytes).
constexpr uint64_t kResampledPointsPerByte = 16;
constexpr uint64_t kResampledPointsBase = 65536;
constexpr uint64_t kMaxResampledPoints = uint64_t(1) << 26;

// The running-length tolerance of the resampling.
constexpr double kResampleEpsilon = 1e-8;

bool IsTag(const unsigned char word[4], const char* tag) { return std::memcmp(word, tag, 4) == 0; }

int32_t LoadI32(const unsigned char* p)
{
  const uint32_t value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  return static_cast<int32_t>(value);
}

// How a record's integer steps become inches.
struct Frame {
  bool cylindrical = false;
  double factor[3] = {1.0, 1.0, 1.0};
  double degreesPerStep = 0.0;

  // False for a resolution that would divide by zero or flip an axis.
  bool Set(int32_t kind, const int32_t resolution[3])
  {
    for (int axis = 0; axis < 3; ++axis)
      if (resolution[axis] <= 0)
        return false;
    cylindrical = kind != 0;
    for (int axis = 0; axis < 3; ++axis)
      factor[axis] = 1.0 / resolution[axis];
    degreesPerStep = 360.0 / resolution[0];
    return true;
  }

  twVec3f Place(double a, double b, double c) const
  {
    if (!cylindrical)
      return twVec3f(float(a * factor[0]), float(b * factor[1]), float(c * factor[2]));
    const double radians = a * degreesPerStep * (std::numbers::pi / 180.0);
    const double radius = c * factor[2];
    return twVec3f(float(radius * std::sin(radians)), float(b * factor[1]), float(radius * std::cos(radians)));
  }
};

bool RotationIsUsable(int32_t stepsPerTurn, int32_t position) { return position == 0 || stepsPerTurn > 0; }

// Keeps a face entry of 3 or 4 vertex numbers when all of them name points
// of the scan; a quad q0 q1 q2 q3 becomes (q0, q1, q2) and (q2, q3, q0).
void AddFaceEntry(twVrdScan& scan, const int32_t* corners, int count)
{
  const int64_t points = static_cast<int64_t>(scan.points.size());
  for (int k = 0; k < count; ++k)
    if (corners[k] < 0 || corners[k] >= points)
      return;
  scan.triangles.push_back({corners[0], corners[1], corners[2]});
  if (count == 4)
    scan.triangles.push_back({corners[2], corners[3], corners[0]});
  for (int k = 0; k < count; ++k) {
    const twVec3d a(scan.points[corners[k]]);
    const twVec3d b(scan.points[corners[(k + 1) % count]]);
    scan.edgeLengthSum += (b - a).Length();
  }
  scan.edgeCount += count;
}

// A text face entry over entries of which some may have been left out
// (`place` maps entries to points; empty: every entry is its point).  An
// entry naming a vertex that is not there makes no face.
void AddPlacedFaceEntry(twVrdScan& scan, const std::vector<int32_t>& place, const int32_t* entries, int count)
{
  if (place.empty()) {
    AddFaceEntry(scan, entries, count);
    return;
  }
  int32_t corners[4];
  for (int k = 0; k < count; ++k) {
    if (entries[k] < 0 || static_cast<uint64_t>(entries[k]) >= place.size() || place[entries[k]] < 0)
      return;
    corners[k] = place[entries[k]];
  }
  AddFaceEntry(scan, corners, count);
}

// --- Binary records --------------------------------------------------------------

// Reads one record after its "{CSR" tag into a new scan.  A record that the
// end of the bytes cuts short keeps what it read, its grid laid out over
// the lines that came; the reader is then left at the end, so the record
// search stops.
Status ReadBinaryRecord(twChunkReader& in, twVrdDocument& document)
{
  const auto cutShort = [&in] {
    in.Seek(in.Limit());
    return Status::Ok;
  };
  unsigned char fixed[kRecordFixed];
  if (!in.Bytes(fixed, sizeof fixed)) {
    ++document.cutRecords;
    return cutShort();
  }
  const int32_t resolution[3] = {LoadI32(fixed + kResolutionAt), LoadI32(fixed + kResolutionAt + 4),
                                 LoadI32(fixed + kResolutionAt + 8)};
  Frame frame;
  if (!frame.Set(LoadI32(fixed + kKindAt), resolution))
    return Status::Malformed;
  twVrdScan& scan = document.scans.emplace_back();
  scan.stepsPerTurn = LoadI32(fixed + kStepsPerTurnAt);
  scan.turntablePosition = LoadI32(fixed + kTurntableAt);
  if (!RotationIsUsable(scan.stepsPerTurn, scan.turntablePosition))
    return Status::Malformed;

  // Vertex stream.  Lines are numbered as they come and renumbered from
  // the last once their count is known.
  const int64_t vertexCount = std::max<int32_t>(LoadI32(fixed + kVertexCountAt), 0);
  document.statedVertices += vertexCount;
  const uint64_t room = in.Remaining() / kVertexEntryBytes;
  scan.points.reserve(static_cast<size_t>(std::min<uint64_t>(uint64_t(vertexCount), room)));
  scan.gridPlaces.reserve(scan.points.capacity());
  int64_t lines = 0, column = 0, firstLineLength = -1;
  twVec3f lastValid;
  unsigned char word[4];
  unsigned char values[12];
  bool cut = false;
  for (int64_t read = 0; read < vertexCount;) {
    if (!in.Bytes(word, 4)) {
      cut = true;
      break;
    }
    if (word[0] == 'S') {
      if (column > 0 && firstLineLength < 0)
        firstLineLength = column;
      column = 0;
      if (++lines > kGridPlaces)
        return Status::Malformed;
      continue;
    }
    if (!in.Bytes(values, sizeof values)) {
      cut = true;
      break;
    }
    if (word[0] == 'V')
      lastValid = frame.Place(LoadI32(values), LoadI32(values + 4), LoadI32(values + 8));
    // A vertex before any "S" opens the first line itself.
    if (lines == 0)
      lines = 1;
    if (column >= kGridPlaces)
      return Status::Malformed;
    scan.points.push_back(lastValid);
    scan.gridPlaces.push_back(uint32_t(column) << 16 | uint32_t(lines - 1));
    ++column;
    ++read;
  }
  document.readVertices += static_cast<int64_t>(scan.points.size());
  // Bookkeeping first: a record cut here or below still has a consistent
  // grid.
  if (firstLineLength < 0)
    firstLineLength = column;
  scan.gridLineLength = static_cast<int32_t>(firstLineLength);
  scan.gridLineCount = static_cast<int32_t>(lines);
  for (uint32_t& place : scan.gridPlaces)
    place = (place & 0xFFFF0000u) | uint32_t(lines - 1 - (place & 0xFFFFu));
  if (cut)
    return cutShort();

  // "S" words may follow the last vertex; the first other word closes the
  // stream, then "{ECF" and the face count.
  do {
    if (!in.Bytes(word, 4))
      return cutShort();
  } while (word[0] == 'S');
  int32_t stated = 0;
  if (!in.Bytes(word, 4) || !in.I32(stated))
    return cutShort();
  const int64_t faceEntries = std::max<int32_t>(stated, 0);
  document.statedFaces += faceEntries;
  const uint64_t faceRoom = in.Remaining() / kFaceEntryMinBytes;
  scan.triangles.reserve(static_cast<size_t>(2 * std::min<uint64_t>(uint64_t(faceEntries), faceRoom)));
  int32_t corners[4];
  for (int64_t entry = 0; entry < faceEntries; ++entry) {
    // Colour words may stand before an entry; they are not entries.
    for (;;) {
      if (!in.Bytes(word, 4))
        return cutShort();
      if (!IsTag(word, "RLOC"))
        break;
      if (!in.Skip(4))
        return cutShort();
    }
    const int32_t count = LoadI32(word);
    if (count != 3 && count != 4)
      return Status::Malformed;
    unsigned char numbers[16];
    if (!in.Bytes(numbers, 4 * size_t(count)))
      return cutShort();
    for (int k = 0; k < count; ++k)
      corners[k] = LoadI32(numbers + 4 * k);
    AddFaceEntry(scan, corners, count);
    ++document.readFaces;
  }
  // "ECF}" and "CSR}" close the record; their words are not checked.
  if (!in.Skip(8))
    return cutShort();
  return Status::Ok;
}

// --- Text lines and numbers --------------------------------------------------------

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The lines of the VRD text readers.  One line can be handed back to be
// read again: several entries end at the first line that is not theirs,
// which is then the next entry.
class VrdLines {
public:
  explicit VrdLines(std::string_view text) : reader_(text), size_(text.size()) {}

  bool Next(std::string_view& line)
  {
    if (held_) {
      held_ = false;
      line = heldLine_;
      return true;
    }
    std::string_view raw;
    while (reader_.Next(raw)) {
      size_t start = 0;
      while (start < raw.size() && IsBlank(raw[start]))
        ++start;
      raw.remove_prefix(start);
      raw = raw.substr(0, raw.find('\r'));
      if (!raw.empty()) {
        line = raw;
        return true;
      }
    }
    return false;
  }
  void PutBack(std::string_view line)
  {
    heldLine_ = line;
    held_ = true;
  }
  void Skip(int64_t count)
  {
    std::string_view line;
    while (count-- > 0 && Next(line)) {
    }
  }
  // An upper bound on the lines still to come.
  uint64_t LinesLeft() const { return (size_ - reader_.Offset()) / 2 + (held_ ? 1 : 0); }

private:
  twTextLineReader reader_;
  size_t size_;
  std::string_view heldLine_;
  bool held_ = false;
};

// As sscanf with "%f<sep>%f..." or "%d<sep>%d...": blanks before each
// number, an optional '+', the separator right after a number.  How many
// numbers were read; a value out of range (or not finite) stops the scan,
// unless `nonFinite` lets floats be what "%f" makes of them (inf, nan,
// an infinity for a magnitude beyond float's range) for the caller to
// judge.
template <class T>
int ScanNumbers(std::string_view text, char separator, T* out, int wanted, bool nonFinite = false)
{
  const char* p = text.data();
  const char* end = p + text.size();
  for (int k = 0; k < wanted; ++k) {
    if (k > 0) {
      if (p == end || *p != separator)
        return k;
      ++p;
    }
    while (p != end && IsBlank(*p))
      ++p;
    if (p != end && *p == '+' && p + 1 != end && *(p + 1) != '-')
      ++p;
    T value{};
    auto [next, error] = std::from_chars(p, end, value);
    if constexpr (std::is_floating_point_v<T>) {
      if (nonFinite && error == std::errc::result_out_of_range) {
        value = static_cast<T>(twFloatBeyondRange(p, next));
        error = std::errc();
      }
      if (error == std::errc() && !nonFinite && !std::isfinite(value))
        return k;
    }
    if (error != std::errc())
      return k;
    out[k] = value;
    p = next;
  }
  return wanted;
}

// The numbers after a line's "Name=" prefix; 0 when the prefix is missing.
template <class T>
int ScanAfter(std::string_view line, std::string_view prefix, T* out, int wanted)
{
  if (!line.starts_with(prefix))
    return 0;
  return ScanNumbers(line.substr(prefix.size()), ',', out, wanted);
}

// --- Resampling of a "VERSION=6" scan line -------------------------------------------

// `count` points to `wanted` points spread evenly along the running length
// of the line's x travel (the first and last kept exactly).  A line that
// does not move in x is spread by point order, which keeps the division
// defined.  False, writing nothing, when the line cannot be spread.
bool ResampleLine(const twVec3f* points, size_t count, size_t wanted, twVec3f* out)
{
  if (count == 0 || wanted == 0)
    return false;
  if (wanted == 1) {
    out[0] = points[0];
    return true;
  }
  if (count == 1)
    return false;
  double total = 0.0;
  for (size_t i = 1; i < count; ++i)
    total += std::fabs(double(points[i].x) - double(points[i - 1].x));
  const bool byOrder = !(total > 0.0) || !std::isfinite(total);
  const double length = byOrder ? double(count - 1) : total;
  const auto step = [&](size_t i) { return byOrder ? 1.0 : std::fabs(double(points[i].x) - double(points[i - 1].x)); };

  // s(i) is the running length at point i over the whole, s(count - 1) = 1.
  size_t i = 1;
  double run = step(1);
  double before = 0.0;
  double at = count == 2 ? 1.0 : run / length;
  for (size_t j = 0; j < wanted; ++j) {
    const double target = j + 1 == wanted ? 1.0 : double(j) / double(wanted - 1);
    if (target < kResampleEpsilon) {
      out[j] = points[0];
      continue;
    }
    if (target > 1.0 - kResampleEpsilon) {
      out[j] = points[count - 1];
      continue;
    }
    // Targets grow, so the walk only moves forward; s(count - 1) = 1 stops it.
    while (!(at > target)) {
      before = at;
      ++i;
      run += step(i);
      at = i + 1 == count ? 1.0 : run / length;
    }
    if (at - before < kResampleEpsilon) {
      out[j] = points[i - 1];
      continue;
    }
    const double v = (at - target) / (at - before);
    const twVec3d blended = twVec3d(points[i - 1]) * v + twVec3d(points[i]) * (1.0 - v);
    out[j] = twVec3f(blended);
  }
  return true;
}

}  // namespace

// --- Layout dispatch -----------------------------------------------------------------

twVrdParser::Status twVrdParser::Parse(std::string_view bytes, twVrdDocument& out)
{
  out = twVrdDocument();
  VrdLines lines(bytes);
  std::string_view first, second;
  if (!lines.Next(first))
    return Status::Malformed;
  if (first.starts_with("VERSION=6"))
    return ParseAsciiV6(bytes, out);
  if (first.starts_with(kDocumentLine)) {
    if (!lines.Next(second))
      return Status::Malformed;
    return second.starts_with("ASCII") ? ParseAsciiDocument(bytes, out) : ParseBinary(bytes, out);
  }
  if (first.starts_with(kProjectLine)) {
    if (!lines.Next(second))
      return Status::Malformed;
    return second.starts_with("BINARY") ? ParseBinary(bytes, out) : Status::Unrecognised;
  }
  return Status::Unrecognised;
}

// --- Binary ----------------------------------------------------------------------------

twVrdParser::Status twVrdParser::ParseBinary(std::string_view bytes, twVrdDocument& out)
{
  out = twVrdDocument();
  out.layout = twVrdLayout::Binary;
  twChunkReader in(bytes.data(), bytes.size());
  unsigned char word[4];
  // Only a byte-order mark where the layout puts it says that what follows
  // is the little-endian layout this reader knows.
  if (!in.Seek(kByteOrderOffset) || !in.Bytes(word, 4) || !IsTag(word, "IIII"))
    return Status::Malformed;
  if (!in.Skip(kHeaderLead) || !in.Bytes(word, 4))
    return Status::Malformed;
  // The word after the background colour tells whether a second background
  // colour and the custom colours follow; without either tag no colour
  // values stand here.
  if (IsTag(word, "1LCB")) {
    if (!in.Skip(kSecondBackground + kCustomColours))
      return Status::Malformed;
  } else if (IsTag(word, "RLCC")) {
    if (!in.Skip(kCustomColours))
      return Status::Malformed;
  }
  if (!in.Skip(kHeaderTail))
    return Status::Malformed;

  while (in.Bytes(word, 4)) {
    if (!IsTag(word, "{CSR"))
      continue;
    if (ReadBinaryRecord(in, out) == Status::Malformed) {
      out = twVrdDocument();
      return Status::Malformed;
    }
  }
  return Status::Ok;
}

// --- Text variant "VERSION=6" -------------------------------------------------------------

twVrdParser::Status twVrdParser::ParseAsciiV6(std::string_view bytes, twVrdDocument& out)
{
  out = twVrdDocument();
  out.layout = twVrdLayout::AsciiV6;
  const auto malformed = [&out] {
    out = twVrdDocument();
    return Status::Malformed;
  };
  VrdLines lines(bytes);
  std::string_view line;
  if (!lines.Next(line) || !line.starts_with("VERSION=6"))
    return Status::Unrecognised;

  twVrdScan& scan = out.scans.emplace_back();
  const uint64_t budget =
      std::min<uint64_t>(kMaxResampledPoints, kResampledPointsBase + kResampledPointsPerByte * bytes.size());
  int32_t statedLines = 0;
  float pitch = 0.0f;
  int64_t lineLength = 0;  // 0 until W gives it
  bool gridFixed = false;
  std::vector<twVec3f> collected;

  while (lines.Next(line)) {
    if (line.starts_with("CustomColors")) {
      lines.Skip(16);
      continue;
    }
    if (line.starts_with("FaceColor")) {
      while (lines.Next(line))
        if (!IsDigit(line[0])) {
          lines.PutBack(line);
          break;
        }
      continue;
    }
    switch (line[0]) {
      case 'L':
        if (lines.Next(line) && ScanNumbers(line, ',', &statedLines, 1) == 1)
          statedLines = std::max(statedLines, 0);
        break;
      case 'X':
        if (!lines.Next(line) || ScanNumbers(line, ',', &pitch, 1) != 1 || !(pitch > 0.0f))
          return malformed();
        break;
      case 'W': {
        float window[4];
        if (!lines.Next(line) || ScanNumbers(line, ',', window, 4) != 4)
          return malformed();
        if (!(pitch > 0.0f))
          return malformed();  // the pitch must come first
        // The grid is laid out by the first scan line; a later window
        // cannot change the length of lines already placed.
        if (gridFixed)
          break;
        const double points = std::ceil(double((window[2] - window[0]) / pitch)) + 1.0;
        if (!(points >= 1.0) || points > double(kGridPlaces))
          return malformed();
        lineLength = static_cast<int64_t>(points);
        break;
      }
      case 'Y':
      case 'B':
      case 'D':
      case 'Z':
        lines.Skip(1);
        break;
      case 'T':
        if (!line.starts_with("TriangleMesh"))
          lines.Skip(2);
        break;
      case 'S': {
        if (line.size() > 1 && line[1] == 'u') {
          lines.Skip(1);
          break;
        }
        if (lineLength == 0)
          return malformed();  // no line length to lay the line out on
        if (!gridFixed) {
          gridFixed = true;
          scan.gridLineLength = static_cast<int32_t>(lineLength);
          scan.gridLineCount = statedLines;
          const uint64_t stated = uint64_t(lineLength) * uint64_t(statedLines);
          scan.points.reserve(static_cast<size_t>(std::min({stated, budget, lines.LinesLeft()})));
          scan.gridPlaces.reserve(scan.points.capacity());
        }
        collected.clear();
        while (lines.Next(line)) {
          if (IsDigit(line[0])) {
            float xyz[3];
            if (ScanNumbers(line, ',', xyz, 3, true) != 3)
              return malformed();
            if (!std::isfinite(xyz[0]) || !std::isfinite(xyz[1]) || !std::isfinite(xyz[2]))
              ++out.nonFiniteVertices;
            else
              collected.emplace_back(xyz[0], xyz[1], xyz[2]);
          } else if (line[0] != 'A') {
            lines.PutBack(line);
            break;
          }
        }
        const int64_t lineIndex = static_cast<int64_t>(out.lineReadCounts.size());
        if (lineIndex >= kGridPlaces)
          return malformed();
        out.lineReadCounts.push_back(static_cast<int32_t>(std::min<size_t>(collected.size(), INT32_MAX)));
        const size_t wanted = static_cast<size_t>(lineLength);
        const size_t first = scan.points.size();
        if (first + wanted > budget)
          return malformed();
        scan.points.resize(first + wanted);
        bool placed = true;
        if (collected.size() == wanted)
          std::copy(collected.begin(), collected.end(), scan.points.begin() + first);
        else
          placed = ResampleLine(collected.data(), collected.size(), wanted, scan.points.data() + first);
        if (!placed) {
          scan.points.resize(first);  // the line keeps its index, without points
          break;
        }
        for (size_t column = 0; column < wanted; ++column)
          scan.gridPlaces.push_back(uint32_t(lineIndex) << 16 | uint32_t(column));
        break;
      }
      default:
        break;
    }
  }
  return Status::Ok;
}

// --- Text document ("ASCII") -------------------------------------------------------------

namespace {

// One "RectScan{" block up to the end of its faces; its closing "}" is the
// caller's next entry.  Vertices left out for a coordinate that is not
// finite are added to `nonFinite`.
Status ReadRectScan(VrdLines& lines, twVrdScan& scan, int64_t& nonFinite)
{
  std::string_view line;
  int32_t coordinates[2] = {0, 0};
  if (lines.Next(line))
    ScanAfter(line, "CoordSys=", coordinates, 2);
  int32_t resolution[3] = {0, 0, 0};
  if (!lines.Next(line) || ScanAfter(line, "Resolution=", resolution, 3) != 3)
    return Status::Malformed;
  Frame frame;
  if (!frame.Set(coordinates[0], resolution))
    return Status::Malformed;
  // Entry to point, -1 for an entry left out; empty while none is.
  std::vector<int32_t> place;
  lines.Skip(1);
  int32_t axis[3] = {0, 0, 0};
  if (lines.Next(line) && ScanAfter(line, "RotateAxis=", axis, 3) == 3) {
    scan.stepsPerTurn = axis[1];
    scan.turntablePosition = axis[2];
  }
  if (!RotationIsUsable(scan.stepsPerTurn, scan.turntablePosition))
    return Status::Malformed;

  lines.Skip(9);
  if (lines.Next(line) && line.starts_with("Vertices{")) {
    int32_t stated = 0;
    if (lines.Next(line) && ScanNumbers(line, ',', &stated, 1) == 1 && stated > 0)
      scan.points.reserve(static_cast<size_t>(std::min<uint64_t>(uint64_t(stated), lines.LinesLeft())));
    twVec3f previous;
    int64_t entries = 0;
    while (lines.Next(line) && line[0] != '}') {
      if (line[0] == 'S')
        continue;
      bool kept = true;
      if (line[0] != 'E') {
        float abc[3];
        if (ScanNumbers(line, ',', abc, 3, true) != 3)
          return Status::Malformed;
        kept = std::isfinite(abc[0]) && std::isfinite(abc[1]) && std::isfinite(abc[2]);
        if (kept)
          previous = frame.Place(abc[0], abc[1], abc[2]);
      }
      if (!kept) {
        // Faces name vertices by entry: from the first one left out on,
        // every entry records where its point went.
        if (place.empty())
          for (int64_t e = 0; e < entries; ++e)
            place.push_back(static_cast<int32_t>(e));
        place.push_back(-1);
        ++nonFinite;
      } else {
        if (!place.empty())
          place.push_back(static_cast<int32_t>(scan.points.size()));
        scan.points.push_back(previous);
      }
      ++entries;
    }
  }

  if (!lines.Next(line))
    return Status::Ok;
  if (!line.starts_with("Faces{")) {
    lines.PutBack(line);
    return Status::Ok;
  }
  int32_t stated = 0;
  if (lines.Next(line) && ScanNumbers(line, ',', &stated, 1) == 1 && stated > 0)
    scan.triangles.reserve(static_cast<size_t>(2 * std::min<uint64_t>(uint64_t(stated), lines.LinesLeft())));
  lines.Skip(1);
  while (lines.Next(line) && line[0] != '}') {
    int32_t entry[5];
    if (line[0] == '3' && ScanNumbers(line, ',', entry, 4) == 4 && entry[0] == 3)
      AddPlacedFaceEntry(scan, place, entry + 1, 3);
    else if (line[0] == '4' && ScanNumbers(line, ',', entry, 5) == 5 && entry[0] == 4)
      AddPlacedFaceEntry(scan, place, entry + 1, 4);
  }
  return Status::Ok;
}

}  // namespace

twVrdParser::Status twVrdParser::ParseAsciiDocument(std::string_view bytes, twVrdDocument& out)
{
  out = twVrdDocument();
  out.layout = twVrdLayout::AsciiDocument;
  VrdLines lines(bytes);
  std::string_view line;
  if (!lines.Next(line) || !line.starts_with(kDocumentLine) || !lines.Next(line) || !line.starts_with("ASCII"))
    return Status::Unrecognised;

  // Documents without a "Version=" line before their header are taken as
  // older than 310: nine header lines.  A scan's closing "}" needs no
  // handling: each scan is complete when its faces end, and one whose brace
  // never came is kept like a closed one.
  int32_t version = 0;
  while (lines.Next(line)) {
    if (line.starts_with("Version=")) {
      ScanAfter(line, "Version=", &version, 1);
    } else if (line.starts_with("Header{")) {
      lines.Skip(version >= 310 ? 10 : 9);
    } else if (line.starts_with("Name{")) {
      int32_t names = 0;
      if (lines.Next(line))
        ScanAfter(line, "Num=", &names, 1);
      lines.Skip(2 * int64_t(std::max(names, 0)));
    } else if (line.starts_with("RectScan{")) {
      if (ReadRectScan(lines, out.scans.emplace_back(), out.nonFiniteVertices) == Status::Malformed) {
        out = twVrdDocument();
        return Status::Malformed;
      }
    }
  }
  return Status::Ok;
}
