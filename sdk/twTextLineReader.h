#pragma once
// Lines of a text held in memory, cut the way the file formats' readers cut
// them: a line ends after its newline or after 4095 bytes, so a longer line
// arrives as several lines.  What a format does with carriage returns,
// leading blanks or letter case is left to its parser.

#include <cstddef>
#include <cstring>
#include <string_view>

class twTextLineReader {
public:
  static constexpr size_t kMaxLine = 4095;

  explicit twTextLineReader(std::string_view text) : text_(text) {}

  // The next line without its newline; false at the end of the text.
  bool Next(std::string_view& line)
  {
    if (offset_ >= text_.size())
      return false;
    const size_t left = text_.size() - offset_;
    const size_t span = left < kMaxLine ? left : kMaxLine;
    const char* begin = text_.data() + offset_;
    const void* newline = std::memchr(begin, '\n', span);
    if (newline) {
      const size_t length = static_cast<const char*>(newline) - begin;
      line = std::string_view(begin, length);
      offset_ += length + 1;
    } else {
      line = std::string_view(begin, span);
      offset_ += span;
    }
    return true;
  }

  // Bytes consumed so far (for progress).
  size_t Offset() const { return offset_; }
  void Rewind() { offset_ = 0; }

private:
  std::string_view text_;
  size_t offset_ = 0;
};
