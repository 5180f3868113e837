// Point-cloud text reader.  The hot loop runs over the mapped bytes once:
// the numbers of a line are scanned from its start, and the newline is
// looked for only from where they stopped (usually it is right there), so a
// line costs no separate search.  Lines keep the line reader's cut (after
// '\n' or 4095 bytes, twTextLineReader).  Numbers of the common form
// "[-]digits[.digits]" are converted by a fast exact path; everything else
// goes to from_chars.  No copy of a line, no locale, no allocation per
// point (the arrays are sized from an estimate of the lines left).
//
// Invariants the readers keep:
// - values carried from line to line live in one small array per block and
//   are only updated by point lines that are processed;
// - a line that holds no number never reaches a reader's line counters;
// - no position that is not finite reaches a block;
// - every count read from the file is clamped before it sizes anything.

#include "twPointCloudTextReader.h"

#include "twFloatBeyondRange.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

namespace {

constexpr size_t kMaxLine = 4095;
constexpr int kPlainLayout = 4;
constexpr int kIntensityLayout = 1;
// A point line needs at least "1 2 3\n".
constexpr size_t kShortestPointLine = 6;
constexpr float kNoNormal = 100.0f;
constexpr float kNoValue = -1.0f;

using SeparatorTable = std::array<bool, 256>;

constexpr SeparatorTable MakeSeparators(bool commas)
{
  SeparatorTable table{};
  for (unsigned char c : {' ', '\t', '\r', '\v', '\f', ';'})
    table[c] = true;
  table[static_cast<unsigned char>(',')] = commas;
  return table;
}

// The column readers take ',' and ';' between numbers; the plain reader
// takes ';' only, so that "1,2,3" there is the number 1 and a short line.
constexpr SeparatorTable kColumnSeparators = MakeSeparators(true);
constexpr SeparatorTable kPlainSeparators = MakeSeparators(false);

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsWordChar(char c) { return IsDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_'; }

// One number at p (a leading '+' allowed, as the C library takes it), as
// from_chars reads it; p stays where it was when none stands there.
// Magnitudes beyond float's range become infinities (and tiny ones zeros or
// subnormals), as a C library's float conversion makes them, so that the
// caller sees a number that is not finite rather than a line that stops.
// "inf" and "nan" count only as whole words: "info" is a title.
bool ParseNumberSlow(const char*& p, const char* end, float& value)
{
  const char* start = p;
  if (*start == '+') {
    ++start;
    // "+-1" is no number, though from_chars would take the "-1".
    if (start == end || *start == '-' || *start == '+')
      return false;
  }
  auto [next, error] = std::from_chars(start, end, value);
  if (error == std::errc::result_out_of_range) {
    double wide = 0.0;
    auto [nextWide, errorWide] = std::from_chars(start, end, wide);
    const bool negative = *start == '-';
    const float infinity = std::numeric_limits<float>::infinity();
    if (errorWide == std::errc()) {
      value = std::fabs(wide) > FLT_MAX ? (negative ? -infinity : infinity) : static_cast<float>(wide);
    }
    else if (errorWide == std::errc::result_out_of_range) {
      value = twFloatBeyondRange(start, nextWide);
    }
    else {
      return false;
    }
    next = nextWide;
  }
  else if (error != std::errc()) {
    return false;
  }
  else if (!std::isfinite(value) && next != end && IsWordChar(*next)) {
    return false;
  }
  p = next;
  return true;
}

// The run of decimal digits at q (at most 8 are looked at) added to
// mantissa, eight bytes at a time where eight bytes can be read: a byte is a
// digit when its high nibble is 3 and adding 6 keeps it so (a carry out of
// a non-digit byte only disturbs the bytes after the run's end).  The run's
// digits are then combined by the SWAR multiply-add of fast_float.
inline const char* AddDigits(const char* q, const char* end, uint64_t& mantissa)
{
  static constexpr uint64_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  while (end - q >= 8) {
    uint64_t bytes;
    std::memcpy(&bytes, q, 8);
    const uint64_t nonDigit = ((bytes & 0xF0F0F0F0F0F0F0F0) | (((bytes + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) >> 4)) ^
                              0x3333333333333333;
    const int run = nonDigit ? std::countr_zero(nonDigit) / 8 : 8;
    if (run == 0)
      return q;
    uint64_t value = (bytes - 0x3030303030303030) << (8 * (8 - run));
    value = value * 10 + (value >> 8);
    value = (((value & 0x000000FF000000FF) * 0x000F424000000064) +
             (((value >> 16) & 0x000000FF000000FF) * 0x0000271000000001)) >> 32;
    mantissa = mantissa * kPowers[run] + static_cast<uint32_t>(value);
    q += run;
    if (run < 8)
      return q;
  }
  while (q != end && IsDigit(*q))
    mantissa = mantissa * 10 + static_cast<unsigned>(*q++ - '0');
  return q;
}

// "[-]digits[.digits]" with at most 19 digits and at most 22 decimals: the
// digits m make an exact double and m / 10^k is then the double nearest the
// decimal (Clinger's fast path).  Rounding that double to float gives the
// float nearest the decimal unless the double lies exactly half-way
// between two floats; those, exponents and long numbers go the slow way.
bool ParseNumber(const char*& p, const char* end, float& value)
{
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* q = p;
  const bool negative = *q == '-';
  if (negative)
    ++q;
  uint64_t mantissa = 0;
  const char* digits = q;
  q = AddDigits(q, end, mantissa);
  std::ptrdiff_t count = q - digits;
  std::ptrdiff_t decimals = 0;
  if (q != end && *q == '.') {
    const char* fraction = ++q;
    q = AddDigits(q, end, mantissa);
    decimals = q - fraction;
    count += decimals;
  }
  if (count == 0) {
    // Only a sign, '.', "inf" or "nan" may still begin a number.
    const char c = *p;
    if (c != '+' && c != '-' && c != '.' && c != 'i' && c != 'I' && c != 'n' && c != 'N')
      return false;
    return ParseNumberSlow(p, end, value);
  }
  if (count > 19 || decimals > 22 || mantissa > (uint64_t(1) << 53) || (q != end && (*q == 'e' || *q == 'E')))
    return ParseNumberSlow(p, end, value);
  const double exact = static_cast<double>(mantissa) / kPowers[decimals];
  // A double between two floats ends in 1 followed by 28 zero bits.
  if ((std::bit_cast<uint64_t>(exact) & ((uint64_t(1) << 29) - 1)) == (uint64_t(1) << 28))
    return ParseNumberSlow(p, end, value);
  const float magnitude = static_cast<float>(exact);
  value = negative ? -magnitude : magnitude;
  p = q;
  return true;
}

// At most `max` numbers from the start of [p, end), separated as the table
// says; `stop` is where the scan ended.  The plain reader lets only blanks
// stand before the first number.  A newline is no separator, so the scan
// never runs past the end of its line.
int ScanNumbers(const char* p, const char* end, const SeparatorTable& separators, bool plain, float* out, int max,
                const char*& stop)
{
  if (plain) {
    while (p != end && IsBlank(*p))
      ++p;
  }
  int count = 0;
  while (count < max) {
    while (p != end && separators[static_cast<unsigned char>(*p)])
      ++p;
    if (p == end || !ParseNumber(p, end, out[count]))
      break;
    ++count;
  }
  stop = p;
  return count;
}

// The integer at the start of a count line, saturated, then clamped to
// 0..INT32_MAX (a negative count reads nothing).
int64_t ParseCount(std::string_view line)
{
  const char* p = line.data();
  const char* const end = p + line.size();
  while (p != end && kColumnSeparators[static_cast<unsigned char>(*p)])
    ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-'))
    negative = *p++ == '-';
  int64_t count = 0;
  for (; p != end && *p >= '0' && *p <= '9'; ++p)
    count = std::min<int64_t>(count * 10 + (*p - '0'), std::numeric_limits<int32_t>::max());
  return negative ? 0 : count;
}

// Keeps lines k+1, 2(k+1), ... of a block; 64 bits so that a huge k cannot
// overflow the counter.
class LineSkip {
public:
  explicit LineSkip(int skip) : skip_(std::max(skip, 0)) {}
  bool Next()
  {
    const bool processed = counter_ == skip_;
    if (++counter_ > skip_)
      counter_ = 0;
    return processed;
  }

private:
  int64_t skip_;
  int64_t counter_ = 0;
};

// The colour state of one block: on or off from its first point line, the
// scale from its first line with a colour that is not black.
class ColourState {
public:
  void Start(const float* rgb)
  {
    on_ = rgb[0] >= 0.0f && rgb[1] >= 0.0f && rgb[2] >= 0.0f;
    Decide(rgb);
  }
  void Decide(const float* rgb)
  {
    if (!on_ || scale_ != Scale::Undecided)
      return;
    if (rgb[0] == 0.0f && rgb[1] == 0.0f && rgb[2] == 0.0f)
      return;
    const bool fractions = rgb[0] <= 1.0f && rgb[1] <= 1.0f && rgb[2] <= 1.0f;
    scale_ = fractions ? Scale::Fraction : Scale::Byte;
  }
  bool On() const { return on_; }
  TData32 Colour(const float* rgb) const
  {
    TData32 colour;
    colour.rgba.r = Component(rgb[0]);
    colour.rgba.g = Component(rgb[1]);
    colour.rgba.b = Component(rgb[2]);
    colour.rgba.a = 255;
    return colour;
  }

private:
  enum class Scale { Undecided, Fraction, Byte };

  uint8_t Component(float value) const
  {
    const double scaled = scale_ == Scale::Fraction ? static_cast<double>(value) * 255.0 : value;
    return static_cast<uint8_t>(std::clamp(scaled, 0.0, 255.0));
  }

  bool on_ = false;
  Scale scale_ = Scale::Undecided;
};

// Indices 0..4095 spread over the block's intensity range.
twPointCloudTextReader::Array<uint16_t> ColourIndices(const twPointCloudTextReader::Array<float>& intensities)
{
  twPointCloudTextReader::Array<uint16_t> indices(intensities.size());
  indices.resize(intensities.size());
  std::fill(indices.begin(), indices.end(), uint16_t{2048});
  if (intensities.empty())
    return indices;
  const auto [low, high] = std::minmax_element(intensities.begin(), intensities.end());
  const double smallest = *low;
  const double largest = *high;
  if (smallest == largest)
    return indices;
  const double scale = 1.0 / (largest - smallest);
  for (size_t i = 0; i < intensities.size(); ++i) {
    const double t = (intensities[i] - smallest) * scale * 4095.0;
    indices[i] = static_cast<uint16_t>(std::clamp(t, 0.0, 4095.0));
  }
  return indices;
}

}  // namespace

twPointCloudTextReader::twPointCloudTextReader(std::string_view text, const Options& options)
    : text_(text), options_(options)
{
}

twPointCloudTextReader::Status twPointCloudTextReader::ReadColumns(std::vector<Block>& blocks)
{
  const int layout = options_.columnLayout;
  if (layout < 0 || layout > kPlainLayout)
    return Status::UnknownLayout;
  Restart();
  plain_ = layout == kPlainLayout;
  std::string_view line;
  float values[3];
  Scan scan;
  if (!NextNumberLine(line, values, 3, scan))
    return Status::NoData;
  firstData_ = static_cast<size_t>(line.data() - text_.data());
  if (plain_) {
    next_ = 0;
    blocks.push_back(ReadPlain());
  }
  else {
    const bool counted = scan.count < 3;  // the points follow the header
    int64_t expected = std::numeric_limits<int64_t>::max();
    if (counted)
      expected = ParseCount(line);
    else
      next_ = 0;  // the first line is a point already
    blocks.push_back(layout == kIntensityLayout ? ReadIntensities(expected, counted)
                                                : ReadNineColumns(expected, counted));
  }
  Finish();
  return Status::Read;
}

twPointCloudTextReader::Status twPointCloudTextReader::ReadPts(std::vector<Block>& blocks)
{
  Restart();
  plain_ = false;
  std::string_view line;
  float values[3];
  Scan scan;
  if (!NextNumberLine(line, values, 3, scan))
    return Status::NoData;
  firstData_ = static_cast<size_t>(line.data() - text_.data());
  if (scan.count >= 3) {
    next_ = 0;
    blocks.push_back(ReadIntensities(std::numeric_limits<int64_t>::max(), false));
    Finish();
    return Status::Read;
  }
  // Blocks: each count line opens one.  Lines without a number between
  // blocks (a trailing blank line) open none.
  do {
    blocks.push_back(ReadIntensities(ParseCount(line), true));
  } while (NextNumberLine(line, values, 3, scan));
  Finish();
  return Status::Read;
}

void twPointCloudTextReader::Restart()
{
  next_ = 0;
  // Until the first number line is found, every line of text is a title.
  firstData_ = std::numeric_limits<size_t>::max();
  tally_ = Tally();
  stated_ = 0;
  shortOfCount_ = false;
}

void twPointCloudTextReader::Finish() { tally_.promised = shortOfCount_ ? stated_ : -1; }

void twPointCloudTextReader::NotePromise(int64_t stated, int64_t read)
{
  // Each count is clamped to 32 bits and every block takes a line of the
  // text, so the total cannot overflow.
  stated_ += stated;
  if (read < stated)
    shortOfCount_ = true;
}

bool twPointCloudTextReader::NextLine(std::string_view& line, float* values, int max, Scan& scan)
{
  if (next_ >= text_.size())
    return false;
  const char* const begin = text_.data() + next_;
  const char* const limit = begin + std::min(text_.size() - next_, kMaxLine);
  const SeparatorTable& separators = plain_ ? kPlainSeparators : kColumnSeparators;
  const char* stop = nullptr;
  scan.count = ScanNumbers(begin, limit, separators, plain_, values, max, stop);
  while (stop != limit && separators[static_cast<unsigned char>(*stop)])
    ++stop;
  scan.leftover = stop != limit && *stop != '\n';
  scan.comment = scan.count == 0 && scan.leftover && *stop == '#';
  const char* newline = stop;
  if (newline != limit && *newline != '\n') {
    const void* found = std::memchr(newline, '\n', static_cast<size_t>(limit - newline));
    newline = found ? static_cast<const char*>(found) : limit;
  }
  line = std::string_view(begin, static_cast<size_t>(newline - begin));
  // A line cut at the limit goes on as the next line.
  next_ = static_cast<size_t>(newline - text_.data()) + (newline != limit ? 1 : 0);
  return true;
}

bool twPointCloudTextReader::NextNumberLine(std::string_view& line, float* values, int max, Scan& scan)
{
  while (NextLine(line, values, max, scan)) {
    if (scan.count > 0)
      return true;
    // Words below the first number line are no title any more.
    if (scan.leftover && !scan.comment && static_cast<size_t>(line.data() - text_.data()) >= firstData_)
      ++tally_.malformed;
  }
  return false;
}

twPointCloudTextReader::Verdict twPointCloudTextReader::Judge(const Scan& scan, const float* values)
{
  if (scan.count < 3 || scan.leftover) {
    ++tally_.malformed;
    return Verdict::Malformed;
  }
  if (!std::isfinite(values[0]) || !std::isfinite(values[1]) || !std::isfinite(values[2])) {
    ++tally_.nonFinite;
    return Verdict::NonFinite;
  }
  if (!std::all_of(values + 3, values + scan.count, [](float v) { return std::isfinite(v); })) {
    ++tally_.malformed;
    return Verdict::Malformed;
  }
  return Verdict::Point;
}

size_t twPointCloudTextReader::Capacity(int64_t expected) const
{
  const size_t left = text_.size() - next_;
  size_t lines = static_cast<size_t>(expected);
  if (static_cast<uint64_t>(expected) > left / kShortestPointLine + 1) {
    // The text bounds the count: the lines left, estimated from the next
    // 64 KiB (exact when that is all), so that a lying header reserves
    // nothing the text cannot fill and the arrays rarely have to grow.
    const size_t sample = std::min<size_t>(left, 1 << 16);
    const char* from = text_.data() + next_;
    const size_t newlines = static_cast<size_t>(std::count(from, from + sample, '\n'));
    const size_t estimate =
        sample == left ? newlines + 1 : static_cast<size_t>((newlines + 1) * (double(left) / double(sample)) * 1.05);
    lines = std::min<size_t>(estimate, static_cast<uint64_t>(expected));
  }
  return lines / (static_cast<size_t>(std::max(options_.skipLines, 0)) + 1) + 1;
}

bool twPointCloudTextReader::Inside(float x, float y, float z) const
{
  if (!options_.clipToBox)
    return true;
  const double p[3] = {x, y, z};
  for (int axis = 0; axis < 3; ++axis)
    if (!(options_.boxMin[axis] <= p[axis] && p[axis] <= options_.boxMax[axis]))
      return false;
  return true;
}

twPointCloudTextReader::Block twPointCloudTextReader::ReadNineColumns(int64_t expected, bool counted)
{
  Block block;
  const size_t capacity = Capacity(expected);
  block.positions.reserve(capacity);
  // x y z, r g b, nx ny nz as the previous processed line left them.
  float carried[9] = {0, 0, 0, kNoValue, kNoValue, kNoValue, kNoNormal, kNoNormal, kNoNormal};
  float scanned[9];
  LineSkip skip(options_.skipLines);
  ColourState colours;
  bool normals = false;
  bool first = true;
  std::string_view line;
  Scan scan;
  int64_t read = 0;
  while (NextNumberLine(line, scanned, 9, scan)) {
    ++read;
    if (!skip.Next() || Judge(scan, scanned) != Verdict::Point)
      continue;
    std::copy_n(scanned, scan.count, carried);
    if (first) {
      first = false;
      colours.Start(carried + 3);
      normals = carried[6] != kNoNormal && carried[7] != kNoNormal && carried[8] != kNoNormal;
      if (colours.On())
        block.colours.reserve(capacity);
      if (normals)
        block.normals.reserve(capacity);
    }
    else {
      colours.Decide(carried + 3);
    }
    if (!Inside(carried[0], carried[1], carried[2]))
      continue;
    block.positions.push_back(twVec3f(carried[0], carried[1], carried[2]));
    if (colours.On())
      block.colours.push_back(colours.Colour(carried + 3));
    if (normals)
      block.normals.push_back(twVec3f(carried[6], carried[7], carried[8]));
  }
  if (counted)
    NotePromise(expected, read);
  return block;
}

twPointCloudTextReader::Block twPointCloudTextReader::ReadIntensities(int64_t lines, bool counted)
{
  Block block;
  if (lines <= 0)
    return block;
  const size_t capacity = Capacity(lines);
  block.positions.reserve(capacity);
  // x y z, intensity, r g b.
  float carried[7] = {0, 0, 0, kNoValue, kNoValue, kNoValue, kNoValue};
  float scanned[7];
  Array<float> intensities;
  LineSkip skip(options_.skipLines);
  ColourState colours;
  bool withIntensity = false;
  bool first = true;
  std::string_view line;
  Scan scan;
  int64_t read = 0;
  for (; read < lines && NextNumberLine(line, scanned, 7, scan); ++read) {
    if (!skip.Next() || Judge(scan, scanned) != Verdict::Point)
      continue;
    std::copy_n(scanned, scan.count, carried);
    if (first) {
      first = false;
      withIntensity = carried[3] != kNoValue;
      colours.Start(carried + 4);
      if (withIntensity)
        intensities.reserve(capacity);
      if (colours.On())
        block.colours.reserve(capacity);
    }
    else {
      colours.Decide(carried + 4);
    }
    if (!Inside(carried[0], carried[1], carried[2]))
      continue;
    block.positions.push_back(twVec3f(carried[0], carried[1], carried[2]));
    if (withIntensity)
      intensities.push_back(carried[3]);
    if (colours.On())
      block.colours.push_back(colours.Colour(carried + 4));
  }
  if (withIntensity)
    block.colourIndices = ColourIndices(intensities);
  if (counted)
    NotePromise(lines, read);
  return block;
}

twPointCloudTextReader::Block twPointCloudTextReader::ReadPlain()
{
  Block block;
  block.positions.reserve(Capacity(std::numeric_limits<int64_t>::max()));
  float scanned[3];
  std::string_view line;
  Scan scan;
  while (NextNumberLine(line, scanned, 3, scan)) {
    if (Judge(scan, scanned) != Verdict::Point)
      continue;
    if (Inside(scanned[0], scanned[1], scanned[2]))
      block.positions.push_back(twVec3f(scanned[0], scanned[1], scanned[2]));
  }
  return block;
}
