// The binary form costs one pass over the records, for their box and for
// corners that are not finite; the corners stay where they are, unless a
// facet has to be left out, when the others are copied once.  The text form
// is scanned line by line with case-blind keyword searches; numbers come
// out exactly as std::from_chars reads them (plain decimals through a fast
// exact path, everything else through from_chars itself), independent of
// the locale, so a host that sets a decimal comma reads the same numbers.
// The corners go into one array sized for the most facets the bytes can
// hold.

#include "twStlParser.h"

#include "twFloatBeyondRange.h"
#include "twTextLineReader.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <cmath>
#include <limits>

namespace {

constexpr size_t kNone = std::string_view::npos;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The first place at or after `from` where `keyword` (lower-case letters)
// stands in any letter case.  OR-ing 0x20 folds only the letters onto
// themselves, so no other byte can match a letter.
size_t FindKeyword(std::string_view text, size_t from, std::string_view keyword)
{
  const size_t n = keyword.size();
  if (text.size() < n)
    return kNone;
  const size_t last = text.size() - n;
  for (size_t i = from; i <= last; ++i) {
    if ((text[i] | 0x20) != keyword[0])
      continue;
    size_t k = 1;
    while (k < n && (text[i + k] | 0x20) == keyword[k])
      ++k;
    if (k == n)
      return i;
  }
  return kNone;
}

// The common number exactly and quickly: at most 19 significant digits and
// a decimal exponent within +-22, where the digits and the power of ten are
// both exact doubles and one division or multiplication rounds correctly.
// Rounding that double to float again is exact unless it landed on the
// middle between two floats; then, and for every other form (more digits,
// larger exponents, inf, nan), the answer is left to std::from_chars.
// Null when the fast path does not apply.
const char* ReadFloatFast(const char* p, const char* end, float& value)
{
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* at = p;
  const bool negative = at < end && *at == '-';
  if (negative)
    ++at;
  uint64_t digits = 0;
  int count = 0;
  int exponent = 0;
  const char* start = at;
  for (; at < end && unsigned(*at - '0') < 10; ++at, ++count)
    digits = digits * 10 + unsigned(*at - '0');
  bool any = at != start;
  if (at < end && *at == '.') {
    const char* fraction = ++at;
    for (; at < end && unsigned(*at - '0') < 10; ++at, ++count)
      digits = digits * 10 + unsigned(*at - '0');
    exponent -= static_cast<int>(at - fraction);
    any = any || at != fraction;
  }
  if (!any || count > 19)
    return nullptr;
  if (at < end && (*at | 0x20) == 'e') {
    const char* e = at + 1;
    const bool down = e < end && *e == '-';
    if (e < end && (*e == '-' || *e == '+'))
      ++e;
    int power = 0;
    const char* first = e;
    for (; e < end && unsigned(*e - '0') < 10 && power < 1000; ++e)
      power = power * 10 + (*e - '0');
    // "1e" or "1e+" is the number 1 followed by other text, as for "%f".
    if (e != first) {
      if (e < end && unsigned(*e - '0') < 10)
        return nullptr;
      exponent += down ? -power : power;
      at = e;
    }
  }
  if (digits > (uint64_t(1) << 53) || exponent < -22 || exponent > 22)
    return nullptr;
  double d = static_cast<double>(digits);
  d = exponent < 0 ? d / kPowers[-exponent] : d * kPowers[exponent];
  const float f = static_cast<float>(d);
  // The middle between two floats has a one just below float precision
  // and zeros after it: 29 bits of the double's 52-bit fraction.
  const uint64_t bits = std::bit_cast<uint64_t>(d) & ((uint64_t(1) << 29) - 1);
  if (bits == (uint64_t(1) << 28) && std::fabs(d) >= static_cast<double>(std::numeric_limits<float>::min()))
    return nullptr;
  if (std::fabs(d) < static_cast<double>(std::numeric_limits<float>::min()) && d != 0.0)
    return nullptr;
  value = negative ? -f : f;
  return at;
}

// One number as "%f" reads it: leading blanks, an optional '+', then the
// number.  Null when no number stands there.
const char* ReadFloat(const char* p, const char* end, float& value)
{
  while (p < end && IsBlank(*p))
    ++p;
  if (p < end && *p == '+') {
    ++p;
    if (p < end && *p == '-')
      return nullptr;
  }
  if (const char* next = ReadFloatFast(p, end, value))
    return next;
  const auto [next, error] = std::from_chars(p, end, value);
  if (error == std::errc())
    return next;
  if (error == std::errc::result_out_of_range) {
    value = twFloatBeyondRange(p, next);
    return next;
  }
  return nullptr;
}

// The box of the corners kept: only finite ones reach it.
void GrowBox(twStlFacets& out, const float* p)
{
  for (int k = 0; k < 3; ++k) {
    if (p[k] < out.boxMin[k])
      out.boxMin[k] = p[k];
    if (p[k] > out.boxMax[k])
      out.boxMax[k] = p[k];
  }
}

bool AllFinite(const float* c, int n)
{
  for (int k = 0; k < n; ++k)
    if (!std::isfinite(c[k]))
      return false;
  return true;
}

// The slow way, taken only when some record holds a corner that is not
// finite: the others are copied into memory of the facets' own, the box
// made over them alone.
void KeepFiniteRecords(twStlFacets& out)
{
  const char* record = out.first - offsetof(twStlBinaryRecord, corners);
  uint32_t kept = 0;
  out.keptRecords = twLargeArray<char>(size_t(out.count) * twStlBinary::kRecordSize);
  for (uint32_t i = 0; i < out.count; ++i, record += twStlBinary::kRecordSize) {
    float c[9];
    std::memcpy(c, record + offsetof(twStlBinaryRecord, corners), sizeof c);
    if (!AllFinite(c, 9)) {
      ++out.nonFinite;
      continue;
    }
    out.keptRecords.push_back(record, twStlBinary::kRecordSize);
    for (int k = 0; k < 9; k += 3)
      GrowBox(out, c + k);
    ++kept;
  }
  out.count = kept;
  out.first = out.keptRecords.data() + offsetof(twStlBinaryRecord, corners);
}

}  // namespace

twStlParser::Form twStlParser::Detect(std::string_view bytes)
{
  const size_t size = bytes.size();
  if (size >= twStlBinary::kFirstRecord) {
    const uint64_t count = twStlBinary::LoadU32(bytes.data() + twStlBinary::kCountOffset);
    if (twStlBinary::kFirstRecord + twStlBinary::kRecordSize * count == size)
      return Form::Binary;
  }
  size_t start = 0;
  while (start < size && IsBlank(bytes[start]))
    ++start;
  if (FindKeyword(bytes.substr(start, 5), 0, "solid") == 0 && FindKeyword(bytes, start + 5, "facet") != kNone)
    return Form::Text;
  if (size >= twStlBinary::kFirstRecord + twStlBinary::kRecordSize)
    return Form::Binary;
  return Form::None;
}

twStlParser::Status twStlParser::Read(std::string_view bytes, twStlFacets& out)
{
  out = twStlFacets();
  switch (Detect(bytes)) {
    case Form::Binary: ReadBinary(bytes, out); return Status::Ok;
    case Form::Text: return ReadText(bytes, out);
    case Form::None: break;
  }
  return Status::NotStl;
}

void twStlParser::ReadBinary(std::string_view bytes, twStlFacets& out)
{
  // Detect has made sure the header is there; the count is trusted only as
  // far as whole records follow it.
  const uint64_t present = (bytes.size() - twStlBinary::kFirstRecord) / twStlBinary::kRecordSize;
  const uint64_t stated = twStlBinary::LoadU32(bytes.data() + twStlBinary::kCountOffset);
  out.binary = true;
  out.count = static_cast<uint32_t>(std::min(stated, present));
  if (stated > present)
    out.promised = static_cast<int64_t>(stated);
  out.first = bytes.data() + twStlBinary::kFirstRecord + offsetof(twStlBinaryRecord, corners);
  out.stride = twStlBinary::kRecordSize;

  const float inf = std::numeric_limits<float>::infinity();
  float lo[4] = {inf, inf, inf, inf};
  float hi[4] = {-inf, -inf, -inf, -inf};
  const char* record = out.first;
  uint32_t i = 0;
  bool finite = true;
#if defined(__SSE2__)
  // Each corner is one four-float load whose fourth lane belongs to the
  // next field and is never looked at; the last record is left to the
  // scalar loop, since its third load would reach past it.  minps/maxps
  // keep the running value when the new one is NaN.  A lane stays finite
  // while c * 0 == 0, which fails for inf and NaN alike.
  __m128 low = _mm_set1_ps(inf);
  __m128 high = _mm_set1_ps(-inf);
  const __m128 zero = _mm_setzero_ps();
  __m128 allFinite = _mm_castsi128_ps(_mm_set1_epi32(-1));
  for (; i + 1 < out.count; ++i, record += out.stride) {
    for (int k = 0; k < 3; ++k) {
      const __m128 c = _mm_loadu_ps(reinterpret_cast<const float*>(record + 12 * k));
      low = _mm_min_ps(c, low);
      high = _mm_max_ps(c, high);
      allFinite = _mm_and_ps(allFinite, _mm_cmpeq_ps(_mm_mul_ps(c, zero), zero));
    }
  }
  _mm_storeu_ps(lo, low);
  _mm_storeu_ps(hi, high);
  finite = (_mm_movemask_ps(allFinite) & 7) == 7;
#endif
  for (; i < out.count; ++i, record += out.stride) {
    float c[9];
    std::memcpy(c, record, sizeof c);
    finite = finite && AllFinite(c, 9);
    for (int k = 0; k < 9; k += 3)
      for (int a = 0; a < 3; ++a) {
        // A NaN fails both tests and leaves the box alone.
        lo[a] = c[k + a] < lo[a] ? c[k + a] : lo[a];
        hi[a] = c[k + a] > hi[a] ? c[k + a] : hi[a];
      }
  }
  if (!finite) {
    KeepFiniteRecords(out);
    return;
  }
  if (lo[0] <= hi[0] && lo[1] <= hi[1] && lo[2] <= hi[2]) {
    out.boxMin = twVec3d(lo[0], lo[1], lo[2]);
    out.boxMax = twVec3d(hi[0], hi[1], hi[2]);
  }
}

twStlParser::Status twStlParser::ReadText(std::string_view bytes, twStlFacets& out)
{
  // Every facet uses bytes of its own: "loop", three "vertex" with three
  // numbers of a byte or more each, and "endloop"; 38 bytes at the least.
  const size_t most = bytes.size() / 38 + 1;
  out.textCorners = twLargeArray<float>(9 * most);
  bool solid = false;
  bool facet = false;
  bool loop = false;
  int read = 0;
  float corners[9];

  twTextLineReader lines(bytes);
  std::string_view line;
  while (lines.Next(line)) {
    const char* const end = line.data() + line.size();
    size_t at = 0;
    while (at < line.size()) {
      size_t k;
      if (!solid) {
        if ((k = FindKeyword(line, at, "solid")) == kNone)
          break;
        solid = true;
        at = k + 6;
      } else if (!facet) {
        if ((k = FindKeyword(line, at, "facet")) == kNone)
          break;
        facet = true;
        at = k + 6;
      } else if (!loop) {
        if ((k = FindKeyword(line, at, "loop")) == kNone)
          break;
        loop = true;
        at = k + 5;
      } else if (read < 3) {
        if ((k = FindKeyword(line, at, "vertex")) == kNone)
          break;
        const char* p = line.data() + k + 6;
        float* corner = corners + 3 * read;
        for (int j = 0; j < 3 && p; ++j)
          p = ReadFloat(p, end, corner[j]);
        if (!p) {
          out = twStlFacets();
          return Status::BadVertex;
        }
        ++read;
        at = static_cast<size_t>(p - line.data());
      } else {
        // The marks stay set until "endloop" comes, on this line or later.
        if ((k = FindKeyword(line, at, "endloop")) == kNone)
          break;
        if (!AllFinite(corners, 9)) {
          ++out.nonFinite;
        } else if (out.textCorners.size() / 9 < std::min<size_t>(most, std::numeric_limits<uint32_t>::max())) {
          out.textCorners.push_back(corners, 9);
          for (int c = 0; c < 9; c += 3)
            GrowBox(out, corners + c);
        }
        loop = false;
        read = 0;
        at = k + 8;
      }
    }
  }
  out.binary = false;
  out.count = static_cast<uint32_t>(out.textCorners.size() / 9);
  out.first = reinterpret_cast<const char*>(out.textCorners.data());
  out.stride = 9 * sizeof(float);
  return Status::Ok;
}
