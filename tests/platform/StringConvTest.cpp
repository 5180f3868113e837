/*
 * Checks conversions among wide strings, UTF-8 and UTF-16 against literal tables, then malformed
 * input and cutting text to a UTF-16 length. The expected counts rely on a wchar_t wide enough for
 * one element per code point.
 */
#include "twStringConv.h"

#include <gtest/gtest.h>

namespace {

struct RoundTrip {
  const char* name;
  std::wstring wide;
  std::string utf8;
  std::u16string utf16;
};

TEST(StringConv, RoundTripsBetweenWideUtf8AndUtf16)
{
  // The astral UTF-8 literal is split before "b", which the hex escape would otherwise take as
  // another digit.
  const RoundTrip rows[] = {
      {"empty", L"", "", u""},
      {"ascii", L"scan_01.twf", "scan_01.twf", u"scan_01.twf"},
      {"latin", L"Pr\u00e9vue", "Pr\xc3\xa9vue", u"Pr\u00e9vue"},
      {"cjk", L"\u626b\u63cf", "\xe6\x89\xab\xe6\x8f\x8f", u"\u626b\u63cf"},
      {"astral", L"a\U0001F600b", "a\xf0\x9f\x98\x80" "b", u"a\U0001F600b"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(twWideToUtf8(row.wide), row.utf8);
    EXPECT_EQ(twUtf8ToWide(row.utf8), row.wide);
    EXPECT_EQ(twWideToUtf16(row.wide), row.utf16);
    EXPECT_EQ(twUtf16ToWide(row.utf16), row.wide);
    EXPECT_EQ(twUtf16Length(row.wide), row.utf16.size());
  }
}

TEST(StringConv, MalformedInputBecomesReplacementCharacters)
{
  // A broken multi-byte sequence gives one replacement character, not one per byte: the three
  // bytes of the encoded surrogate become a single U+FFFD.
  struct Row {
    const char* name;
    std::string utf8;
    std::wstring wide;
  } rows[] = {
      {"lone continuation byte", "a\x80z", L"a\uFFFDz"},
      {"truncated sequence at end", "a\xe6\x89", L"a\uFFFD"},
      {"interrupted sequence", "\xe6" "a", L"\uFFFDa"},
      {"overlong slash", "\xc0\xaf", L"\uFFFD"},
      {"encoded surrogate", "\xed\xa0\x80", L"\uFFFD"},
      {"beyond unicode", "\xf4\x90\x80\x80", L"\uFFFD"},
      {"invalid lead byte", "\xff", L"\uFFFD"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(twUtf8ToWide(row.utf8), row.wide);
  }
  EXPECT_EQ(twUtf16ToWide(u"x\xD800y"), L"x\uFFFDy") << "unpaired high surrogate";
  EXPECT_EQ(twUtf16ToWide(u"\xDC00"), L"\uFFFD") << "unpaired low surrogate";
  // 0x110000 is one past the last code point; the expected bytes are U+FFFD in UTF-8.
  EXPECT_EQ(twWideToUtf8(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xef\xbf\xbd");
}

TEST(StringConv, FitPrefixNeverSplitsASurrogatePair)
{
  const std::wstring text = L"ab\U0001F600c";  // 5 UTF-16 units in 4 characters
  EXPECT_EQ(twUtf16FitPrefix(text, 0), 0u);
  EXPECT_EQ(twUtf16FitPrefix(text, 2), 2u);
  EXPECT_EQ(twUtf16FitPrefix(text, 3), 2u) << "the emoji needs two units";
  // The limit counts UTF-16 units but the result counts wide characters: 1 + 1 + 2 units fit,
  // giving 3.
  EXPECT_EQ(twUtf16FitPrefix(text, 4), 3u);
  EXPECT_EQ(twUtf16FitPrefix(text, 31), 4u);
}

}  // namespace
