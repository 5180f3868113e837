/*
 * Converts between wide strings with one code point per element and UTF-8 or UTF-16. The functions
 * that take wide text pass each character through Sanitize, so the two counting functions agree
 * with what twWideToUtf16 writes. The decoders check their input themselves and put U+FFFD where
 * it is malformed. No state is kept between calls.
 */
#include "twStringConv.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

char32_t Sanitize(wchar_t w)
{
  // A negative wchar_t becomes a huge unsigned value here, so the upper limit catches it too.
  const auto c = static_cast<char32_t>(w);
  return (c > 0x10FFFF || IsSurrogate(c)) ? kReplacement : c;
}

void AppendUtf8(std::string& out, char32_t c)
{
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // Three bytes carry 4, 6 and 6 bits: U+20AC gives E2 82 AC.
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::string twWideToUtf8(std::wstring_view text)
{
  std::string out;
  out.reserve(text.size());
  for (wchar_t w : text)
    AppendUtf8(out, Sanitize(w));
  return out;
}

std::wstring twUtf8ToWide(std::string_view text)
{
  std::wstring out;
  out.reserve(text.size());
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra;
    char32_t c;
    if (lead < 0x80) { extra = 0; c = lead; }
    else if ((lead & 0xE0) == 0xC0) { extra = 1; c = lead & 0x1F; }
    else if ((lead & 0xF0) == 0xE0) { extra = 2; c = lead & 0x0F; }
    else if ((lead & 0xF8) == 0xF0) { extra = 3; c = lead & 0x07; }
    else { out.push_back(static_cast<wchar_t>(kReplacement)); ++i; continue; }

    size_t j = 1;
    for (; j <= static_cast<size_t>(extra) && i + j < n; ++j) {
      const auto cont = static_cast<unsigned char>(text[i + j]);
      if ((cont & 0xC0) != 0x80)
        break;
      c = (c << 6) | (cont & 0x3F);
    }
    // Only the bytes that fitted are skipped, so the one that broke the sequence is decoded
    // afresh: E2 82 41 gives one U+FFFD and then 'A'.
    if (j != static_cast<size_t>(extra) + 1) {
      // Truncated or interrupted sequence: replace the bytes we consumed.
      out.push_back(static_cast<wchar_t>(kReplacement));
      i += j;
      continue;
    }
    // Smallest code point that needs each length, indexed by the number of continuation bytes. C0
    // 80 decodes to 0, below 0x80, and becomes a single U+FFFD.
    static constexpr char32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
    if (c < kMinimum[extra] || c > 0x10FFFF || IsSurrogate(c))
      c = kReplacement;  // overlong forms and encoded surrogates
    out.push_back(static_cast<wchar_t>(c));
    i += j;
  }
  return out;
}

std::u16string twWideToUtf16(std::wstring_view text)
{
  std::u16string out;
  out.reserve(text.size());
  for (wchar_t w : text) {
    const char32_t c = Sanitize(w);
    if (c < 0x10000) {
      out.push_back(static_cast<char16_t>(c));
    } else {
      // The 20 bits left after the subtraction split into two halves of 10: U+1F600 leaves 0xF600,
      // giving D83D DE00.
      const char32_t v = c - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 | (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 | (v & 0x3FF)));
    }
  }
  return out;
}

std::wstring twUtf16ToWide(std::u16string_view text)
{
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    // The bounds test must come before the look at the next unit; a high surrogate at the very end
    // falls through to the replacement below.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      const char32_t c = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
                         (static_cast<char32_t>(text[i + 1]) - 0xDC00);
      out.push_back(static_cast<wchar_t>(c));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      out.push_back(static_cast<wchar_t>(kReplacement));  // unpaired surrogate
    } else {
      out.push_back(static_cast<wchar_t>(u));
    }
  }
  return out;
}

size_t twUtf16Length(std::wstring_view text)
{
  size_t units = 0;
  for (wchar_t w : text)
    units += Sanitize(w) >= 0x10000 ? 2 : 1;
  return units;
}

size_t twUtf16FitPrefix(std::wstring_view text, size_t max_units)
{
  size_t units = 0;
  size_t count = 0;
  for (wchar_t w : text) {
    const size_t need = Sanitize(w) >= 0x10000 ? 2 : 1;
    // Stopping before the limit is passed keeps pairs whole: 'A' followed by U+1F600 with a limit
    // of 2 returns 1, leaving one unit unused.
    if (units + need > max_units)
      break;
    units += need;
    ++count;
  }
  return count;
}
