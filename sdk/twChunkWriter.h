#pragma once
// The one place that writes bytes of the model file.  Every value goes out
// little-endian whatever the host, text goes out as UTF-16LE counted in
// UTF-16 units.  A chunk is opened with its head (tag, size 0, third word)
// and closed by patching the size once its body is known, so no writer has
// to precompute a size that could disagree with what it then writes.
//
// The sink is a FILE* (the model file) or an internal byte buffer (tests).
// The first failed write sticks: every later call is a no-op answering
// false, so a writer may check Ok() once at the end of a record.

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

class twChunkWriter {
public:
  // Writes into memory; Buffer() answers the bytes.
  twChunkWriter() = default;
  // Writes at the file's current position; the file stays owned by the caller.
  explicit twChunkWriter(FILE* file);
  twChunkWriter(const twChunkWriter&) = delete;
  twChunkWriter& operator=(const twChunkWriter&) = delete;

  bool Ok() const { return ok_; }
  const std::vector<uint8_t>& Buffer() const { return buffer_; }
  // Absolute offset of the next byte written.
  uint64_t Position() const;

  bool U8(uint8_t value);
  bool U16(uint16_t value);
  bool U32(uint32_t value);
  bool I32(int32_t value);
  bool F32(float value);
  bool F64(double value);
  // Many values in one write (scan lines, face lists).
  bool I32Array(const int32_t* values, size_t count);
  bool Bytes(const void* data, size_t size);
  bool Zeros(size_t size);
  // u32 count of UTF-16 units, then the units; no terminator.
  bool Utf16Text(std::wstring_view text);

  // Writes the head (tag, size 0, third) and answers the chunk's start, to
  // be handed to EndChunk.
  uint64_t BeginChunk(uint32_t tag, uint32_t third = 0);
  // Patches the size of the chunk begun at `start` to the bytes written
  // since; false when the chunk outgrew 32 bits.
  bool EndChunk(uint64_t start);
  // Overwrites one u32 at an earlier offset and returns to the end.
  bool PatchU32(uint64_t at, uint32_t value);

private:
  bool Put(const void* data, size_t size);
  bool Fail()
  {
    ok_ = false;
    return false;
  }

  FILE* file_ = nullptr;
  std::vector<uint8_t> buffer_;
  bool ok_ = true;
};
