#pragma once
// The one place that reads bytes of the model file, which is treated as
// untrusted input.  Every read is checked against the end of the innermost
// chunk entered (or the end of the data) before a byte is taken: a read
// that does not fit answers false and reads nothing.  Counts taken from the
// file are checked against the bytes left and against an allocation cap
// before anything is allocated, so a damaged count cannot exhaust memory.
//
// A chunk head is u32 tag, u32 size (counted from the tag), u32 third word.
// A size below 12 would never move a reader forward; such a head is refused
// rather than skipped, so no reader can loop on it.
//
// The source is a FILE* (from its current position to its end) or a byte
// range in memory.  Offsets are absolute within the source.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct twChunkHead {
  uint32_t tag = 1;
  uint32_t size = 0;
  uint32_t third = 0;
  uint64_t start = 0;  // offset of the tag
  uint64_t End() const { return start + size; }
};

class twChunkReader {
public:
  // Largest block a single count from the file may make us allocate.
  static constexpr uint64_t kMaxAllocationBytes = uint64_t(1) << 30;
  // Longest text (in UTF-16 units or bytes) a text record may hold.
  static constexpr uint32_t kMaxTextUnits = 1u << 20;

  enum class Head {
    Ok,   // a whole head with a size of at least 12 inside the current limit
    End,  // no tag word left, or tag 0 or 1: the data ends here (tag 1)
    Bad,  // a tag, but a head that is cut short, too small or too long
  };

  explicit twChunkReader(FILE* file);
  twChunkReader(const void* data, size_t size);
  twChunkReader(const twChunkReader&) = delete;
  twChunkReader& operator=(const twChunkReader&) = delete;

  uint64_t Position() const { return pos_; }
  // The end of the innermost chunk entered, else of the data.
  uint64_t Limit() const { return limits_.empty() ? end_ : limits_.back(); }
  uint64_t Remaining() const { return pos_ < Limit() ? Limit() - pos_ : 0; }
  // Moves within the current limit (the limit itself included).
  bool Seek(uint64_t offset);

  bool U8(uint8_t& value);
  bool U16(uint16_t& value);
  bool U32(uint32_t& value);
  bool I32(int32_t& value);
  bool F32(float& value);
  bool F64(double& value);
  bool Bytes(void* data, size_t size);
  bool Skip(uint64_t size);
  // u32 count of UTF-16 units, then the units.
  bool Utf16Text(std::wstring& text);
  // u32 count of bytes, then UTF-8 text.
  bool Utf8Text(std::wstring& text);

  // True when `count` elements of `element_size` bytes fit into what is
  // left of the current limit and under the allocation cap.
  bool Fits(uint64_t count, uint64_t element_size) const;

  // Reads a head at the current position; on Ok the position is after it.
  Head ReadHead(twChunkHead& head);
  // Bounds the following reads by the chunk's end.  False (nothing
  // changed) when that end lies beyond the current limit.
  bool Enter(const twChunkHead& head);
  // Drops the innermost bound and moves to its end, skipping whatever of
  // the chunk its reader did not consume.
  bool Leave();

private:
  bool Take(void* data, size_t size);

  FILE* file_ = nullptr;
  const uint8_t* data_ = nullptr;
  uint64_t pos_ = 0;
  uint64_t end_ = 0;
  std::vector<uint64_t> limits_;
};
