#pragma once
// Text conversions at the edges of the system.  Inside the kernel names and
// paths are wchar_t (UTF-32 on Linux); files store UTF-16LE; the OS and
// standard output take UTF-8.  Malformed input never fails a conversion:
// it becomes U+FFFD, so a damaged name in a file cannot stop a load.

#include <cstddef>
#include <string>
#include <string_view>

std::string twWideToUtf8(std::wstring_view text);
std::wstring twUtf8ToWide(std::string_view text);

std::u16string twWideToUtf16(std::wstring_view text);
std::wstring twUtf16ToWide(std::u16string_view text);

// Number of UTF-16 units that `text` needs.
size_t twUtf16Length(std::wstring_view text);

// Longest prefix of `text` that fits into `max_units` UTF-16 units without
// splitting a surrogate pair, as a count of wchar_t characters.
size_t twUtf16FitPrefix(std::wstring_view text, size_t max_units);
