#pragma once
// The bytes of a whole file, read into memory of its own (twLargeArray)
// rather than mapped: mapping makes every 64 KiB of a file cost a page
// fault, reading costs one copy from the page cache, and the parsers then
// work on a std::string_view of the bytes.

#include "twLargeArray.h"

#include <string>
#include <string_view>

class twWholeFile {
public:
  // False (and no bytes) when the file cannot be opened, is no regular
  // file or cannot be read to its end.
  bool Read(const std::string& utf8Path);
  std::string_view Bytes() const { return {bytes_.data(), bytes_.size()}; }
  void Release() { bytes_ = twLargeArray<char>(); }

private:
  twLargeArray<char> bytes_;
};
